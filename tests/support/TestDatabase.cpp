/*
 * Sets up and tears down the per-test database that TestDatabase.h declares, choosing the engine
 * from environment variables read again on every call. On the server, each new database gets a
 * name unique within the process, is created over a separate admin connection, and is recorded so
 * the destructor can drop it. On the file engine, everything lives in the temporary folder and
 * goes with it. The constructor opens the target, then adds the schema or the initial rows, and
 * reopen, close and damageTheMiddle release or replace the one held connection.
 */
#include "support/TestDatabase.h"

#include "data/Schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QUrl>

namespace {

QString serverUri()
{
    const QString uri = qEnvironmentVariable("CARPARK_TEST_PG_URI");
    if (uri.isEmpty()) {
        throw DbError(QStringLiteral("CARPARK_TEST_PG_URI is not set: run the tests through ./test.sh, which "
                                     "starts the test server"));
    }
    return uri;
}

// The server database named `name` on the test server.
QString uriOf(const QString &name)
{
    QUrl url(serverUri());
    // Only the path is replaced; scheme, user, host and port stay. For example, a server URI
    // ending in "/x" with name "carpark_t4312_0" becomes the same URI ending in
    // "/carpark_t4312_0".
    url.setPath(QLatin1Char('/') + name);
    return url.toString();
}

std::unique_ptr<Db> adminConnection()
{
    return Db::openServer(serverUri(), qEnvironmentVariable("CARPARK_TEST_PG_PASSWORD"));
}

QString uniqueDatabaseName()
{
    // The static counter is shared by every TestDatabase in the process, and the pid keeps test
    // programs running at the same time apart: pid 4312 gives carpark_t4312_0, then
    // carpark_t4312_1.
    static QAtomicInt counter;
    return QStringLiteral("carpark_t%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

bool TestDatabase::onServer()
{
    return qEnvironmentVariable("CARPARK_TEST_ENGINE") == u"postgresql";
}

QString TestDatabase::password()
{
    return onServer() ? qEnvironmentVariable("CARPARK_TEST_PG_PASSWORD") : QStringLiteral("test-password");
}

QString TestDatabase::newTarget(const QString &name)
{
    return onServer() ? newServerTarget() : m_dir.filePath(name);
}

QString TestDatabase::newServerTarget()
{
    const QString database = uniqueDatabaseName();
    adminConnection()->execute(QStringLiteral("CREATE DATABASE %1").arg(database));
    m_serverDatabases.append(database);
    return uriOf(database);
}

TestDatabase::TestDatabase(Content content)
{
    if (onServer()) {
        m_path = newTarget({});
        m_db = Db::openServer(m_path, password());
    } else {
        m_path = m_dir.filePath(QStringLiteral("ProjData.fdm"));
        m_db = Db::createFile(m_path, password());
    }
    if (content == SchemaOnly)
        Schema::create(*m_db);
    else if (content == WithInitialRows)
        InitialData::populate(*m_db, InitialContent {});
}

TestDatabase::~TestDatabase()
{
    // The test's own connection closes before the drop so the drop does not have to wait for it. A
    // DbError is only warned about, and it skips the databases left in the loop.
    m_db.reset();
    if (m_serverDatabases.isEmpty())
        return;
    try {
        auto admin = adminConnection();
        for (const QString &database : std::as_const(m_serverDatabases))
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    } catch (const DbError &error) {
        qWarning("could not drop a test database: %s", qPrintable(error.displayText()));
    }
}

void TestDatabase::reopen()
{
    m_db.reset();
    m_db = Db::open(m_path, password());
}

void TestDatabase::fill(const QString &table, const QString &columns, const QString &values, int rows)
{
    // Here is a worked example with rows 3, columns "a, b" and values "'A' || x, 5". The CTE
    // yields x = 1, 2, 3 and inserts ('A1',5), ('A2',5), ('A3',5). Because the anchor always
    // yields 1, rows 0 still inserts one row.
    m_db->execute(
        QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < %1) "
                       "insert into %2(%3) select %4 from c")
            .arg(rows)
            .arg(Dialect::quoted(table), columns, values));
}

void TestDatabase::damageTheMiddle()
{
    if (onServer()) {
        const qint64 backend = m_db->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        adminConnection()->scalar(QStringLiteral("SELECT pg_terminate_backend(:pid)"),
                                  {{QStringLiteral(":pid"), backend}});
        return;
    }
    m_db.reset();
    // 4096 bytes on a 4096 boundary hold at least one whole page of any size the
    // engine uses here.
    constexpr qint64 Block = 4096;
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.size() > 16 * Block);
    // The middle offset is rounded down to a block boundary. A 1,000,000-byte file gives 500000 /
    // 4096 = 122, so 122 × 4096 = 499712.
    QVERIFY(file.seek(file.size() / 2 / Block * Block));
    QCOMPARE(file.write(QByteArray(Block, '\x5a')), Block);
    file.close();
    m_db = Db::openFile(m_path, password());
}
