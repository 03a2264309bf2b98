#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Db;

// Finds the visits whose plate, owner's name, phone, papers, unit or parking space
// contain a typed part
// ("K0123" in "粤BK0123") without reading every visit.
//
// The server keeps a trigram index (pg_trgm) on those columns and its planner uses
// it for the plain "contains" test. The file has no such index type, so it keeps
// its own, filled by triggers whatever program writes a visit:
//   数据表_搜索值   each distinct value of the columns (of three characters or more),
//   数据表_搜索片段 each three-character piece of those values, case-folded as LIKE
//                   folds case (Latin letters only).
// A search looks the typed text's pieces up, keeps the values that really contain
// it, and reads the visits holding those values through the column's index. Values
// are never taken out: a value whose visits are gone just finds no visit.
namespace TextSearch {

inline constexpr QStringView ValueTable = u"数据表_搜索值";
inline constexpr QStringView PieceTable = u"数据表_搜索片段";

// The columns of 数据表 searched through the index. Their order gives the column
// numbers stored in the file's tables: new columns go at the end.
const QStringList &columns();

// Creates what the search reads and fills it from the visits present; does nothing
// where it exists. The server's part is skipped when the extension cannot be
// installed (the search then reads the table). Inside the caller's transaction.
void create(Db &db);

// The IDs of the visits, newest first and at most `cap`, whose `column` (any column
// of 数据表) contains `text`, ignoring the case of Latin letters; "%" and "_" are
// matched as themselves.
QList<qint64> newestContaining(const Db &db, const QString &column, const QString &text, int cap);

} // namespace TextSearch
