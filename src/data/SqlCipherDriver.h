#pragma once

#include <QSqlDriver>
#include <QSqlResult>

struct sqlite3;

// Our Qt SQL driver over SQLCipher, registered as "CARPARK_SQLCIPHER". Qt's own
// SQLite plugin links plain SQLite, whose symbols clash with SQLCipher's, so it is
// never loaded. Results are read lazily: rows are stepped only as far as the
// caller moves, and kept for backward moves unless the query is forward-only. A
// forward-only result reads one row ahead and finishes its statement as soon as
// the caller stands on the last row. A step that fails part-way sets the result's
// lastError, so QSqlQuery::next() returns false with a valid error.
//
// Every file is kept in the rollback journal (journal_mode DELETE); opening
// converts a file left in write-ahead-log mode and fails when that is impossible.
class SqlCipherDriver final : public QSqlDriver
{
    Q_OBJECT
public:
    static constexpr QLatin1StringView Name {"CARPARK_SQLCIPHER"};
    static void registerDriver(); // idempotent
    // Opening failed because another program keeps the file in write-ahead-log mode.
    static QString walInUseMessage();

    explicit SqlCipherDriver(QObject *parent = nullptr);
    ~SqlCipherDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    // `password` keys the file; connect option "CARPARK_CREATE" allows a new file.
    bool open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
              const QString &connOpts) override;
    void close() override;
    QSqlResult *createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString &tableName) const override;
    QSqlIndex primaryIndex(const QString &tableName) const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;
    QVariant handle() const override;

    sqlite3 *connection() const { return m_db; }

private:
    bool runSimple(const char *sql, const QString &what);
    sqlite3 *m_db = nullptr;
};
