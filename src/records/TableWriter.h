#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

// One file format's way of laying out a table. The export calls begin() once,
// row() for every data row and then every footer row, and finish() last; every
// row has exactly one cell per column. Failures throw DbError.
class TableWriter
{
public:
    enum class RowKind
    {
        Data,
        Footer
    };

    virtual ~TableWriter() = default;

    // `title` names the table (the workbook's sheet, the document's title).
    virtual void begin(const QString &title, const QStringList &titles, const QList<bool> &numeric) = 0;
    virtual void row(const QStringList &cells, RowKind kind) = 0;
    virtual void finish() = 0;
};

namespace TableWriting {

// The value of a cell of a numeric column when its text is a finite number;
// "合计：", an empty cell or "12元" stay text.
std::optional<double> numberIn(const QString &text);
// Roughly how many character widths a text takes on screen: CJK characters
// count twice. Column widths are sized from it.
int displayWidth(const QString &text);
// A worksheet name from the table's title: without the characters a sheet name
// may not hold, at most 31 characters, with " (2)", " (3)"… on the sheets that
// continue a table too long for one sheet (`index` counts from 1).
QString sheetName(const QString &title, int index);
// Writes all of `bytes` or throws DbError with the device's error text.
void writeBytes(QIODevice &device, QByteArrayView bytes);

} // namespace TableWriting
