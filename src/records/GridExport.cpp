/*
 * Turns the save dialog's numbered choice into a format and a file name, then writes a
 * GridExportSource through the matching TableWriter into a QSaveFile. write() calls begin() once
 * with the titles and numeric flags. It then calls row() for each data row and for each footer
 * row, each cut or padded to the title count, and calls finish() before commit(). Progress is
 * asked at row 0, after every 256 rows and once after the commit; a false answer before the commit
 * returns Cancelled without committing, so no file appears.
 */
#include "records/GridExport.h"

#include "data/DbError.h"
#include "records/DelimitedTextWriter.h"
#include "records/GridExportSource.h"
#include "records/HtmlTableWriter.h"
#include "records/RtfTableWriter.h"
#include "records/XlsTableWriter.h"
#include "records/XlsxTableWriter.h"

#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace {

// Indexed by choice − 1, so this order must match the order of the label|mask pairs in
// filterText().
constexpr ExportFormat Choices[] = {ExportFormat::Xls, ExportFormat::Txt, ExportFormat::Csv,
                                    ExportFormat::Htm, ExportFormat::Rtf, ExportFormat::Xlsx};

// Progress is reported every so many rows: often enough for a responsive cancel
// button, rarely enough not to cost time.
constexpr qint64 ProgressStep = 256;

std::unique_ptr<TableWriter> writerFor(ExportFormat format, QIODevice &out)
{
    switch (format) {
    case ExportFormat::Xls:
        return std::make_unique<XlsTableWriter>(out);
    case ExportFormat::Txt:
        return std::make_unique<DelimitedTextWriter>(out, DelimitedTextWriter::Style::Tabs);
    case ExportFormat::Csv:
        return std::make_unique<DelimitedTextWriter>(out, DelimitedTextWriter::Style::Csv);
    case ExportFormat::Htm:
        return std::make_unique<HtmlTableWriter>(out);
    case ExportFormat::Rtf:
        return std::make_unique<RtfTableWriter>(out);
    case ExportFormat::Xlsx:
        return std::make_unique<XlsxTableWriter>(out);
    }
    Q_UNREACHABLE();
}

// Every row gets exactly one cell per column, whatever the source handed over.
void fitTo(QStringList &cells, qsizetype columns)
{
    // Extra cells are dropped and missing ones become empty: with 3 titles, a row of 5 cells keeps
    // its first 3, and a row of 1 cell gets 2 blanks added.
    if (cells.size() > columns)
        cells.resize(columns);
    while (cells.size() < columns)
        cells.append(QString());
}

} // namespace

namespace GridExport {

QString filterText()
{
    return ClassicFilter.toString() + QLatin1Char('|') + XlsxFilter.toString();
}

QStringList filterLabels()
{
    // The parts alternate label, mask, label, mask. Six pairs give 12 parts, and i = 0, 2, …, 10
    // picks the 6 labels. A label without a following mask is not taken.
    const QStringList parts = filterText().split(QLatin1Char('|'));
    QStringList labels;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        labels.append(parts.at(i).trimmed());
    return labels;
}

ExportFormat formatOfChoice(int choice)
{
    // 0, negatives and anything above 6 all give Xls.
    if (choice < 1 || choice > int(std::size(Choices)))
        return Choices[0];
    return Choices[choice - 1];
}

QString extension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xls:
        return QStringLiteral("XLS");
    case ExportFormat::Txt:
        return QStringLiteral("TXT");
    case ExportFormat::Csv:
        return QStringLiteral("CSV");
    case ExportFormat::Htm:
        return QStringLiteral("HTM");
    case ExportFormat::Rtf:
        return QStringLiteral("RTF");
    case ExportFormat::Xlsx:
        return QStringLiteral("XLSX");
    }
    Q_UNREACHABLE();
}

ExportTarget target(int choice, const QString &typedName)
{
    const ExportFormat format = formatOfChoice(choice);
    const QString ext = extension(format);
    // Only the last characters count, not a dot: "acsv" is taken as named.
    if (typedName.endsWith(ext, Qt::CaseInsensitive))
        return {format, typedName};
    return {format, typedName + QLatin1Char('.') + ext};
}

ExportResult write(GridExportSource &source, const QString &path, ExportFormat format,
                   const ExportProgress &progress)
{
    const QStringList titles = source.titles();
    QList<bool> numeric;
    for (int column = 0; column < titles.size(); ++column)
        numeric.append(source.isNumeric(column));
    // May be −1; it is passed to progress unchanged.
    const qint64 total = source.rowCount();

    // The file is written under a temporary name beside the target and takes the
    // target's name only when complete, so a stopped export leaves nothing half done.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("无法创建文件“%1”").arg(path), file.errorString());
    std::unique_ptr<TableWriter> writer = writerFor(format, file);
    // completeBaseName drops only the last suffix: "a.txt.CSV" gives the title "a.txt".
    writer->begin(QFileInfo(path).completeBaseName(), titles, numeric);

    // Asked once before any row is written, so a cancel at 0 rows also leaves no file.
    if (progress && !progress(0, total))
        return ExportResult::Cancelled;
    qint64 done = 0;
    QStringList cells;
    while (source.nextRow(cells)) {
        fitTo(cells, titles.size());
        writer->row(cells, TableWriter::RowKind::Data);
        ++done;
        // done % 256 == 0 fires at rows 256, 512, …; a source with 255 rows gets no call inside
        // this loop.
        if (progress && done % ProgressStep == 0 && !progress(done, total))
            return ExportResult::Cancelled;
    }
    // Taken by value so that fitTo can resize the copy.
    for (QStringList footer : source.footerRows()) {
        fitTo(footer, titles.size());
        writer->row(footer, TableWriter::RowKind::Footer);
    }
    writer->finish();
    writer.reset();
    if (!file.commit())
        throw DbError(QStringLiteral("无法保存文件“%1”").arg(path), file.errorString());
    // The last report carries the final count. Its answer is ignored, because the file is already
    // in place.
    if (progress)
        progress(done, total);
    return ExportResult::Written;
}

} // namespace GridExport
