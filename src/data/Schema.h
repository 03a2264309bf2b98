#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Db;

// The column types as the program treats them; each engine's Dialect turns them
// into its own column definitions.
enum class ColumnType
{
    AutoNumber, // assigned by the database, one higher than the last one assigned
    Integer, // signed 32-bit whole number
    Text, // up to 255 characters
    DateTime, // "YYYY-MM-DD HH:MM:SS"
    Flag, // text holding "是" or "否"
};

struct ColumnDef
{
    QString name;
    ColumnType type;
    bool addedByUpgrade = false; // missing from files of earlier versions
    // Plates, card numbers and unit names compare without regard to the case of
    // Latin letters ("京a12345" finds "京A12345"), as lookups and the in-lot check need.
    bool ignoreCase = false;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns; // in the order of the file format
    bool addedByUpgrade = false;

    const ColumnDef *column(QStringView name) const;
    const ColumnDef *autoNumber() const; // nullptr when the table has none
};

namespace Schema {

// The eleven tables, columns in file order.
const QList<TableDef> &tables();
const TableDef &table(QStringView name); // throws DbError for an unknown table
// The column of that name in any table (the types agree wherever a name recurs);
// nullptr for a name that is no column.
const ColumnDef *anyColumn(QStringView name);

// Indexes that keep the lookups of a million visits instant: {name, table, column}.
// A partial index holds only the rows `where` selects and may carry further
// columns, so that a list read from it needs no row of the table.
struct IndexDef
{
    QString name;
    QString table;
    QString column;
    QStringList moreColumns = {};
    QString where = {};
};
const QList<IndexDef> &indexes();
// CREATE INDEX [IF NOT EXISTS] for one of them; both engines read it alike.
QString createIndex(const IndexDef &index, bool ifNotExists = false);
// Adds the indexes an older database lacks (a database made before one was added).
void createMissingIndexes(Db &db);

// The upgrade's type words: "integer", "string", "datetime", "DateTime".
// Returns false for a word it does not know.
bool typeFromWord(const QString &word, ColumnType *type);

// Creates every table and index on an empty database, in one transaction.
void create(Db &db);

} // namespace Schema
