#include "support/TestDatabase.h"

#include "data/Schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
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
    url.setPath(QLatin1Char('/') + name);
    return url.toString();
}

std::unique_ptr<Db> adminConnection()
{
    return Db::openServer(serverUri(), TestDatabase::password());
}

QString uniqueDatabaseName()
{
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
    if (!onServer())
        return m_dir.filePath(name);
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
