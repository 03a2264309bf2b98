#pragma once

#include <QList>
#include <QStringList>

// What an export reads from a grid: the visible columns, every row once, and the
// footer rows under them. Rows are pulled one at a time so that a grid backed by
// the database can fetch them page by page while the file is being written.
class GridExportSource
{
public:
    virtual ~GridExportSource() = default;

    // Titles of the visible columns, in the order the grid shows them.
    virtual QStringList titles() const = 0;
    // A numeric column's cells go into spreadsheets as numbers (sums work there)
    // and are aligned right in the documents.
    virtual bool isNumeric(int column) const = 0;
    // How many rows nextRow() will give, for the progress bar; -1 when unknown.
    virtual qint64 rowCount() const { return -1; }
    // The next row's cell texts, one per title; false after the last row.
    // May throw DbError when the rows come from the database.
    virtual bool nextRow(QStringList &cells) = 0;
    // Lines under the data, e.g. "合计：" in the first column and sums below the
    // numeric columns.
    virtual QList<QStringList> footerRows() const = 0;
};
