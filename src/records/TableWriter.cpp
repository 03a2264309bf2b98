/*
 * Small helpers shared by the table writers: reading a finite number from cell text, estimating
 * screen width, building a legal worksheet name, and writing a whole byte block or throwing
 * DbError.
 */
#include "records/TableWriter.h"

#include "data/DbError.h"

#include <QIODevice>

#include <cmath>

namespace TableWriting {

std::optional<double> numberIn(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // toDouble() also reads "inf" and "nan", which no spreadsheet cell can hold.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int displayWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            continue; // counted with its high half
        // Every code unit from 0x2E80 up counts 2, so "ab中" gives 1+1+2 = 4. A surrogate pair
        // counts once through its high half.
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    }
    return width;
}

QString sheetName(const QString &title, int index)
{
    QString name;
    for (const QChar c : title) {
        // Drops the characters a sheet name may not hold and every control character below 0x20.
        if (!QStringView(u"[]:*?/\\").contains(c) && c.unicode() >= 0x20)
            name += c;
    }
    const QString suffix = index > 1 ? QStringLiteral(" (%1)").arg(index) : QString();
    // The suffix shares the 31-character limit. For example, index 3 gives " (3)", which leaves 27
    // characters for the name.
    const qsizetype room = 31 - suffix.size();
    if (name.size() > room) {
        name.truncate(room);
        // A cut must not leave half of a surrogate pair at the end.
        if (name.back().isHighSurrogate())
            name.chop(1);
    }
    // A name may not start or end with an apostrophe.
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    name = name.trimmed();
    // A title with nothing usable left still yields a name.
    if (name.isEmpty())
        name = QStringLiteral("Sheet");
    return name + suffix;
}

void writeBytes(QIODevice &device, QByteArrayView bytes)
{
    // A short write counts as a failure just like an error return.
    if (device.write(bytes.data(), bytes.size()) != bytes.size())
        throw DbError(QStringLiteral("写入文件失败"), device.errorString());
}

} // namespace TableWriting
