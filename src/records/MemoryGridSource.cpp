/*
 * Serves a table held in lists: titles, numeric flags and footers come back as they were given,
 * and nextRow hands out the rows in order, advancing m_next until they run out.
 */
#include "records/MemoryGridSource.h"

MemoryGridSource::MemoryGridSource(QStringList titles, QList<bool> numeric, QList<QStringList> rows,
                                   QList<QStringList> footers)
    : m_titles(std::move(titles))
    , m_numeric(std::move(numeric))
    , m_rows(std::move(rows))
    , m_footers(std::move(footers))
{
}

bool MemoryGridSource::isNumeric(int column) const
{
    return column >= 0 && column < m_numeric.size() && m_numeric.at(column);
}

bool MemoryGridSource::nextRow(QStringList &cells)
{
    if (m_next >= m_rows.size())
        return false;
    cells = m_rows.at(m_next++);
    return true;
}
