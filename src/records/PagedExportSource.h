#pragma once

#include "records/GridExportSource.h"
#include "records/PagedTable.h"

// A list grid as an export or a printout reads it: the columns the operator sees,
// in the order shown, every row of the statement (not only those read for the
// screen) and the footer row.
class PagedExportSource : public GridExportSource
{
public:
    // `columns`: the table's column numbers in the order they are shown.
    PagedExportSource(PagedTable &table, QList<int> columns);

    QStringList titles() const override;
    bool isNumeric(int column) const override;
    qint64 rowCount() const override { return m_table.rowCount(); }
    bool nextRow(QStringList &cells) override;
    QList<QStringList> footerRows() const override;

private:
    PagedTable &m_table;
    QList<int> m_columns;
    PagedTable::Reader m_reader;
    QVariantList m_values;
};
