#pragma once

#include "records/GridQuery.h"

#include <QDate>
#include <QStringList>
#include <QStringView>

class Db;

// The record browser's queries over 数据表: the query modes, the statement each
// one runs, its window, order and cap, and the texts around the list. The page
// only shows what is built here.
namespace RecordQueries {

inline constexpr QStringView HeaderCaption = u"  数据列表↓";
inline constexpr QStringView CountDesignText = u"记录总数：[ 0 ]";
inline constexpr QStringView DateSeparator = u"到";
inline constexpr QStringView QueryButton = u" 开始查询";
inline constexpr QStringView CombinedQueryButton = u"综合查询";
inline constexpr QStringView InitialMode = u"车牌号";

inline constexpr QStringView SerialMode = u"流水号";
inline constexpr QStringView AllMode = u"所有数据";
inline constexpr QStringView LeftMode = u"已离开车辆";
inline constexpr QStringView RecentMode = u"最近放行的车辆";
inline constexpr QStringView InLotMode = u"在场车辆";
inline constexpr QStringView PeriodMode = u"期间的数据";

// The grid's first column: the visit's ID under the title the lists give it.
inline constexpr QStringView SerialColumn = u"流水号";

// The newest rows a column search returns, and the exits "最近放行的车辆" lists.
constexpr int ColumnSearchCap = 3000;
constexpr int RecentExitsCap = 50;

// The query-mode list, in the order the drop-down offers it.
QStringList modes();
// The modes that search a column of 数据表 for the value, named after the column.
QStringList columnModes();

// The grid's columns in their order: 流水号 (the ID) first, then 数据表's own.
QStringList columns();
// The columns the grid hides until the operator shows them.
QStringList hiddenColumns();
// "合计：" under 流水号, the sums of 总额 and 免收金额.
QList<GridFooter> footers();

struct Request
{
    QString mode; // as typed or chosen
    QString value; // the search value, blanks around it ignored
    QDate from;
    QDate to; // the window ends at 00:00 of this day
};

// The statement of `request`'s mode for the paged grid. A column search finds
// its rows here, at once (see matchTable()). Throws DbError with
// unknownModeMessage() for a typed mode that is no column mode, with
// notASerialNumberMessage() when mode "流水号" is given no whole number, and
// with the database's text.
GridQuery query(const Db &db, const Request &request);
// Where a column search keeps the IDs it found: a temporary table of the
// connection, so every station and every run has its own.
QString matchTable();

// "记录总数[ " + rows + " ]"
QString countText(qint64 rows);
// The ID shown with at least six digits, zero-padded: 456 → "000456".
QString serialText(qint64 id);

QString unknownModeMessage(const QString &mode);
QString notASerialNumberMessage(const QString &value);

} // namespace RecordQueries
