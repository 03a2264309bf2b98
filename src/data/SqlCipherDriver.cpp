#include "data/SqlCipherDriver.h"

#include "data/DateTimeText.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <sqlite3.h>

namespace {

// Longer than a station ever holds the file: a waiting gate shows a pause, not an
// error, however busy its neighbours are.
constexpr qint64 BusyTimeoutMs = 30000;

// Called while another station holds the lock this one needs. SQLite's own
// timeout naps up to 100 ms between tries, and stations that write in quick
// succession then take the lock from one another while a third sleeps, until its
// timeout runs out ("database is locked"). Short naps of uneven length give every
// waiting station its turn within milliseconds of the lock coming free.
int waitForOtherStation(void *, int attempt)
{
    thread_local QElapsedTimer waiting;
    if (attempt == 0)
        waiting.start();
    if (waiting.elapsed() >= BusyTimeoutMs)
        return 0;
    const int napMs = attempt < 10 ? 1 : 1 + int(QRandomGenerator::global()->bounded(4));
    QThread::msleep(napMs);
    return 1;
}

QString engineText(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// The Qt type a column declared as `declType` reads as.
QMetaType typeFromDeclaration(const char *declType)
{
    const QByteArray decl = QByteArray(declType).toUpper();
    if (decl.contains("INT"))
        return QMetaType(QMetaType::LongLong);
    if (decl.contains("CHAR") || decl.contains("CLOB") || decl.contains("TEXT"))
        return QMetaType(QMetaType::QString);
    if (decl.contains("BLOB"))
        return QMetaType(QMetaType::QByteArray);
    if (decl.contains("REAL") || decl.contains("FLOA") || decl.contains("DOUB"))
        return QMetaType(QMetaType::Double);
    return QMetaType(QMetaType::QString);
}

QMetaType typeFromStorage(int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER:
        return QMetaType(QMetaType::LongLong);
    case SQLITE_FLOAT:
        return QMetaType(QMetaType::Double);
    case SQLITE_BLOB:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

class SqlCipherResult final : public QSqlResult
{
public:
    explicit SqlCipherResult(const SqlCipherDriver *driver)
        : QSqlResult(driver)
    {
    }
    ~SqlCipherResult() override { finalize(); }

protected:
    bool reset(const QString &query) override { return prepare(query) && exec(); }

    bool prepare(const QString &query) override
    {
        finalize();
        setSelect(false);
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        sqlite3 *db = connection();
        if (!db) {
            setLastError(QSqlError(QStringLiteral("数据库没有打开"), {}, QSqlError::ConnectionError));
            return false;
        }
        const void *tail = nullptr;
        const int rc
            = sqlite3_prepare16_v2(db, query.utf16(), int(query.size() * sizeof(QChar)), &m_stmt, &tail);
        if (rc != SQLITE_OK) {
            setLastError(QSqlError(QStringLiteral("无法准备语句"), engineText(db), QSqlError::StatementError,
                                   QString::number(rc)));
            finalize();
            return false;
        }
        // One statement per call: a second one hidden behind a ";" is never run.
        if (tail) {
            const auto *rest = static_cast<const QChar *>(tail);
            const qsizetype restLength = query.size() - (rest - query.constData());
            if (!QStringView(rest, restLength).trimmed().isEmpty()
                && QStringView(rest, restLength).trimmed() != u";") {
                setLastError(
                    QSqlError(QStringLiteral("一次只能执行一条语句"), {}, QSqlError::StatementError));
                finalize();
                return false;
            }
        }
        return true;
    }

    bool exec() override
    {
        sqlite3 *db = connection();
        if (!m_stmt || !db) {
            setLastError(QSqlError(QStringLiteral("语句没有准备好"), {}, QSqlError::StatementError));
            return false;
        }
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_rows.clear();
        m_base = 0;
        m_done = false;
        m_stepError = QSqlError();
        m_rowsAffected = -1;
        setAt(QSql::BeforeFirstRow);
        setActive(false);

        const QList<QVariant> values = boundValues();
        const int parameterCount = sqlite3_bind_parameter_count(m_stmt);
        if (values.size() != parameterCount) {
            setLastError(QSqlError(
                QStringLiteral("参数个数不符"),
                QStringLiteral("语句需要 %1 个参数，绑定了 %2 个").arg(parameterCount).arg(values.size()),
                QSqlError::StatementError));
            return false;
        }
        for (int i = 0; i < parameterCount; ++i) {
            const int rc = bind(i + 1, values.at(i));
            if (rc != SQLITE_OK) {
                setLastError(QSqlError(QStringLiteral("无法绑定参数"), engineText(db),
                                       QSqlError::StatementError, QString::number(rc)));
                return false;
            }
        }

        const int changesBefore = sqlite3_total_changes(db);
        const qint64 rowidBefore = sqlite3_last_insert_rowid(db);
        if (!step()) {
            setLastError(m_stepError);
            return false;
        }
        const int columns = sqlite3_column_count(m_stmt);
        setSelect(columns > 0);
        buildRecord(columns);
        if (!isSelect()) {
            m_rowsAffected = sqlite3_total_changes(db) - changesBefore;
            // Only an insert moves the last rowid; an update leaves the old one behind.
            const qint64 rowid = sqlite3_last_insert_rowid(db);
            m_lastInsertId = rowid != rowidBefore ? rowid : 0;
        }
        setActive(true);
        return true;
    }

    bool fetch(int index) override
    {
        if (index < m_base)
            return false;
        // A forward-only result reads one row ahead of the caller, so that its
        // statement is finished (and its read lock gone) as soon as the caller
        // stands on the last row, not only when it asks past it.
        const int wanted = isForwardOnly() ? index + 2 : index + 1;
        while (m_base + m_rows.size() < wanted && !m_done) {
            if (!step())
                break;
            dropRowsBefore(index);
        }
        if (index >= m_base + m_rows.size())
            return failedOrEnded();
        setAt(index);
        dropRowsBefore(index);
        return true;
    }

    bool fetchFirst() override { return fetch(0); }
    bool fetchNext() override { return fetch(at() < 0 ? 0 : at() + 1); }

    bool fetchLast() override
    {
        while (!m_done) {
            if (!step())
                break;
            if (isForwardOnly())
                dropRowsBefore(m_base + int(m_rows.size()) - 1);
        }
        if (m_stepError.isValid() || m_rows.isEmpty())
            return failedOrEnded();
        setAt(m_base + int(m_rows.size()) - 1);
        return true;
    }

    QVariant data(int field) override
    {
        const QList<QVariant> *row = currentRow();
        if (!row || field < 0 || field >= row->size())
            return {};
        return row->at(field);
    }

    bool isNull(int field) override
    {
        const QList<QVariant> *row = currentRow();
        return !row || field < 0 || field >= row->size() || row->at(field).isNull();
    }

    int size() override { return -1; }
    int numRowsAffected() override { return m_rowsAffected; }

    QVariant lastInsertId() const override
    {
        return isActive() && !isSelect() && m_lastInsertId ? QVariant(m_lastInsertId) : QVariant();
    }

    QSqlRecord record() const override { return isActive() && isSelect() ? m_record : QSqlRecord(); }

    void detachFromResultSet() override
    {
        if (m_stmt)
            sqlite3_reset(m_stmt);
        m_done = true;
    }

    QVariant handle() const override { return {}; }

private:
    sqlite3 *connection() const
    {
        const auto *d = static_cast<const SqlCipherDriver *>(driver());
        return d ? d->connection() : nullptr;
    }

    void finalize()
    {
        if (m_stmt) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
        m_rows.clear();
        m_base = 0;
        m_done = true;
        m_stepError = QSqlError();
        m_record.clear();
    }

    int bind(int position, const QVariant &value)
    {
        if (value.isNull() || !value.isValid())
            return sqlite3_bind_null(m_stmt, position);
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            return sqlite3_bind_int64(m_stmt, position, value.toLongLong());
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            return sqlite3_bind_int64(m_stmt, position, qint64(value.toULongLong()));
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(m_stmt, position, value.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return sqlite3_bind_blob64(m_stmt, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                                       SQLITE_TRANSIENT);
        }
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            const QString text = DateTimeText::fromVariant(value);
            return sqlite3_bind_text16(m_stmt, position, text.utf16(), int(text.size() * sizeof(QChar)),
                                       SQLITE_TRANSIENT);
        }
        default: {
            const QString text = value.toString();
            return sqlite3_bind_text16(m_stmt, position, text.utf16(), int(text.size() * sizeof(QChar)),
                                       SQLITE_TRANSIENT);
        }
        }
    }

    // Steps the statement once and caches the row. The end of the result and an
    // error both finish the statement at once, so that it holds no read lock; an
    // error is kept in m_stepError until the caller moves onto the row it cost.
    // Returns false on an error only.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            const int columns = sqlite3_column_count(m_stmt);
            QList<QVariant> row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(columnValue(c));
            m_rows.append(std::move(row));
            return true;
        }
        m_done = true;
        if (rc == SQLITE_DONE) {
            sqlite3_reset(m_stmt);
            return true;
        }
        sqlite3 *db = connection();
        m_stepError = QSqlError(QStringLiteral("无法执行语句"), engineText(db), QSqlError::StatementError,
                                QString::number(rc));
        sqlite3_reset(m_stmt);
        return false;
    }

    // The caller asked for a row that the result does not have: either it ended,
    // or reading failed part-way, which must not pass for a shorter result.
    bool failedOrEnded()
    {
        if (m_stepError.isValid())
            setLastError(m_stepError);
        return false;
    }

    // A forward-only result never goes back: it keeps only the caller's row and
    // the one read ahead.
    void dropRowsBefore(int index)
    {
        if (!isForwardOnly())
            return;
        while (m_base < index && !m_rows.isEmpty()) {
            m_rows.removeFirst();
            ++m_base;
        }
    }

    QVariant columnValue(int column) const
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                              sqlite3_column_bytes(m_stmt, column));
        case SQLITE_NULL: {
            const char *decl = sqlite3_column_decltype(m_stmt, column);
            return QVariant(decl ? typeFromDeclaration(decl) : QMetaType(QMetaType::QString));
        }
        default:
            return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(m_stmt, column)),
                           sqlite3_column_bytes16(m_stmt, column) / int(sizeof(QChar)));
        }
    }

    void buildRecord(int columns)
    {
        m_record.clear();
        for (int c = 0; c < columns; ++c) {
            const QString name = QString::fromUtf8(sqlite3_column_name(m_stmt, c));
            const char *decl = sqlite3_column_decltype(m_stmt, c);
            QMetaType type;
            if (decl)
                type = typeFromDeclaration(decl);
            else if (!m_rows.isEmpty())
                type = typeFromStorage(sqlite3_column_type(m_stmt, c));
            else
                type = QMetaType(QMetaType::QString);
            QSqlField field(name, type);
            m_record.append(field);
        }
    }

    const QList<QVariant> *currentRow() const
    {
        const int index = at() - m_base;
        if (at() < 0 || index < 0 || index >= m_rows.size())
            return nullptr;
        return &m_rows.at(index);
    }

    sqlite3_stmt *m_stmt = nullptr;
    QList<QList<QVariant>> m_rows; // rows m_base .. m_base + size - 1
    int m_base = 0;
    bool m_done = true;
    QSqlError m_stepError; // a failed step, not yet reported
    int m_rowsAffected = -1;
    qint64 m_lastInsertId = 0;
    QSqlRecord m_record;
};

// Runs a pragma and returns the text of its one answer; false on an error, with
// the engine's result code in `rc`.
bool pragmaAnswer(sqlite3 *db, const char *sql, QString *answer, int *rc)
{
    sqlite3_stmt *stmt = nullptr;
    *rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (*rc == SQLITE_OK)
        *rc = sqlite3_step(stmt);
    if (*rc == SQLITE_ROW)
        *answer = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return *rc == SQLITE_ROW;
}

class SqlCipherDriverCreator final : public QSqlDriverCreatorBase
{
public:
    QSqlDriver *createObject() const override { return new SqlCipherDriver; }
};

} // namespace

void SqlCipherDriver::registerDriver()
{
    static bool registered = false;
    if (registered)
        return;
    QSqlDatabase::registerSqlDriver(QString(Name), new SqlCipherDriverCreator);
    registered = true;
}

QString SqlCipherDriver::walInUseMessage()
{
    return QStringLiteral("数据库文件正被旧版本的停车场程序以预写日志方式使用，无法改为回滚日志方式。"
                          "请先退出其他工作站上的停车场程序，再重新打开数据库。");
}

SqlCipherDriver::SqlCipherDriver(QObject *parent)
    : QSqlDriver(parent)
{
}

SqlCipherDriver::~SqlCipherDriver()
{
    close();
}

bool SqlCipherDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case BLOB:
    case Unicode:
    case SimpleLocking:
    case FinishQuery:
    case LowPrecisionNumbers:
        return true;
    // Qt turns ":name" placeholders into "?" and keeps the name→position map,
    // so a name used twice is bound twice.
    case NamedPlaceholders:
    case QuerySize:
    case BatchOperations:
    case EventNotifications:
    case MultipleResultSets:
    case CancelQuery:
        return false;
    }
    return false;
}

bool SqlCipherDriver::open(const QString &db, const QString &, const QString &password, const QString &, int,
                           const QString &connOpts)
{
    if (isOpen())
        close();
    const bool create = connOpts.split(QLatin1Char(';')).contains(QStringLiteral("CARPARK_CREATE"));
    auto fail = [this](const QString &message, const QString &engine) {
        setLastError(QSqlError(message, engine, QSqlError::ConnectionError));
        setOpenError(true);
        if (m_db) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
        return false;
    };

    const QFileInfo info(db);
    // An empty path (Path.INI's second line left blank) names no file at all.
    if (db.isEmpty())
        return fail(QStringLiteral("没有指定数据库文件。"), QStringLiteral("no file name given"));
    if (!create && !info.isFile())
        return fail(QStringLiteral("数据库文件不存在：%1").arg(db), QStringLiteral("no such file"));
    if (create && info.exists())
        return fail(QStringLiteral("数据库文件已经存在：%1").arg(db), QStringLiteral("file exists"));

    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(QFile::encodeName(db).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK)
        return fail(QStringLiteral("无法打开数据库文件：%1").arg(db), engineText(m_db));

    const QByteArray key = password.toUtf8();
    rc = sqlite3_key(m_db, key.constData(), int(key.size()));
    if (rc != SQLITE_OK)
        return fail(QStringLiteral("无法设置数据库密码"), engineText(m_db));
    // Another station writing: wait for its lock rather than fail at once.
    sqlite3_busy_handler(m_db, waitForOtherStation, nullptr);

    // The key is only checked when the first page is read; prove it now, and prove
    // that the engine is SQLCipher and not a plain SQLite that ignores the key.
    sqlite3_stmt *stmt = nullptr;
    rc = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    const QString probeError = engineText(m_db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW)
        return fail(QStringLiteral("无法打开数据库：数据库密码不对，或者文件不是停车场数据库。"), probeError);

    stmt = nullptr;
    QString cipherVersion;
    if (sqlite3_prepare_v2(m_db, "PRAGMA cipher_version", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        cipherVersion = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (cipherVersion.isEmpty())
        return fail(QStringLiteral("数据库引擎不是SQLCipher，无法加密数据库。"), {});

    // The rollback journal, whoever opens the file. The write-ahead log is a
    // property of the file, not of the connection, and it needs memory shared
    // between the processes, which stations on several machines reading the file
    // over a network share do not have. A file that an earlier version of the
    // program left in write-ahead-log mode is converted here.
    QString mode;
    if (!pragmaAnswer(m_db, "PRAGMA journal_mode", &mode, &rc))
        return fail(QStringLiteral("无法读取数据库的日志方式"), engineText(m_db));
    if (mode.compare(u"delete", Qt::CaseInsensitive) != 0) {
        // Leaving the write-ahead log needs the file to itself. Another station
        // that is opening it at this moment lets go soon; one that keeps it open
        // runs an earlier version and must be closed first.
        constexpr int RetryMilliseconds = 100;
        constexpr int Attempts = 30;
        for (int attempt = 1;; ++attempt) {
            if (pragmaAnswer(m_db, "PRAGMA journal_mode=DELETE", &mode, &rc))
                break;
            if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || attempt == Attempts) {
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    return fail(walInUseMessage(), engineText(m_db));
                return fail(QStringLiteral("无法把数据库改为回滚日志方式"), engineText(m_db));
            }
            sqlite3_sleep(RetryMilliseconds);
        }
        if (mode.compare(u"delete", Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("无法把数据库改为回滚日志方式：数据库仍处于“%1”方式").arg(mode),
                        QStringLiteral("journal_mode=%1").arg(mode));
    }

    setOpen(true);
    setOpenError(false);
    return true;
}

void SqlCipherDriver::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    if (isOpen()) {
        setOpen(false);
        setOpenError(false);
    }
}

QSqlResult *SqlCipherDriver::createResult() const
{
    return new SqlCipherResult(this);
}

bool SqlCipherDriver::runSimple(const char *sql, const QString &what)
{
    if (!m_db)
        return false;
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        setLastError(QSqlError(what, QString::fromUtf8(error ? error : sqlite3_errstr(rc)),
                               QSqlError::TransactionError, QString::number(rc)));
        sqlite3_free(error);
        return false;
    }
    return true;
}

bool SqlCipherDriver::beginTransaction()
{
    // IMMEDIATE takes the write lock at once: two stations that both read first and
    // then write would otherwise deadlock, and the busy timeout could not help.
    return runSimple("BEGIN IMMEDIATE", QStringLiteral("无法开始事务"));
}

bool SqlCipherDriver::commitTransaction()
{
    return runSimple("COMMIT", QStringLiteral("无法提交事务"));
}

bool SqlCipherDriver::rollbackTransaction()
{
    return runSimple("ROLLBACK", QStringLiteral("无法回滚事务"));
}

QStringList SqlCipherDriver::tables(QSql::TableType type) const
{
    QStringList names;
    if (!isOpen())
        return names;
    QString sql;
    if (type & QSql::Tables)
        sql = QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
    if (type & QSql::Views) {
        if (!sql.isEmpty())
            sql += QStringLiteral(" UNION ALL ");
        sql += QStringLiteral("SELECT name FROM sqlite_master WHERE type='view'");
    }
    if (type & QSql::SystemTables) {
        if (!sql.isEmpty())
            sql += QStringLiteral(" UNION ALL ");
        sql += QStringLiteral("SELECT 'sqlite_master'");
    }
    if (sql.isEmpty())
        return names;
    QSqlQuery query(createResult());
    query.setForwardOnly(true);
    if (query.exec(sql)) {
        while (query.next())
            names.append(query.value(0).toString());
    }
    return names;
}

QSqlRecord SqlCipherDriver::record(const QString &tableName) const
{
    QSqlRecord result;
    if (!isOpen())
        return result;
    QSqlQuery query(createResult());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(escapeIdentifier(tableName, TableName))))
        return result;
    while (query.next()) {
        QSqlField field(query.value(1).toString(),
                        typeFromDeclaration(query.value(2).toString().toUtf8().constData()), tableName);
        field.setRequired(query.value(3).toInt() != 0);
        field.setAutoValue(query.value(5).toInt() != 0
                           && query.value(2).toString().compare(u"INTEGER", Qt::CaseInsensitive) == 0);
        result.append(field);
    }
    return result;
}

QSqlIndex SqlCipherDriver::primaryIndex(const QString &tableName) const
{
    QSqlIndex index(tableName);
    const QSqlRecord fields = record(tableName);
    QSqlQuery query(createResult());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(escapeIdentifier(tableName, TableName))))
        return index;
    while (query.next()) {
        if (query.value(5).toInt() > 0)
            index.append(fields.field(query.value(1).toString()));
    }
    return index;
}

QString SqlCipherDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    if (identifier.size() > 1 && identifier.startsWith(QLatin1Char('"'))
        && identifier.endsWith(QLatin1Char('"')))
        return identifier;
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QVariant SqlCipherDriver::handle() const
{
    return {};
}
