#include "data/Db.h"

#include "data/DateTimeText.h"
#include "data/SqlCipherDriver.h"

#include <QAtomicInt>
#include <QSqlError>

namespace {

QString newConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("carpark-%1").arg(counter.fetchAndAddRelaxed(1));
}

DbError errorOf(const QSqlError &error, const QString &statement)
{
    QString engine = error.databaseText();
    QString message = error.driverText();
    if (!engine.isEmpty())
        message = engine; // the operator sees the database's own words
    return DbError(message.isEmpty() ? QStringLiteral("数据库操作失败") : message, engine, statement);
}

std::unique_ptr<Db> openWith(const QString &path, const QString &password, bool create)
{
    SqlCipherDriver::registerDriver();
    QSqlDatabase database = QSqlDatabase::addDatabase(QString(SqlCipherDriver::Name), newConnectionName());
    database.setDatabaseName(path);
    database.setPassword(password);
    if (create)
        database.setConnectOptions(QStringLiteral("CARPARK_CREATE"));
    if (!database.open()) {
        const QSqlError error = database.lastError();
        const QString name = database.connectionName();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw DbError(error.driverText(), error.databaseText());
    }
    return std::make_unique<Db>(database, std::make_unique<SqliteDialect>());
}

} // namespace

std::unique_ptr<Db> Db::openFile(const QString &path, const QString &password)
{
    return openWith(path, password, false);
}

std::unique_ptr<Db> Db::createFile(const QString &path, const QString &password)
{
    return openWith(path, password, true);
}

Db::Db(QSqlDatabase database, std::unique_ptr<Dialect> dialect)
    : m_database(std::move(database))
    , m_dialect(std::move(dialect))
{
}

Db::~Db()
{
    const QString name = m_database.connectionName();
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

QSqlQuery Db::prepare(const QString &sql) const
{
    QSqlQuery query(m_database);
    if (!query.prepare(sql))
        throw errorOf(query.lastError(), sql);
    return query;
}

void Db::run(QSqlQuery &query, const SqlParams &params)
{
    for (const auto &[name, value] : params)
        query.bindValue(name, value);
    if (!query.exec())
        throw errorOf(query.lastError(), query.lastQuery());
}

bool Db::next(QSqlQuery &query)
{
    if (query.next())
        return true;
    if (query.lastError().isValid())
        throw errorOf(query.lastError(), query.lastQuery());
    return false;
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
    const QStringList placeholders = placeholdersOf(sql);
    QStringList given;
    for (const auto &param : params)
        given.append(param.first);
    for (const QString &name : placeholders) {
        if (!given.contains(name))
            throw DbError(QStringLiteral("参数%1没有赋值").arg(name), {}, sql);
    }
    for (const QString &name : given) {
        if (!placeholders.contains(name))
            throw DbError(QStringLiteral("语句中没有参数%1").arg(name), {}, sql);
    }
}

} // namespace

QSqlQuery Db::exec(const QString &sql, const SqlParams &params, bool scrollable) const
{
    checkParameters(sql, params);
    QSqlQuery query(m_database);
    query.setForwardOnly(!scrollable);
    if (!query.prepare(sql))
        throw errorOf(query.lastError(), sql);
    run(query, params);
    return query;
}

int Db::execute(const QString &sql, const SqlParams &params) const
{
    QSqlQuery query = exec(sql, params);
    return query.numRowsAffected();
}

QVariant Db::scalar(const QString &sql, const SqlParams &params) const
{
    QSqlQuery query = exec(sql, params);
    if (!next(query))
        return {};
    return query.value(0);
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
