#pragma once

#include "data/Schema.h"

#include <QHash>
#include <QString>
#include <QVariant>

// What the original engine did with a value bound for a column: '007' in an
// integer column is 7, '2024-6-3' in a date-time column is midnight of 3 June.
// The Db helper applies it to every statement, so no caller converts by hand; a
// value that cannot be converted goes to the database unchanged and is refused there.
namespace BoundValues {

// The column each placeholder of `sql` stands for, where the statement shows it:
// an INSERT's column list against its VALUES, "column <op> :p" and ":p <op> column"
// (=, <>, <, >, <=, >=), "column BETWEEN :a AND :b". Placeholders elsewhere (LIKE
// patterns, function arguments) are absent. Column names are unqualified.
QHash<QString, QString> columnsOf(const QString &sql);

// The table of an "INSERT INTO table (columns...)" and its column list; empty
// text for any other statement.
QString insertTarget(const QString &sql, QStringList *columns);

// `value` in the stored form of `column`. Text that is no date-time is refused
// here (DbError naming the column and the value), since the server would read
// some of it its own way ("24:00:00" as the next midnight); other values that
// cannot be converted go on unchanged and the database refuses them.
QVariant toStored(const QVariant &value, const ColumnDef &column);

// Text of a whole number as the original engine read it: blanks around, a sign,
// leading zeros. False for anything else, and for numbers outside 32 bits.
bool parseInteger(const QString &text, qint64 *number);

} // namespace BoundValues
