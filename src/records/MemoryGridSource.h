#pragma once

#include "records/GridExportSource.h"

// A table already held in memory, for small lists whose rows were read whole.
class MemoryGridSource : public GridExportSource
{
public:
    MemoryGridSource(QStringList titles, QList<bool> numeric, QList<QStringList> rows,
                     QList<QStringList> footers = {});

    QStringList titles() const override { return m_titles; }
    bool isNumeric(int column) const override;
    qint64 rowCount() const override { return m_rows.size(); }
    bool nextRow(QStringList &cells) override;
    QList<QStringList> footerRows() const override { return m_footers; }

private:
    QStringList m_titles;
    QList<bool> m_numeric;
    QList<QStringList> m_rows;
    QList<QStringList> m_footers;
    qsizetype m_next = 0;
};
