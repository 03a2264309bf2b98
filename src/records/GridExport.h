#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class GridExportSource;

// The file types of the save dialog, in the order the filter lists them.
enum class ExportFormat
{
    Xls,
    Txt,
    Csv,
    Htm,
    Rtf,
    Xlsx
};

enum class ExportResult
{
    Written,
    Cancelled
};

// Called now and then while rows are written: rows written so far and the
// source's rowCount() (-1 when unknown). Returning false stops the export and
// leaves no file behind.
using ExportProgress = std::function<bool(qint64 rowsDone, qint64 rowsTotal)>;

// What the dialog's answer becomes: the format and the name the file gets.
struct ExportTarget
{
    ExportFormat format;
    QString fileName;
};

// `savegrid` without its dialog: the dialog shows filterLabels(), the user picks
// choice N (1-based, as listed) and types a name; target() applies the extension
// rule, write() writes the file, and "操作完毕" is shown whatever happened.
namespace GridExport {

// The filter of the five classic file types, label|mask pairs, blanks and all.
inline constexpr QStringView ClassicFilter
    = u"Excel   文档   (*.xls) |*.XLS |Text   files   (*.txt) |*.TXT |Comma   separated   values   (*.csv) "
      u"|*.CSV |HTML   file   (*.htm) |*.HTM |Rich   Text   Format   (*.rtf) |*.RTF ";
// The newer workbook format, offered after the classic five.
inline constexpr QStringView XlsxFilter = u"Excel   2007   文档   (*.xlsx) |*.XLSX ";
// Shown once the save dialog has closed, whether or not a file was written.
inline constexpr QStringView OperationDone = u"操作完毕";

// ClassicFilter followed by XlsxFilter.
QString filterText();
// The labels of filterText(), one per choice, without their trailing blank (a Qt
// file dialog reads the pattern from the closing parenthesis).
QStringList filterLabels();
// The format of a 1-based choice; anything out of range is the first choice, as
// a dialog without a selected filter means.
ExportFormat formatOfChoice(int choice);
// "XLS", "TXT", "CSV", "HTM", "RTF", "XLSX".
QString extension(ExportFormat format);
// The extension rule: when the last characters of the typed name, compared
// without regard to case, are not the chosen type's extension, "." and the
// extension are appended ("a" → "a.CSV", "a.csv" stays, "a.txt" → "a.txt.CSV").
ExportTarget target(int choice, const QString &typedName);

// Writes every row of `source` with its titles and footer rows to `path`. The
// file appears only when the export is complete: a cancelled or failed export
// leaves an existing file as it was and creates none. The workbook's sheet and the
// document's title are the file's base name. Throws DbError (the platform's text
// included) when the file cannot be written, or whatever the source throws.
ExportResult write(GridExportSource &source, const QString &path, ExportFormat format,
                   const ExportProgress &progress = {});

} // namespace GridExport
