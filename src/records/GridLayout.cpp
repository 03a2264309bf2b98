/*
 * Reads and rewrites one named section of an INI-style GB18030 file of column layouts, line by
 * line. read() scans for the section, matching its name without regard to case, and parses its
 * Column lines. write() copies every line outside the section and puts new Column lines, numbered
 * from 1, in its place. Both go through readLines(), which gives nothing for a missing file.
 * write() replaces the file only through a QSaveFile commit.
 */
#include "records/GridLayout.h"

#include "data/DbError.h"
#include "data/TextCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

// "Column3=车牌号,120,1": name, width and 1 when shown. The name is everything
// before the last two commas, so a name with a comma survives.
const QString ColumnKey = QStringLiteral("Column");

// Accepts "[name]" with blanks around it or inside the brackets, e.g. " [ Main ] " gives "Main".
// *name is set only when the result is true.
bool isSectionLine(const QString &line, QString *name)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return false;
    *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    return true;
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    // A missing file is not an error: read() then finds no columns, and write() creates the file
    // holding just the one section.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取文件“%1”").arg(path), file.errorString());
    return TextCodec::splitLines(TextCodec::fromGb18030(file.readAll()));
}

} // namespace

namespace GridLayout {

QList<GridColumnLayout> read(const QString &path, const QString &section)
{
    QList<GridColumnLayout> columns;
    bool inside = false;
    for (const QString &line : readLines(path)) {
        QString name;
        if (isSectionLine(line, &name)) {
            // A later section with the same name, in any case, is entered again, and its columns
            // are appended as well.
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The key only has to start with "Column", so Column3 and ColumnX both count. The number
        // is not read: the order of the lines in the file gives the column order.
        if (!inside || equals < 0 || !line.left(equals).trimmed().startsWith(ColumnKey, Qt::CaseInsensitive))
            continue;
        const QString value = line.mid(equals + 1);
        // For "车牌号,120,1", shown is the last comma and width is the comma before it. For
        // "a,b,120,1" the name is "a,b". A width ≤ 0 means there is no second comma, or the name
        // is empty, and the line is skipped.
        const qsizetype shown = value.lastIndexOf(QLatin1Char(','));
        const qsizetype width = shown > 0 ? value.lastIndexOf(QLatin1Char(','), shown - 1) : -1;
        if (width <= 0)
            continue;
        bool widthOk = false;
        GridColumnLayout column;
        column.name = value.left(width);
        column.width = value.mid(width + 1, shown - width - 1).trimmed().toInt(&widthOk);
        // Only exactly "0" hides a column; "1", a blank or anything else shows it.
        column.hidden = value.mid(shown + 1).trimmed() == u"0";
        // A negative or non-numeric width, or an empty name, drops the line.
        if (widthOk && column.width >= 0 && !column.name.isEmpty())
            columns.append(column);
    }
    return columns;
}

void write(const QString &path, const QString &section, const QList<GridColumnLayout> &columns)
{
    QStringList sectionLines = {QLatin1Char('[') + section + QLatin1Char(']')};
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const GridColumnLayout &column = columns.at(i);
        sectionLines.append(QStringLiteral("%1%2=%3,%4,%5")
                                .arg(ColumnKey)
                                .arg(i + 1)
                                .arg(column.name)
                                .arg(column.width)
                                .arg(column.hidden ? 0 : 1));
    }

    QStringList lines;
    bool replaced = false;
    bool skipping = false;
    // The first copy of the section is replaced where it stands. Any later copy with the same name
    // is dropped together with its lines, and copying resumes at the next section header.
    for (const QString &line : readLines(path)) {
        QString name;
        if (isSectionLine(line, &name)) {
            skipping = name.compare(section, Qt::CaseInsensitive) == 0;
            if (skipping && !replaced) {
                lines.append(sectionLines);
                replaced = true;
            }
        }
        if (!skipping)
            lines.append(line);
    }
    if (!replaced)
        lines.append(sectionLines);

    QSaveFile file(path);
    // Stops at the first step that fails, and errorString() reports that step.
    if (!file.open(QIODevice::WriteOnly) || file.write(TextCodec::toGb18030(TextCodec::joinLines(lines))) < 0
        || !file.commit())
        throw DbError(QStringLiteral("无法保存文件“%1”").arg(path), file.errorString());
}

} // namespace GridLayout
