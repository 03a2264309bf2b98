#pragma once

#include "records/GridExport.h"

#include <QStringView>

#include <optional>

class GridExportSource;
class GridView;
class Prompter;
class QWidget;

// `savegrid`: asks for a file name and type over the grid's window, writes the
// grid's visible columns with their titles, every row and the footer rows, and
// then shows "操作完毕", also when the dialog was cancelled. A file that cannot be
// written stops the export with the platform's text instead.
void savegrid(GridView &grid, const QString &defaultName, Prompter &prompter);

namespace SaveGrid {

inline constexpr QStringView DialogCaption = u"另存为";
inline constexpr QStringView ProgressCaption = u"导出";
inline constexpr QStringView ProgressLabel = u"正在导出，请稍候……";
inline constexpr QStringView CancelButton = u"取消";

// The save dialog: the six file types, `defaultName` proposed, no extension added
// by the dialog itself. The extension rule applied; nullopt when cancelled.
std::optional<ExportTarget> askTarget(QWidget *parent, const QString &defaultName);

// Writes `source` to the target behind a progress dialog whose cancel button stops
// the export (leaving no file). Throws DbError.
ExportResult writeWithProgress(GridExportSource &source, const ExportTarget &target, QWidget *parent);

} // namespace SaveGrid
