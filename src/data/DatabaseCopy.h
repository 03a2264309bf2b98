#pragma once

#include <QList>
#include <QString>

#include <functional>

class Db;

// Moves a car park's whole history between engines (a file that has outgrown one
// machine goes to the server, or back): every table, every row with its own
// numbers, and the auto-number counters going on where the source stopped.
namespace DatabaseCopy {

struct TableCount
{
    QString table;
    qint64 source = 0;
    qint64 target = 0;
};

struct Result
{
    QList<TableCount> counts; // every table, after the copy
    qint64 sourceTotal = 0; // sum of 数据表.总额
    qint64 targetTotal = 0;
    bool matches() const;
};

// (table, rows copied of it so far, rows it has)
using Progress = std::function<void(const QString &, qint64, qint64)>;

// `target` must hold none of the program's tables: the schema is created there
// and every row copied in one transaction, so a failure leaves it without them.
// The source is read in one transaction too, so the copy is of one moment.
// Throws DbError.
Result copy(Db &source, Db &target, const Progress &progress = {});

// True when `db` holds any of the program's tables.
bool holdsProgramTables(Db &db);

} // namespace DatabaseCopy
