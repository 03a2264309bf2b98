/*
 * Writes the SQL that differs between the two engines: SQLite on the encrypted file and PostgreSQL
 * on a server. It covers column definitions with named checks, LIMIT, the order of NULLs, date
 * grouping, the "contains" test, schema inspection, upgrades and the auto-number counters. Every
 * statement runs through Db::execute, scalar or exec, so an engine failure arrives as DbError. On
 * SQLite, text search keeps a table of values and a table of three-character pieces filled by
 * triggers. On PostgreSQL it adds trigram indexes, and adaptStatement quotes mixed-case column
 * names before a statement is sent.
 */
#include "data/Dialect.h"

#include "data/Db.h"
#include "data/SqlCipherDriver.h"
#include "data/TextSearch.h"

#include <sqlite3.h>

#include <QHash>

#include <algorithm>

// Doubling each double quote keeps the whole text one identifier: a"b becomes "a""b".
QString Dialect::quoted(const QString &identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Each engine writes its own column definitions and gets the table name so that it can name the
// constraints.
QString Dialect::createTable(const TableDef &table) const
{
    QStringList columns;
    for (const ColumnDef &column : table.columns)
        columns.append(columnDefinition(table.name, column));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), columns.join(QStringLiteral(", ")));
}

// Built by the same columnDefinition as createTable, so an added column carries the same checks as
// one of a new table.
QString Dialect::addColumn(const QString &table, const ColumnDef &column) const
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(table), columnDefinition(table, column));
}

// The backslash is escaped first; escaping it later would double the backslashes just put before %
// and _. For example 5%_a becomes %5\%\_a%, which matches only with the ESCAPE '\' that
// containsLike writes.
QString Dialect::likePattern(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString SqliteDialect::columnDefinition(const QString &table, const ColumnDef &column) const
{
    const QString name = quoted(column.name);
    // Named constraints: SQLite reports the name, so the operator reads which value was refused.
    auto check = [&](const QString &what, const QString &condition) {
        // The constraint is named table.column plus the message. A value that is not NULL passes
        // only when the condition is true: a condition that yields NULL is turned into 0 by
        // coalesce and refused.
        return QStringLiteral(" CONSTRAINT %1 CHECK (%2 IS NULL OR coalesce(%3, 0))")
            .arg(quoted(table + QLatin1Char('.') + column.name + what), name, condition);
    };
    switch (column.type) {
    case ColumnType::AutoNumber:
        // AUTOINCREMENT keeps the highest number given in sqlite_sequence, which counter,
        // setCounter and restartCounter read and write.
        return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Integer:
        // Traced: ' 42 ' passes because the cast back gives '42', which equals its trimmed text;
        // '42a' casts to 42, and '42' differs from '42a', so it is refused; 2147483648 fails the
        // 32-bit range.
        return name + QStringLiteral(" INTEGER")
            + check(QStringLiteral("必须是整数"),
                    // Values usually arrive as text; the column turns digits into a number only
                    // after this check has run, so digits as text are accepted here too.
                    QStringLiteral("(typeof(%1) = 'integer' OR (typeof(%1) = 'text'"
                                   " AND CAST(CAST(%1 AS INTEGER) AS TEXT) = trim(%1)))"
                                   " AND CAST(%1 AS INTEGER) BETWEEN -2147483648 AND 2147483647")
                        .arg(name));
    case ColumnType::DateTime:
        // A date in another shape is refused too: julianday('2024-6-3') gives NULL, so strftime
        // gives NULL, and coalesce turns the comparison into 0.
        return name + QStringLiteral(" TEXT")
            + check(QStringLiteral("必须是有效的日期时间"),
                    // Through julianday() the date is normalised (30 February becomes 1 March),
                    // so only a date that exists equals its own rendering.
                    QStringLiteral("%1 = strftime('%Y-%m-%d %H:%M:%S', julianday(%1))").arg(name));
    case ColumnType::Text:
    case ColumnType::Flag:
        // NOCASE folds the Latin letters only, and an index on the column follows it.
        return name + (column.ignoreCase ? QStringLiteral(" TEXT COLLATE NOCASE") : QStringLiteral(" TEXT"))
            + check(QStringLiteral("不能超过255个字符"), QStringLiteral("length(%1) <= 255").arg(name));
    }
    // Only a type outside the cases above gets here, and it gets the bare name with no type or
    // check.
    return name;
}

// The key column is not needed, because the auto-number column is the rowid that
// last_insert_rowid() returns.
qint64 SqliteDialect::insertReturningKey(const Db &db, const QString &insert, const SqlParams &params,
                                         const QString &) const
{
    // One connection per process: the rowid of its last insert is this one's.
    db.execute(insert, params);
    return db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

QString SqliteDialect::limit(const QString &select, int rows) const
{
    return select + QStringLiteral(" LIMIT %1").arg(rows);
}

QString SqliteDialect::orderNullsLow(const QString &column, bool descending) const
{
    // SQLite sorts NULL as the smallest value already.
    return descending ? column + QStringLiteral(" DESC") : column;
}

QString SqliteDialect::dateGroup(const QString &column, DatePart part) const
{
    // Works on the stored text "YYYY-MM-DD HH:MM:SS": 10 characters give 2024-06-03, 7 give
    // 2024-06 and 4 give 2024.
    const int length = part == DatePart::Day ? 10 : part == DatePart::Month ? 7 : 4;
    return QStringLiteral("substr(%1, 1, %2)").arg(column).arg(length);
}

QString SqliteDialect::containsLike(const QString &column, const QString &param) const
{
    // `param` is a placeholder whose value comes from likePattern. SQLite's LIKE ignores the case
    // of ASCII letters only.
    return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(column, param);
}

// Sets up a value table, which holds each distinct value of three or more characters once together
// with its column's position, and a piece table, which holds each lower-cased three-character
// piece of a value. Triggers on 数据表 keep both filled. The work is redone only when a trigger's
// stored SQL differs from what is built here.
void SqliteDialect::createTextSearch(Db &db, const QStringList &columns) const
{
    const QString values = quoted(TextSearch::ValueTable.toString());
    const QString pieces = quoted(TextSearch::PieceTable.toString());
    const QString fillPieces = TextSearch::PieceTable.toString() + QStringLiteral("_填写");
    const QString onInsert = TextSearch::ValueTable.toString() + QStringLiteral("_新增");
    const QString onUpdate = TextSearch::ValueTable.toString() + QStringLiteral("_修改");
    // The visits of the values found are read through an index on the column.
    for (const QString &column : columns) {
        // Any index on 数据表 for this column, without a WHERE, already serves the lookups. Otherwise
        // a partial index that leaves out NULLs is added.
        const bool indexed
            = std::any_of(Schema::indexes().cbegin(), Schema::indexes().cend(), [&](const auto &index) {
                  return index.table == u"数据表" && index.column == column && index.where.isEmpty();
              });
        if (!indexed)
            db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON \"数据表\" (%2) WHERE %2 IS NOT NULL")
                           .arg(quoted(QStringLiteral("idx_数据表_%1_搜索").arg(column)), quoted(column)));
    }
    // Every start of a piece a value of at most 255 characters has; lower() folds the
    // case of Latin letters only, as LIKE does.
    QStringList starts;
    // Start 1 comes from the SELECT in the trigger and 2 to 253 from this VALUES list. For a
    // 255-character value the last piece starts at 253 = 255 − 2.
    for (int start = 2; start <= 253; ++start)
        starts.append(QStringLiteral("(%1)").arg(start));
    // A value shorter than a piece holds no typed text of a piece's length; a
    // shorter typed text is searched in the table itself.
    QStringList remember;
    QStringList names;
    // The column's position i + 1, not its name, goes into 列. A new order of `columns` changes the
    // trigger text, so everything is rebuilt and renumbered below.
    for (int i = 0; i < columns.size(); ++i) {
        const QString column = quoted(columns.at(i));
        names.append(column);
        // With UNIQUE (列, 值), INSERT OR IGNORE leaves one row per value. Values under three
        // characters hold no piece and are skipped.
        remember.append(QStringLiteral(" INSERT OR IGNORE INTO %1 (\"列\", \"值\") SELECT %2, new.%3"
                                       " WHERE length(new.%3) >= 3;")
                            .arg(values)
                            .arg(i + 1)
                            .arg(column));
    }
    const QString body = remember.join(QString());
    // Each pair holds a trigger's name and its full CREATE text, to be compared with what
    // sqlite_master stores. For the value "ABCD" (length 4) the piece trigger takes the starts 1
    // and 2, giving "abc" and "bcd" under the value's ID.
    const QList<std::pair<QString, QString>> triggers = {
        {fillPieces,
         QStringLiteral(
             "CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN"
             " INSERT OR IGNORE INTO %3 (\"列\", \"片段\", \"值ID\")"
             " SELECT new.\"列\", lower(substr(new.\"值\", start, 3)), new.\"ID\""
             " FROM (SELECT 1 AS start UNION ALL VALUES %4) WHERE start <= length(new.\"值\") - 2; END")
             .arg(quoted(fillPieces), values, pieces, starts.join(QLatin1Char(',')))},
        {onInsert,
         QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON \"数据表\" BEGIN%2 END")
             .arg(quoted(onInsert), body)},
        {onUpdate,
         QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON \"数据表\" BEGIN%3 END")
             .arg(quoted(onUpdate), names.join(QStringLiteral(", ")), body)},
    };
    // Complete when every trigger is there as this version writes it. Otherwise
    // built (again): a new database, one of an earlier version, one whose visits
    // table an upgrade rebuilt (which takes the triggers with it), or one whose
    // index covered other columns.
    bool complete = true;
    for (const auto &[name, sql] : triggers) {
        const QVariant stored = db.scalar(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = :name"),
            {{QStringLiteral(":name"), name}});
        // A missing trigger reads as an invalid QVariant, whose text never equals the SQL. One
        // mismatch makes all three be written again.
        complete = complete && stored.toString() == sql;
    }
    if (complete)
        return;
    // "ID" INTEGER PRIMARY KEY is the rowid that the piece trigger stores as 值ID.
    db.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"ID\" INTEGER PRIMARY KEY, \"列\" INTEGER NOT NULL,"
                       " \"值\" TEXT NOT NULL, UNIQUE (\"列\", \"值\"))")
            .arg(values));
    // WITHOUT ROWID stores the rows in the order of the primary key (column, piece, value), so a
    // lookup by column and piece reads neighbouring rows.
    db.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"列\" INTEGER NOT NULL, \"片段\" TEXT NOT NULL,"
                       " \"值ID\" INTEGER NOT NULL, PRIMARY KEY (\"列\", \"片段\", \"值ID\"))"
                       " WITHOUT ROWID")
            .arg(pieces));
    // Dropped first because CREATE TRIGGER fails on an existing name.
    for (const auto &[name, sql] : triggers) {
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted(name)));
        db.execute(sql);
    }
    // Filled again from the visits present: values may have come and gone without it.
    db.execute(QStringLiteral("DELETE FROM %1").arg(pieces));
    db.execute(QStringLiteral("DELETE FROM %1").arg(values));
    // DISTINCT plus OR IGNORE keeps one value row per column and value.
    for (int i = 0; i < columns.size(); ++i) {
        const QString column = quoted(columns.at(i));
        db.execute(QStringLiteral("INSERT OR IGNORE INTO %1 (\"列\", \"值\") SELECT DISTINCT %2, %3"
                                  " FROM \"数据表\" WHERE length(%3) >= 3")
                       .arg(values)
                       .arg(i + 1)
                       .arg(column));
    }
}

bool SqliteDialect::tableExists(const Db &db, const QString &table) const
{
    // count(*) always gives one row, so a missing table reads as 0.
    return db.scalar(
                 QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :name"),
                 {{QStringLiteral(":name"), table}})
               .toInt()
        > 0;
}

bool SqliteDialect::columnExists(Db &db, const QString &table, const QString &column) const
{
    if (!tableExists(db, table))
        return false;
    DbRows query = db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (query.next()) {
        if (query.value(1).toString() == column)
            return true;
    }
    return false;
}

bool SqliteDialect::columnIgnoresCase(Db &db, const QString &table, const QString &column) const
{
    // The declared collation comes from the SQLite C API on the driver's own connection. A
    // connection that is not a SqlCipherDriver, or a failed lookup, throws DbError.
    auto *driver = qobject_cast<SqlCipherDriver *>(db.database().driver());
    const char *collation = nullptr;
    if (!driver
        || sqlite3_table_column_metadata(driver->connection(), "main", table.toUtf8().constData(),
                                         column.toUtf8().constData(), nullptr, &collation, nullptr, nullptr,
                                         nullptr)
            != SQLITE_OK) {
        throw DbError(QStringLiteral("无法读取列的定义：%1.%2").arg(table, column));
    }
    // No collation reads as false; the name is compared without regard to case.
    return collation && qstricmp(collation, "NOCASE") == 0;
}

void SqliteDialect::makeColumnsIgnoreCase(Db &db, const TableDef &table) const
{
    // A column's collation is part of the table's definition, which the file cannot
    // alter in place: the table is made anew with today's definition and its rows
    // copied over, under their own numbers.
    QStringList columns;
    // The copy lists the file's own columns, and each must be known to today's definition or its
    // values would have no place in the new table.
    DbRows info = db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table.name)));
    while (info.next()) {
        const QString name = info.text(1);
        if (!table.column(name))
            throw DbError(QStringLiteral("数据表%1有程序不认识的列%2，无法更新").arg(table.name, name));
        columns.append(quoted(name));
    }
    const ColumnDef *key = table.autoNumber();
    // Read before the rename: the highest number ever given can be above any number still in the
    // rows.
    const qint64 lastKey = key ? counter(db, table.name, key->name) : 0;
    const QString old = quoted(table.name + QStringLiteral("_before_upgrade"));
    const QString list = columns.join(QStringLiteral(", "));
    db.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(table.name), old));
    db.execute(createTable(table));
    // The same list on both sides matches columns by name, whatever their order. Each row keeps
    // its own number.
    db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(quoted(table.name), list, old));
    db.execute(QStringLiteral("DROP TABLE %1").arg(old));
    // The larger of the saved counter and the one after the copy is written back, so numbers
    // already given are not given again.
    if (key)
        setCounter(db, table.name, key->name, qMax(lastKey, counter(db, table.name, key->name)));
}

// The name is written into the statement, so its single quotes are doubled. The statements are
// returned for the caller to run. Without a row, AUTOINCREMENT continues from the largest key
// present, which is 1 for an empty table.
QStringList SqliteDialect::restartCounter(const QString &table, const QString &) const
{
    // AUTOINCREMENT keeps the highest number ever given in sqlite_sequence.
    return {QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'")
                .arg(QString(table).replace(QLatin1Char('\''), QStringLiteral("''")))};
}

qint64 SqliteDialect::counter(const Db &db, const QString &table, const QString &) const
{
    // No row reads as an invalid QVariant, which turns into 0.
    return db
        .scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = :name"),
                {{QStringLiteral(":name"), table}})
        .toLongLong();
}

void SqliteDialect::setCounter(const Db &db, const QString &table, const QString &, qint64 last) const
{
    db.execute(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = :name"),
               {{QStringLiteral(":name"), table}});
    // A last of 0 or less leaves no row, so the next number follows the largest key present.
    if (last > 0) {
        db.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (:name, :seq)"),
                   {{QStringLiteral(":name"), table}, {QStringLiteral(":seq"), last}});
    }
}

// --- PostgreSQL ---------------------------------------------------------------

QString PgDialect::adaptStatement(const QString &sql) const
{
    // Built once: every column name in the Schema that has capitals, each listed once. PostgreSQL
    // folds unquoted names to lower case, so these names must be quoted to be found.
    static const QStringList mixedCase = [] {
        QStringList names;
        for (const TableDef &table : Schema::tables()) {
            for (const ColumnDef &column : table.columns) {
                if (column.name != column.name.toLower() && !names.contains(column.name))
                    names.append(column.name);
            }
        }
        return names;
    }();
    // Keyed by the whole SQL text and emptied at once when it grows past 2000 entries.
    static QHash<QString, QString> cache;
    const auto found = cache.constFind(sql);
    if (found != cache.constEnd())
        return *found;

    // Every non-ASCII character counts as part of a word, so a Chinese name is read as one word.
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c.unicode() > 0x7f; };
    QString result;
    result.reserve(sql.size() + 16);
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        // A doubled quote closes one quoted run and opens the next, which copies the same text. A
        // quote without a close copies the rest of the statement.
        if (c == u'\'' || c == u'"') { // quoted text or name: copied as it is
            qsizetype end = i + 1;
            while (end < n && sql.at(end) != c)
                ++end;
            result += QStringView(sql).mid(i, end + 1 - i);
            i = end + 1;
        } else if (isWordChar(c)) {
            qsizetype end = i;
            while (end < n && isWordChar(sql.at(end)))
                ++end;
            const QStringView word = QStringView(sql).mid(i, end - i);
            QString replacement;
            // A word after ':' is a placeholder and stays as it is, so binding by name still finds
            // it.
            const bool placeholder = i > 0 && sql.at(i - 1) == u':';
            if (!placeholder) {
                for (const QString &name : mixedCase) {
                    // Matched without regard to case: carno or CARNO in the SQL becomes the quoted
                    // schema spelling, say "CarNo".
                    if (word.compare(name, Qt::CaseInsensitive) == 0)
                        replacement = quoted(name);
                }
            }
            result += replacement.isEmpty() ? word.toString() : replacement;
            i = end;
        } else {
            result += c;
            ++i;
        }
    }
    if (cache.size() > 2000)
        cache.clear();
    cache.insert(sql, result);
    return result;
}

void PgDialect::holdWritesTo(Db &db, const QStringList &tables) const
{
    QStringList names;
    for (const QString &table : tables)
        names.append(quoted(table));
    // Waits for the writers under way and keeps new ones waiting; readers go on.
    db.execute(
        QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(names.join(QStringLiteral(", "))));
}

void PgDialect::useOneSnapshot(Db &db) const
{
    // PostgreSQL accepts this only before the first query of the transaction.
    db.execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
}

void PgDialect::prepareSchema(Db &db) const
{
    // citext compares without regard to case and keeps its index lookups.
    db.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
}

qint64 PgDialect::insertReturningKey(const Db &db, const QString &insert, const SqlParams &params,
                                     const QString &keyColumn) const
{
    // RETURNING hands back the key in the same statement; scalar reads it from the first column of
    // the first row.
    return db.scalar(insert + QStringLiteral(" RETURNING ") + quoted(keyColumn), params).toLongLong();
}

QString PgDialect::columnDefinition(const QString &table, const ColumnDef &column) const
{
    const QString name = quoted(column.name);
    auto check = [&](const QString &what, const QString &condition) {
        return QStringLiteral(" CONSTRAINT %1 CHECK (%2)")
            .arg(quoted(table + QLatin1Char('.') + column.name + what), condition);
    };
    switch (column.type) {
    case ColumnType::AutoNumber:
        // BY DEFAULT: a copied database keeps its numbers.
        return name + QStringLiteral(" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case ColumnType::Integer:
        // integer is 32 bits, the same range the SQLite check enforces.
        return name + QStringLiteral(" integer"); // the type itself refuses letters and 33 bits
    case ColumnType::DateTime:
        // timestamp(0) keeps whole seconds, like the SQLite text form.
        return name + QStringLiteral(" timestamp(0)");
    case ColumnType::Text:
    case ColumnType::Flag:
        return name + (column.ignoreCase ? QStringLiteral(" citext") : QStringLiteral(" text"))
            + check(QStringLiteral("不能超过255个字符"), QStringLiteral("char_length(%1) <= 255").arg(name));
    }
    return name;
}

QString PgDialect::limit(const QString &select, int rows) const
{
    return select + QStringLiteral(" LIMIT %1").arg(rows);
}

QString PgDialect::orderNullsLow(const QString &column, bool descending) const
{
    // NULL sorts lowest both ways, as on SQLite: last when descending, first when ascending.
    return descending ? column + QStringLiteral(" DESC NULLS LAST")
                      : column + QStringLiteral(" ASC NULLS FIRST");
}

QString PgDialect::dateGroup(const QString &column, DatePart part) const
{
    // to_char gives the same text as substr on SQLite, for example 2024-06-03, 2024-06 or 2024.
    const QString pattern = part == DatePart::Day ? QStringLiteral("YYYY-MM-DD")
        : part == DatePart::Month                 ? QStringLiteral("YYYY-MM")
                                                  : QStringLiteral("YYYY");
    return QStringLiteral("to_char(%1, '%2')").arg(column, pattern);
}

QString PgDialect::containsLike(const QString &column, const QString &param) const
{
    // As text, so that numbers and date-times are searched as they are shown.
    return QStringLiteral("CAST(%1 AS text) ILIKE %2 ESCAPE '\\'").arg(column, param);
}

void PgDialect::describeFilledTable(const Db &db, const QString &table) const
{
    // No automatic statistics for a temporary table: without them a few rows look
    // like many, and a join with them reads the other table through.
    db.execute(QStringLiteral("ANALYZE %1").arg(quoted(table)));
}

void PgDialect::createTextSearch(Db &db, const QStringList &columns) const
{
    // The trigram index serves the plain "contains" test (containsLike) as it is.
    // Without the extension the search reads the table, as before.
    Transaction attempt = db.transaction();
    try {
        db.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
        for (const QString &column : columns) {
            // The index is on CAST(column AS text), the very expression that containsLike writes,
            // so the planner can use it.
            db.execute(
                QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON \"数据表\" USING gin ((CAST(%2 AS text))"
                               " gin_trgm_ops)")
                    .arg(quoted(QStringLiteral("idx_数据表_%1_片段").arg(column)), quoted(column)));
        }
        attempt.commit();
    } catch (const DbError &) {
    }
}

bool PgDialect::tableExists(const Db &db, const QString &table) const
{
    // current_schema() limits the search to the first schema of the search path. The name is
    // compared exactly, as the schema writes it quoted.
    return db.scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables"
                                    " WHERE table_schema = current_schema() AND table_name = :name"),
                     {{QStringLiteral(":name"), table}})
               .toInt()
        > 0;
}

bool PgDialect::columnExists(Db &db, const QString &table, const QString &column) const
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE table_schema ="
                                    " current_schema() AND table_name = :name AND column_name = :column"),
                     {{QStringLiteral(":name"), table}, {QStringLiteral(":column"), column}})
               .toInt()
        > 0;
}

bool PgDialect::columnIgnoresCase(Db &db, const QString &table, const QString &column) const
{
    // A missing column reads as empty text and so as false.
    return db.scalar(QStringLiteral("SELECT udt_name FROM information_schema.columns WHERE table_schema ="
                                    " current_schema() AND table_name = :name AND column_name = :column"),
                     {{QStringLiteral(":name"), table}, {QStringLiteral(":column"), column}})
               .toString()
        == u"citext";
}

void PgDialect::makeColumnsIgnoreCase(Db &db, const TableDef &table) const
{
    // The citext type must exist before a column can be changed to it. Unlike SQLite, the type
    // changes in place and the rows stay where they are.
    prepareSchema(db);
    for (const ColumnDef &column : table.columns) {
        if (column.ignoreCase && columnExists(db, table.name, column.name)
            && !columnIgnoresCase(db, table.name, column.name)) {
            db.execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE citext")
                           .arg(quoted(table.name), quoted(column.name)));
        }
    }
}

QStringList PgDialect::restartCounter(const QString &table, const QString &column) const
{
    // The next number is 1 whatever rows remain.
    return {
        QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 RESTART WITH 1").arg(quoted(table), quoted(column))};
}

qint64 PgDialect::counter(const Db &db, const QString &table, const QString &column) const
{
    // pg_get_serial_sequence parses its first argument as an SQL name, hence quoted(table), while
    // the column name is taken as it is. The last value of a sequence that has never been used is
    // NULL, which reads as 0.
    return db
        .scalar(QStringLiteral("SELECT coalesce(pg_sequence_last_value(CAST(pg_get_serial_sequence(:name,"
                               " :column) AS regclass)), 0)"),
                {{QStringLiteral(":name"), quoted(table)}, {QStringLiteral(":column"), column}})
        .toLongLong();
}

void PgDialect::setCounter(const Db &db, const QString &table, const QString &column, qint64 last) const
{
    // setval(…, 1, false) makes the next number 1; setval(…, n, true) makes it n + 1.
    db.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(:name, :column), :value, :called)"),
              {{QStringLiteral(":name"), quoted(table)},
               {QStringLiteral(":column"), column},
               {QStringLiteral(":value"), qMax<qint64>(last, 1)},
               {QStringLiteral(":called"), last > 0}});
}
