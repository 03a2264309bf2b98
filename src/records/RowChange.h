#pragma once

#include <QString>
#include <QVariant>

class Db;

// A correction of one row that the operator chose from a list read a while ago.
// Another station may have changed or deleted the row since: the change is made
// only while the row still holds what the operator saw, and the caller learns
// which of the three happened (inside its transaction, so it can undo its log line).
namespace RowChange {

enum class Result
{
    Done,
    Gone, // no row with that key any more
    Changed, // the row holds another value than the one shown
};

struct Row
{
    QString table;
    QString keyColumn;
    qint64 key = 0;
};

// Sets `column` of `row` to `value` where it still holds `shown` (NULL included).
Result set(const Db &db, const Row &row, const QString &column, const QVariant &shown, const QVariant &value);
// Deletes `row`.
Result remove(const Db &db, const Row &row);

// What `column` of `row` holds now (after Changed).
QVariant valueOf(const Db &db, const Row &row, const QString &column);

QString goneMessage();
QString changedMessage(const QString &column, const QString &now);

} // namespace RowChange
