/*
 * Presents a PagedTable through a chosen list of its columns. Titles, numeric flags and cells are
 * picked through the table's column numbers in m_columns. Rows come from the source's own Reader
 * in the table's order, apart from the pages held for the screen.
 */
#include "records/PagedExportSource.h"

PagedExportSource::PagedExportSource(PagedTable &table, QList<int> columns)
    : m_table(table)
    , m_columns(std::move(columns))
    , m_reader(table.reader())
{
}

QStringList PagedExportSource::titles() const
{
    QStringList titles;
    for (int column : m_columns)
        titles.append(m_table.columns().value(column).name);
    return titles;
}

bool PagedExportSource::isNumeric(int column) const
{
    return column >= 0 && column < m_columns.size() && m_table.columns().value(m_columns.at(column)).numeric;
}

bool PagedExportSource::nextRow(QStringList &cells)
{
    if (!m_reader.next(m_values))
        return false;
    cells.clear();
    for (int column : std::as_const(m_columns))
        cells.append(PagedTable::cellText(m_values.value(column)));
    return true;
}

QList<QStringList> PagedExportSource::footerRows() const
{
    // readSums returns at once when the sums are already read, so only the first call costs a
    // query.
    m_table.readSums(); // when the screen has not asked for them yet
    QStringList footer;
    bool any = false;
    for (int column : m_columns) {
        footer.append(m_table.footerText(column));
        any = any || !footer.last().isEmpty();
    }
    // No footer row at all when every footer cell is empty.
    if (!any)
        return {};
    return {footer};
}
