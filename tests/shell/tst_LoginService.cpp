/*
 * Tests the login's service directly, without windows. It covers reading Path.INI, opening the
 * database, listing accounts and checking an account name and password against the account table.
 * LoginFixture writes Path.INI in a test database's folder. prepare() closes the test connection
 * and runs readPathIni, openDatabase, lotName and accounts in turn before login() is called. The
 * effects of login() are checked through fresh connections and the Path.INI file. The last test
 * runs a local SNTP-style server and a recording clock setter to see when the station's clock is
 * set.
 */
#include "FakeSntpServer.h"
#include "RecordingClockSetter.h"
#include "ShellFixture.h"

#include "data/DateTimeText.h"
#include "data/PathIni.h"
#include "data/TextCodec.h"
#include "shell/ClockSync.h"
#include "shell/LoginService.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Operator = QStringLiteral("操作员");

// A program folder whose Path.INI names its database, and the login's service on it.
struct LoginFixture
{
    TestDatabase database {TestDatabase::WithInitialRows};
    FakeClock clock;
    RecordingClockSetter setter;
    ClockSync clockSync {setter, 1, 100};
    std::unique_ptr<LoginService> service;

    LoginFixture() { PathIni::write(database.dir(), writtenPath()); }

    QString writtenPath() const
    {
        // On a server run Path.INI holds the database's full target. On a file run it holds the
        // relative default name, which the service resolves in the program folder.
        return TestDatabase::onServer() ? database.path() : QStringLiteral("ProjData.fdm");
    }

    void prepare()
    {
        // The test's own connection is closed first so the service opens the database itself.
        database.close();
        service = std::make_unique<LoginService>(database.dir(), clock, clockSync);
        QCOMPARE(service->readPathIni(), writtenPath());
        service->openDatabase(TestDatabase::password());
        service->lotName();
        service->accounts();
    }

    Db &db() { return database.db(); }

    QString pathIniLine() const
    {
        QFile file(QDir(database.dir()).filePath(PathIni::fileName()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return TextCodec::splitLines(TextCodec::fromGb18030(file.readAll())).value(1);
    }

    QString loginTime(const QString &account)
    {
        // A separate connection for each check, so the value seen is what the service wrote.
        std::unique_ptr<Db> check = Db::open(database.path(), TestDatabase::password());
        return textOf(check->scalar(QStringLiteral("select 时间 from 登陆表 where 帐号=:a"),
                                    {{QStringLiteral(":a"), account}}));
    }

    QString storedPassword(const QString &account)
    {
        std::unique_ptr<Db> check = Db::open(database.path(), TestDatabase::password());
        return ShellFixture::storedPassword(*check, account);
    }
};

} // namespace

class tst_LoginService : public QObject
{
    Q_OBJECT

private slots:
    void accountAndPassword_data();
    void accountAndPassword();
    void plainTextPasswordIsRehashed();
    void firstOfTwoRowsWithOneNameDecides();
    void accountsNewestLoginFirst();
    void emptyAccountTable();
    void pathBoxTextIsSavedAndUsed_data();
    void pathBoxTextIsSavedAndUsed();
    void missingPathIni();
    void clockTakenFromPathIniHostBeforeTheAccountCheck_data();
    void clockTakenFromPathIniHostBeforeTheAccountCheck();
};

void tst_LoginService::accountAndPassword_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");

    // The same hash value is used by every hashed row.
    const QVariant hashed = ShellFixture::hashed(QStringLiteral("Secret"));
    const QString clerk = QStringLiteral("clerk");
    QTest::newRow("hashed, exact") << hashed << clerk << "Secret" << true;
    QTest::newRow("hashed, password in other case") << hashed << clerk << "secret" << false;
    QTest::newRow("hashed, account in other case") << hashed << "Clerk"
                                                   << "Secret" << false;
    QTest::newRow("hashed, empty password typed") << hashed << clerk << "" << false;
    QTest::newRow("plain text of an old file, exact")
        << QVariant(QStringLiteral("Secret")) << clerk << "Secret" << true;
    QTest::newRow("plain text, other case")
        << QVariant(QStringLiteral("Secret")) << clerk << "SECRET" << false;
    // A NULL or empty stored password accepts only an empty typed password.
    QTest::newRow("NULL password, nothing typed") << QVariant() << clerk << "" << true;
    QTest::newRow("NULL password, something typed") << QVariant() << clerk << "731" << false;
    QTest::newRow("empty password, nothing typed")
        << QVariant(QString::fromLatin1("")) << clerk << "" << true;
    QTest::newRow("empty account box") << hashed << ""
                                       << "Secret" << false;
    QTest::newRow("unknown account") << hashed << "nobody"
                                     << "Secret" << false;
    // A name with quotes matches no account; the text is compared as a name, not run as SQL.
    QTest::newRow("quote in the account name is data") << hashed << "clerk' or '1'='1"
                                                       << "Secret" << false;
}

void tst_LoginService::accountAndPassword()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(bool, accepted);

    LoginFixture f;
    ShellFixture::addAccount(f.db(), QStringLiteral("clerk"), stored, Operator);
    f.prepare();
    // The clock is set after prepare(); on success, the written login time must be this time.
    f.clock.set(QDateTime(QDate(2024, 5, 3), QTime(14, 7, 9)));

    const std::optional<Session> session = f.service->login(account, password, f.writtenPath());
    QCOMPARE(session.has_value(), accepted);
    if (!accepted) {
        // Nothing is written on a refusal.
        QCOMPARE(f.loginTime(QStringLiteral("clerk")), QString());
        QCOMPARE(f.storedPassword(QStringLiteral("clerk")), stored.toString());
        return;
    }
    QCOMPARE(session->currentOperator, account);
    // The session keeps the password as typed, not as stored.
    QCOMPARE(session->currentPassword, password);
    QCOMPARE(session->currentPermission, Operator);
    QCOMPARE(session->settings.lotName, QStringLiteral("澜岫停车场"));
    QCOMPARE(f.loginTime(QStringLiteral("clerk")), QStringLiteral("2024-05-03 14:07:09"));
}

void tst_LoginService::plainTextPasswordIsRehashed()
{
    LoginFixture f;
    // The quote in the stored plain text must survive the rehash.
    ShellFixture::addAccount(f.db(), QStringLiteral("clerk"), QStringLiteral("old'secret"), Operator);
    f.prepare();

    QVERIFY(f.service->login(QStringLiteral("clerk"), QStringLiteral("old'secret"), f.writtenPath()));
    const QString stored = f.storedPassword(QStringLiteral("clerk"));
    QVERIFY(PasswordHash::isHashed(stored));
    QVERIFY(PasswordHash::verify(QStringLiteral("old'secret"), stored));

    // The same password goes on working; the stored hash itself is no password.
    QVERIFY(f.service->login(QStringLiteral("clerk"), QStringLiteral("old'secret"), f.writtenPath()));
    // Typing the stored hash as the password is refused.
    QVERIFY(!f.service->login(QStringLiteral("clerk"), stored, f.writtenPath()));
}

void tst_LoginService::firstOfTwoRowsWithOneNameDecides()
{
    LoginFixture f;
    ShellFixture::addAccount(f.db(), QStringLiteral("clerk"), ShellFixture::hashed(QStringLiteral("first")),
                             Operator);
    ShellFixture::addAccount(f.db(), QStringLiteral("clerk"), ShellFixture::hashed(QStringLiteral("second")),
                             Session::administratorPermission());
    f.prepare();

    // Only the first row with the name is checked: the second row's password is refused, and the
    // permission comes from the first row.
    QVERIFY(!f.service->login(QStringLiteral("clerk"), QStringLiteral("second"), f.writtenPath()));
    const std::optional<Session> session
        = f.service->login(QStringLiteral("clerk"), QStringLiteral("first"), f.writtenPath());
    QVERIFY(session);
    QCOMPARE(session->currentPermission, Operator);
}

void tst_LoginService::accountsNewestLoginFirst()
{
    LoginFixture f;
    ShellFixture::addAccount(f.db(), QStringLiteral("never"), QVariant(), Operator);
    ShellFixture::addAccount(f.db(), QStringLiteral("older"), QVariant(), Operator,
                             QStringLiteral("2024-04-30 18:00:00"));
    ShellFixture::addAccount(f.db(), QStringLiteral("newer"), QVariant(), Operator,
                             QStringLiteral("2024-05-02 09:30:00"));
    f.prepare();

    LoginService::Accounts accounts = f.service->accounts();
    // admin (from the initial rows) and "never" have not logged in: last, in the order they were made.
    QCOMPARE(accounts.names,
             QStringList({QStringLiteral("newer"), QStringLiteral("older"), QStringLiteral("admin"),
                          QStringLiteral("never")}));
    // lastLoginTime is the newest time among all accounts, here newer's 05-02 09:30.
    QCOMPARE(accounts.lastLoginTime, QStringLiteral("2024-05-02 09:30:00"));

    // The welcome line's time is the previous login of the most recent account,
    // whoever logs in now.
    const std::optional<Session> session
        = f.service->login(QStringLiteral("never"), QString(), f.writtenPath());
    QVERIFY(session);
    QCOMPARE(session->lastLoginTime, QStringLiteral("2024-05-02 09:30:00"));

    accounts = f.service->accounts();
    QCOMPARE(accounts.names.first(), QStringLiteral("never"));
    // After the login, "never" moves to the front and the newest time becomes the fixture clock's
    // now.
    QCOMPARE(accounts.lastLoginTime, DateTimeText::fromDateTime(f.clock.now()));
}

void tst_LoginService::emptyAccountTable()
{
    LoginFixture f;
    f.db().execute(QStringLiteral("delete from 登陆表"));
    f.prepare();

    const LoginService::Accounts accounts = f.service->accounts();
    QVERIFY(accounts.names.isEmpty());
    QCOMPARE(accounts.lastLoginTime, QString());
    // With no rows every login is refused, even with nothing typed or with the initial admin pair.
    QVERIFY(!f.service->login(QString(), QString(), f.writtenPath()));
    QVERIFY(!f.service->login(QStringLiteral("admin"), QStringLiteral("admin"), f.writtenPath()));
}

void tst_LoginService::pathBoxTextIsSavedAndUsed_data()
{
    QTest::addColumn<QString>("pathBox");
    QTest::addColumn<bool>("inProgramFolder");

    // Only the default file name, with its extension in any case, is joined to the program folder;
    // any other spelling is used as written.
    QTest::newRow("default name") << "ProjData.fdm" << true;
    QTest::newRow("default name, upper-case extension") << "ProjData.FDM" << true;
    QTest::newRow("other spelling stays relative") << "projdata.fdm" << false;
    QTest::newRow("typed path of no file") << "D:\\账套\\二号.fdm" << false;
}

void tst_LoginService::pathBoxTextIsSavedAndUsed()
{
    QFETCH(QString, pathBox);
    QFETCH(bool, inProgramFolder);

    LoginFixture f;
    f.prepare();
    const std::optional<Session> session
        = f.service->login(QStringLiteral("admin"), QStringLiteral("admin"), pathBox);
    QVERIFY(session);
    // The path box text is saved to Path.INI and kept in the session exactly as typed, even when
    // no file lies at that path.
    QCOMPARE(f.pathIniLine(), pathBox);
    QCOMPARE(session->databasePathAsWritten, pathBox);
    QCOMPARE(session->databasePath, inProgramFolder ? QDir(f.database.dir()).filePath(pathBox) : pathBox);
}

void tst_LoginService::missingPathIni()
{
    LoginFixture f;
    QFile::remove(QDir(f.database.dir()).filePath(PathIni::fileName()));
    LoginService service(f.database.dir(), f.clock, f.clockSync);
    try {
        service.readPathIni();
        // readPathIni reports the missing file by throwing DbError carrying PathIni::readError().
        QFAIL("a missing Path.INI was read");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), PathIni::readError());
    }
}

void tst_LoginService::clockTakenFromPathIniHostBeforeTheAccountCheck_data()
{
    QTest::addColumn<QString>("pathIni"); // line 2 as written
    QTest::addColumn<QString>("pathBox");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("asked");

    const QString host = QStringLiteral("127.0.0.1");
    const QString file = QStringLiteral("ProjData.fdm");
    QTest::newRow("Path.INI names the host") << host << file << "admin" << true;
    QTest::newRow("wrong password: the clock is set all the same") << host << file << "wrong" << true;
    QTest::newRow("only the path box names the host") << file << host << "admin" << false;
}

// The station's clock is taken at the login from the host that Path.INI's
// second line names, before the account is checked: the login time written
// afterwards is already the host's time.
void tst_LoginService::clockTakenFromPathIniHostBeforeTheAccountCheck()
{
    QFETCH(QString, pathIni);
    QFETCH(QString, pathBox);
    QFETCH(QString, password);
    QFETCH(bool, asked);

    // The database in a file named like the host, found from the working folder:
    // the rule is about a file's path, so this is a file on either engine's run.
    QTemporaryDir folder;
    // The file is named like the host and copied to ProjData.fdm, so either name resolves to a
    // database in the working folder.
    const QDir dir(folder.path());
    const QString filePassword = QStringLiteral("test-password");
    InitialData::populate(*Db::createFile(dir.filePath(QStringLiteral("127.0.0.1")), filePassword),
                          InitialContent {});
    QVERIFY(
        QFile::copy(dir.filePath(QStringLiteral("127.0.0.1")), dir.filePath(QStringLiteral("ProjData.fdm"))));
    const QString previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // Restores the working folder even when a check returns early.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previousFolder); });
    PathIni::write(dir.path(), pathIni);

    // A clock setter that moves the program's clock, as setting the station's clock does.
    struct MovingSetter final : ClockSetter
    {
        FakeClock &clock;
        QList<QDateTime> times;
        explicit MovingSetter(FakeClock &moved)
            : clock(moved)
        {
        }
        bool setLocalTime(const QDateTime &localTime) override
        {
            times.append(localTime);
            clock.set(localTime);
            // Always reports success, after moving the clock the service reads.
            return true;
        }
    };
    FakeClock clock;
    MovingSetter setter(clock);
    const QDateTime served(QDate(2024, 6, 1), QTime(1, 2, 3), Qt::UTC);
    FakeSntpServer server(FakeSntpServer::Reply::Time, served);
    // ClockSync is pointed at the local server's port.
    ClockSync clockSync(setter, server.port(), 2000);
    LoginService service(dir.path(), clock, clockSync);
    QCOMPARE(service.readPathIni(), pathIni);
    service.openDatabase(filePassword);
    service.accounts();
    // Reading Path.INI, opening the database and listing accounts set no clock; only login() does.
    QVERIFY(setter.times.isEmpty());

    const std::optional<Session> session = service.login(QStringLiteral("admin"), password, pathBox);
    QCOMPARE(session.has_value(), password == u"admin");
    // There is one request when Path.INI names the host, even with a wrong password, and none when
    // only the path box names it.
    QCOMPARE(server.requests(), asked ? 1 : 0);
    QCOMPARE(setter.times.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(setter.times.first().toMSecsSinceEpoch(), served.toMSecsSinceEpoch());
    if (session) {
        std::unique_ptr<Db> check = service.takeDatabase();
        const QString written = textOf(check->scalar(QStringLiteral("select 时间 from 登陆表 where 帐号=:a"),
                                                     {{QStringLiteral(":a"), QStringLiteral("admin")}}));
        // The login time is the served instant in local time when the clock was set. Otherwise it
        // is a fresh FakeClock's default now, which the unmoved clock still shows.
        QCOMPARE(written, DateTimeText::fromDateTime(asked ? served.toLocalTime() : FakeClock().now()));
    }
}

QTEST_GUILESS_MAIN(tst_LoginService)
#include "tst_LoginService.moc"
