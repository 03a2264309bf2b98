#pragma once

#include <QString>

class Db;

// Brings a database made for an earlier version up to the current tables and
// inserts the settings rows it lacks, with their defaults. It adds only what is
// missing and fills only NULL values, so running it again changes nothing.
namespace DatabaseUpgrade {

QString doneMessage(); // "数据库更新完毕，请重启软件。"

// Inserts the setting `name` with `value` when no row of that name exists; an
// existing row keeps its value, whatever it is.
void AddSysSet(Db &db, const QString &name, const QString &value);
// Adds `column` to `table` when the table exists and lacks it; an existing column
// or a missing table is no error. `typeWord` is "integer", "string", "datetime" or
// "DateTime"; a column the program knows gets its full current definition.
void AddZiduan(Db &db, const QString &table, const QString &column, const QString &typeWord);
// Whether `statement` runs; a failure leaves nothing behind.
bool checkopensql(Db &db, const QString &statement);

// Every step in order; then the columns looked up by plate, card number and unit
// are made to ignore the case of Latin letters where an earlier version compared
// them exactly, and the lookups' missing indexes are made. All in one transaction: a failure undoes the whole
// upgrade and throws DbError with the database's text; running it again starts afresh.
void run(Db &db);

} // namespace DatabaseUpgrade
