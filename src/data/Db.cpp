#include "data/Db.h"

#include "data/DateTimeText.h"
#include "data/SqlCipherDriver.h"

#include "data/BoundValues.h"

#include <QAtomicInt>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QUrl>

#include <optional>

namespace {

QString newConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("carpark-%1").arg(counter.fetchAndAddRelaxed(1));
}

DbError errorOf(const QSqlError &error, const QString &statement)
{
    QString engine = error.databaseText().trimmed();
    // The server's driver runs every statement as a prepared one of its own name;
    // its text says so, which would only puzzle the operator.
    static const QRegularExpression preparedName(QStringLiteral("PREPARE qpsqlpstmt_\\w+ AS "));
    engine.remove(preparedName);
    QString message = error.driverText();
    if (!engine.isEmpty())
        message = engine; // the operator sees the database's own words
    return DbError(message.isEmpty() ? QStringLiteral("数据库操作失败") : message, engine, statement);
}

// Opens the connection; on failure removes it again and returns the engine's error.
std::optional<QSqlError> openOrDiscard(QSqlDatabase &database)
{
    if (database.open())
        return std::nullopt;
    const QSqlError error = database.lastError();
    const QString name = database.connectionName();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return error;
}

std::unique_ptr<Db> openWith(const QString &path, const QString &password, bool create)
{
    SqlCipherDriver::registerDriver();
    QSqlDatabase database = QSqlDatabase::addDatabase(QString(SqlCipherDriver::Name), newConnectionName());
    database.setDatabaseName(path);
    database.setPassword(password);
    if (create)
        database.setConnectOptions(QStringLiteral("CARPARK_CREATE"));
    if (const auto error = openOrDiscard(database))
        throw DbError(error->driverText(), error->databaseText());
    return std::make_unique<Db>(database, std::make_unique<SqliteDialect>(), path);
}

QString serverScheme()
{
    return QStringLiteral("postgresql");
}

} // namespace

bool Db::isServerTarget(const QString &target)
{
    return target.trimmed().startsWith(serverScheme() + QStringLiteral("://"), Qt::CaseInsensitive);
}

std::unique_ptr<Db> Db::open(const QString &target, const QString &password)
{
    return isServerTarget(target) ? openServer(target, password) : openFile(target, password);
}

std::unique_ptr<Db> Db::create(const QString &target, const QString &password)
{
    return isServerTarget(target) ? openServer(target, password) : createFile(target, password);
}

std::unique_ptr<Db> Db::openFile(const QString &path, const QString &password)
{
    return openWith(path, password, false);
}

std::unique_ptr<Db> Db::createFile(const QString &path, const QString &password)
{
    return openWith(path, password, true);
}

std::unique_ptr<Db> Db::openServer(const QString &uri, const QString &password)
{
    const QUrl url(uri.trimmed(), QUrl::StrictMode);
    const QString dbName = url.path().mid(1);
    if (!url.isValid() || url.scheme().compare(serverScheme(), Qt::CaseInsensitive) != 0
        || url.host().isEmpty() || url.userName().isEmpty() || dbName.isEmpty()
        || dbName.contains(QLatin1Char('/')) || !url.password().isEmpty()) {
        throw DbError(QStringLiteral("数据库服务器地址不对：%1（应为 postgresql://用户@主机:端口/数据库，"
                                     "密码不写在地址里）")
                          .arg(uri));
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw DbError(
            QStringLiteral("没有安装PostgreSQL数据库驱动（libqt6sql6-psql），无法连接数据库服务器。"));
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), newConnectionName());
    database.setHostName(url.host());
    database.setPort(url.port(5432));
    database.setUserName(url.userName());
    database.setDatabaseName(dbName);
    database.setPassword(password);
    // A server that does not answer must not freeze the login window for minutes.
    database.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=carpark"));
    if (const auto error = openOrDiscard(database)) {
        QString engine = error->databaseText().trimmed();
        if (engine.isEmpty())
            engine = error->driverText();
        throw DbError(QStringLiteral("无法连接数据库服务器 %1：%2").arg(url.host(), engine), engine);
    }
    auto db = std::make_unique<Db>(database, std::make_unique<PgDialect>(), uri.trimmed());
    // Date-times travel as "YYYY-MM-DD HH:MM:SS" in both directions, whatever the
    // server's defaults.
    db->execute(QStringLiteral("SET DateStyle = 'ISO, YMD'"));
    db->execute(QStringLiteral("SET client_min_messages = warning"));
    return db;
}

Db::Db(QSqlDatabase database, std::unique_ptr<Dialect> dialect, QString target)
    : m_database(std::move(database))
    , m_dialect(std::move(dialect))
    , m_target(std::move(target))
{
}

Db::~Db()
{
    const QString name = m_database.connectionName();
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

namespace {

// The ":name" placeholders of a statement, outside quoted text, as Qt finds them.
QStringList placeholdersOf(const QString &sql)
{
    QStringList names;
    bool inQuote = false;
    const auto isNameChar = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'') {
            inQuote = !inQuote;
        } else if (!inQuote && c == u':' && (i == 0 || sql.at(i - 1) != u':') && i + 1 < sql.size()
                   && isNameChar(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < sql.size() && isNameChar(sql.at(end)))
                ++end;
            names.append(sql.mid(i, end - i));
            i = end - 1;
        }
    }
    return names;
}

// A placeholder left unbound would silently store NULL, and a misspelt name would
// be ignored: both are refused before the statement runs.
void checkParameters(const QString &sql, const SqlParams &params)
{
    // Worked out once per statement text: long batch inserts repeat theirs.
    static QHash<QString, QSet<QString>> cache;
    auto found = cache.constFind(sql);
    if (found == cache.constEnd()) {
        if (cache.size() > 2000)
            cache.clear();
        const QStringList names = placeholdersOf(sql);
        found = cache.insert(sql, QSet<QString>(names.cbegin(), names.cend()));
    }
    const QSet<QString> &placeholders = *found;
    QSet<QString> given;
    given.reserve(params.size());
    for (const auto &param : params) {
        if (!placeholders.contains(param.first))
            throw DbError(QStringLiteral("语句中没有参数%1").arg(param.first), {}, sql);
        given.insert(param.first);
    }
    for (const QString &name : placeholders) {
        if (!given.contains(name))
            throw DbError(QStringLiteral("参数%1没有赋值").arg(name), {}, sql);
    }
}

// The column of each placeholder, worked out once per statement text.
QHash<QString, const ColumnDef *> parameterTypes(const QString &sql)
{
    static QHash<QString, QHash<QString, const ColumnDef *>> cache;
    const auto found = cache.constFind(sql);
    if (found != cache.constEnd())
        return *found;
    QHash<QString, const ColumnDef *> types;
    const QHash<QString, QString> columns = BoundValues::columnsOf(sql);
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        if (const ColumnDef *column = Schema::anyColumn(it.value()))
            types.insert(it.key(), column);
    }
    if (cache.size() > 2000)
        cache.clear(); // statements are few; this only guards against a caller building them from values
    cache.insert(sql, types);
    return types;
}

} // namespace

QSqlQuery Db::run(const QString &statement, const SqlParams &params) const
{
    checkParameters(statement, params);
    const QString sql = m_dialect->adaptStatement(statement);
    QSqlQuery query(m_database);
    // The server's results are read whole by the client and hold nothing open there;
    // the file's are stepped as the caller reads them and finished at the end.
    query.setForwardOnly(!m_dialect->readsWholeResults());
    if (params.isEmpty()) {
        // Statements without values (DDL among them, which a server cannot prepare).
        if (!query.exec(sql))
            throw errorOf(query.lastError(), sql);
        if (!m_dialect->explicitKeyMovesCounter())
            advanceCounterPastExplicitKeys(statement);
        return query;
    }
    if (!query.prepare(sql))
        throw errorOf(query.lastError(), sql);
    const QHash<QString, const ColumnDef *> columns = parameterTypes(statement);
    for (const auto &[name, value] : params) {
        const auto column = columns.constFind(name);
        if (column == columns.constEnd()) {
            query.bindValue(name, value);
            continue;
        }
        try {
            query.bindValue(name, BoundValues::toStored(value, **column));
        } catch (const DbError &error) {
            throw DbError(error.message(), {}, statement);
        }
    }
    if (!query.exec())
        throw errorOf(query.lastError(), sql);
    if (!m_dialect->explicitKeyMovesCounter())
        advanceCounterPastExplicitKeys(statement);
    return query;
}

void Db::advanceCounterPastExplicitKeys(const QString &statement) const
{
    // For each statement text: the table whose auto-number it gives by hand, if any.
    static QHash<QString, std::pair<QString, QString>> cache;
    auto found = cache.constFind(statement);
    if (found == cache.constEnd()) {
        if (cache.size() > 2000)
            cache.clear();
        QStringList columns;
        const QString table = BoundValues::insertTarget(statement, &columns);
        std::pair<QString, QString> givesKey;
        for (const TableDef &t : Schema::tables()) {
            const ColumnDef *key = t.name == table ? t.autoNumber() : nullptr;
            if (key && columns.contains(key->name, Qt::CaseInsensitive))
                givesKey = {table, key->name};
        }
        found = cache.insert(statement, givesKey);
    }
    const QString &table = found->first;
    if (table.isEmpty())
        return;
    const ColumnDef *key = Schema::table(table).autoNumber();
    // As the file does: the next number follows the highest one ever stored.
    const qint64 highest = scalar(QStringLiteral("SELECT max(%1) FROM %2")
                                      .arg(Dialect::quoted(key->name), Dialect::quoted(table)))
                               .toLongLong();
    if (highest > m_dialect->counter(*this, table, key->name))
        m_dialect->setCounter(*this, table, key->name, highest);
}

DbRows Db::exec(const QString &sql, const SqlParams &params) const
{
    return DbRows(run(sql, params));
}

int Db::execute(const QString &sql, const SqlParams &params) const
{
    QSqlQuery query = run(sql, params);
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
}

QVariant Db::scalar(const QString &sql, const SqlParams &params) const
{
    DbRows rows = exec(sql, params);
    if (!rows.next())
        return {};
    const QVariant value = rows.value(0);
    rows.query().finish();
    return value;
}

qint64 Db::insert(const QString &table, const QString &sql, const SqlParams &params) const
{
    const ColumnDef *key = Schema::table(table).autoNumber();
    if (!key)
        throw DbError(QStringLiteral("数据表%1没有自动编号").arg(table), {}, sql);
    return m_dialect->insertReturningKey(*this, sql, params, key->name);
}

DbPage Db::page(const DbPageQuery &request, const DbPage *after) const
{
    const QString key = Dialect::quoted(request.keyColumn);
    const bool sorted = !request.sortColumn.isEmpty() && request.sortColumn != request.keyColumn;
    const QString sort = sorted ? Dialect::quoted(request.sortColumn) : QString();
    const QString beyond = request.descending ? QStringLiteral("<") : QStringLiteral(">");
    const QString direction = request.descending ? QStringLiteral(" DESC") : QString();

    // The list in its order is read as stretches, each a plain condition and an
    // order that an index serves: NULL sorts lowest, so the rows without a sort
    // value come first ascending and last descending, and are read on their own.
    // Past the previous page a row value "(sort, key) < (:s, :k)" keeps the
    // engine walking the index from where it stopped.
    struct Stretch
    {
        QString condition;
        SqlParams params;
        QString order;
    };
    QList<Stretch> stretches;
    const QString byKey = key + direction;
    const QString bySortAndKey = sort + direction + QStringLiteral(", ") + byKey;
    const SqlParams keyParam
        = after ? SqlParams {{QStringLiteral(":pageKey"), after->lastKey}} : SqlParams {};
    const QString pastKey = QStringLiteral("%1 %2 :pageKey").arg(key, beyond);
    if (!sorted) {
        stretches.append({after ? pastKey : QString(), keyParam, byKey});
    } else {
        const QString nulls = QStringLiteral("%1 IS NULL").arg(sort);
        const QString values = QStringLiteral("%1 IS NOT NULL").arg(sort);
        const Stretch nullRows {nulls, {}, byKey};
        const Stretch valueRows {values, {}, bySortAndKey};
        if (!after) {
            stretches = request.descending ? QList<Stretch> {valueRows, nullRows}
                                           : QList<Stretch> {nullRows, valueRows};
        } else if (after->lastSort.isNull()) {
            stretches.append({nulls + QStringLiteral(" AND ") + pastKey, keyParam, byKey});
            if (!request.descending)
                stretches.append(valueRows);
        } else {
            SqlParams both = keyParam;
            both.append({QStringLiteral(":pageSort"), after->lastSort});
            stretches.append({QStringLiteral("(%1, %2) %3 (:pageSort, :pageKey)").arg(sort, key, beyond),
                              both, bySortAndKey});
            if (request.descending)
                stretches.append(nullRows);
        }
    }

    DbPage page;
    int keyIndex = -1;
    int sortIndex = -1;
    for (const Stretch &stretch : std::as_const(stretches)) {
        const int wanted = request.rows - int(page.rows.size());
        if (wanted <= 0)
            break;
        // The list's own statement stays whole inside; both engines flatten it, so
        // the condition and the order still use the indexes.
        QString sql = QStringLiteral("SELECT * FROM (%1) page_rows").arg(request.select);
        if (!stretch.condition.isEmpty())
            sql += QStringLiteral(" WHERE ") + stretch.condition;
        sql = m_dialect->limit(sql + QStringLiteral(" ORDER BY ") + stretch.order, wanted);
        SqlParams params = request.params;
        params.append(stretch.params);
        DbRows rows = exec(sql, params);
        while (rows.next()) {
            if (keyIndex < 0) {
                const QSqlRecord record = rows.record();
                keyIndex = record.indexOf(request.keyColumn);
                sortIndex = sorted ? record.indexOf(request.sortColumn) : -1;
                if (keyIndex < 0 || (sorted && sortIndex < 0))
                    throw DbError(QStringLiteral("分页查询必须选出排序列"), {}, sql);
            }
            QVariantList values;
            const int columns = rows.columnCount();
            values.reserve(columns);
            for (int i = 0; i < columns; ++i)
                values.append(rows.value(i));
            page.rows.append(values);
        }
    }
    if (!page.rows.isEmpty()) {
        page.lastKey = page.rows.last().at(keyIndex);
        if (sortIndex >= 0)
            page.lastSort = page.rows.last().at(sortIndex);
    }
    page.atEnd = page.rows.size() < request.rows;
    return page;
}

DbRows::DbRows(QSqlQuery query)
    : m_query(std::move(query))
{
}

bool DbRows::next()
{
    if (m_query.next())
        return true;
    const QSqlError error = m_query.lastError();
    if (error.isValid() && m_query.isActive())
        throw errorOf(error, m_query.lastQuery());
    m_query.finish();
    return false;
}

QVariant DbRows::normalized(const QVariant &value)
{
    if (!value.isValid())
        return value;
    if (value.isNull()) {
        const int type = value.typeId();
        if (type == QMetaType::QDateTime || type == QMetaType::QDate)
            return QVariant(QMetaType::fromType<QString>());
        if (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::Short
            || type == QMetaType::Long)
            return QVariant(QMetaType::fromType<qlonglong>());
        return value;
    }
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return DateTimeText::fromDateTime(value.toDateTime());
    case QMetaType::QDate:
        return DateTimeText::fromDate(value.toDate());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return value.toLongLong();
    default:
        return value;
    }
}

QVariant DbRows::value(int column) const
{
    return normalized(m_query.value(column));
}

QVariant DbRows::value(const QString &column) const
{
    return normalized(m_query.value(column));
}

QString DbRows::text(int column) const
{
    return textOf(value(column));
}

Transaction Db::transaction()
{
    return Transaction(*this);
}

Transaction::Transaction(Db &db)
    : m_db(&db)
{
    if (m_db->m_transactionDepth == 0) {
        if (!m_db->m_database.transaction())
            throw errorOf(m_db->m_database.lastError(), QStringLiteral("BEGIN"));
        m_outermost = true;
    } else {
        // Inside another transaction: a savepoint, so that this part alone can be undone.
        m_savepoint = QStringLiteral("carpark_%1").arg(m_db->m_transactionDepth);
        m_db->execute(QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    ++m_db->m_transactionDepth;
}

Transaction::Transaction(Transaction &&other) noexcept
    : m_db(other.m_db)
    , m_outermost(other.m_outermost)
    , m_done(other.m_done)
    , m_savepoint(std::move(other.m_savepoint))
{
    other.m_db = nullptr;
}

Transaction::~Transaction()
{
    if (!m_db || m_done)
        return;
    end();
    if (m_outermost) {
        m_db->m_database.rollback();
        return;
    }
    try {
        m_db->execute(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        m_db->execute(QStringLiteral("RELEASE ") + m_savepoint);
    } catch (const DbError &) {
        // The outer transaction rolls back anyway when its own scope fails.
    }
}

void Transaction::commit()
{
    if (!m_db || m_done)
        return;
    end();
    if (!m_outermost) {
        m_db->execute(QStringLiteral("RELEASE ") + m_savepoint);
        return;
    }
    if (!m_db->m_database.commit()) {
        const QSqlError error = m_db->m_database.lastError();
        m_db->m_database.rollback();
        throw errorOf(error, QStringLiteral("COMMIT"));
    }
}

// The depth counts the transactions still open: one that was committed or rolled
// back no longer does, even while its object lives on in the caller's scope, so
// the next one opened there begins a transaction of its own.
void Transaction::end()
{
    m_done = true;
    --m_db->m_transactionDepth;
}

QString textOf(const QVariant &value)
{
    return DateTimeText::fromVariant(value);
}

qint64 integerOf(const QVariant &value, const QString &what)
{
    if (value.isNull() || !value.isValid())
        return 0;
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("“%1”的值“%2”不是整数").arg(what, value.toString()));
    return number;
}
