#pragma once

#include "records/GridQuery.h"

#include <QStringView>

// What the query result window makes of the statement it is handed: its grid's
// key, its footer row and its texts. The window itself only shows them.
namespace QueryResult {

inline constexpr QStringView Caption = u"查询结果";
inline constexpr QStringView DefaultTitle = u" 显示记录";
inline constexpr QStringView PreviewButton = u"打印预览";
inline constexpr QStringView ExportButton = u"导出EXCEL";
inline constexpr QStringView CloseButton = u"关  闭";
inline constexpr QStringView TotalLabel = u"合计：";
inline constexpr QStringView CountDesignText = u"记录数";
inline constexpr QStringView CountPrefix = u"记录总数：";
inline constexpr QStringView MaximiseHint = u"提示：本窗口支持最大化。";
inline constexpr QStringView SortHint = u"可点击列标题进行排序，按CTRL+F 可进行查询。";
// The visit's ID as the program's lists name it.
inline constexpr QStringView SerialNumberAlias = u"流水号";

// The auto-number among `columns` (a table's ID or 编号, or the visit's ID shown
// as 流水号), which the grid pages by; empty when the result has none.
QString keyColumn(const QList<GridColumn> &columns);

// A sum under every numeric column except the auto-number, and "合计：" under the
// first column in place of whatever it would show.
QList<GridFooter> footers(const QList<GridColumn> &columns, const QString &keyColumn);

// The grid's statement: `sql` as handed over, paged by `keyColumn`.
GridQuery query(const QString &sql, const SqlParams &params, const QString &keyColumn);

// "记录总数：" and the number of rows.
QString countText(qint64 rows);

} // namespace QueryResult
