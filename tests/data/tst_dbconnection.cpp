// Opening the encrypted file, sharing it between connections, and the helper's
// transactions and errors.

#include "data/Db.h"
#include "data/DbError.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <thread>

namespace {

bool hasChinese(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

int countRows(Db &db, const QString &where = QString())
{
    return db.scalar(QStringLiteral("select count(*) from 日志表") + where).toInt();
}

// What another station sees: only committed rows.
int committedRows(const TestDatabase &t)
{
    auto other = Db::open(t.path(), TestDatabase::password());
    return countRows(*other);
}

void log(Db &db, const QString &text)
{
    db.execute(QStringLiteral("insert into 日志表(操作) values(:str1)"), {{QStringLiteral(":str1"), text}});
}

enum class BadFile
{
    WrongPassword,
    TextFile,
    ShortTextFile,
    UnencryptedDatabase
};

} // namespace

Q_DECLARE_METATYPE(BadFile)

class TestDbConnection : public QObject
{
    Q_OBJECT

private slots:
    void missingFileIsRefused();
    void unusableFileIsRefused_data();
    void unusableFileIsRefused();
    void createRefusesExistingFile();
    void engineIsSqlCipher();
    void fileHoldsNoPlainText();
    void secondConnectionWaitsForWriter();
    void unboundParameterIsRefused_data();
    void unboundParameterIsRefused();
    void errorsCarryEngineText_data();
    void errorsCarryEngineText();
    void transactionScope_data();
    void transactionScope();
    void nestedTransactions_data();
    void nestedTransactions();
    void innerScopeLeftWithoutCommitIsNotKept();
};

void TestDbConnection::missingFileIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ProjData.fdm"));
    const int connections = QSqlDatabase::connectionNames().size();
    try {
        Db::openFile(path, TestDatabase::password());
        QFAIL("a missing database file was opened");
    } catch (const DbError &e) {
        QVERIFY2(hasChinese(e.message()), qPrintable(e.message()));
    }
    QVERIFY(!QFile::exists(path)); // the engine would have created an empty one
    QCOMPARE(QSqlDatabase::connectionNames().size(), connections);
}

void TestDbConnection::unusableFileIsRefused_data()
{
    QTest::addColumn<BadFile>("kind");

    QTest::newRow("wrong password") << BadFile::WrongPassword;
    QTest::newRow("a text file") << BadFile::TextFile;
    QTest::newRow("a text file shorter than a page") << BadFile::ShortTextFile;
    QTest::newRow("an unencrypted database") << BadFile::UnencryptedDatabase;
}

void TestDbConnection::unusableFileIsRefused()
{
    QFETCH(BadFile, kind);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ProjData.fdm"));
    switch (kind) {
    case BadFile::WrongPassword: {
        auto db = Db::createFile(path, QStringLiteral("another-password"));
        db->execute(QStringLiteral("create table 日志表(操作 TEXT)"));
        break;
    }
    case BadFile::TextFile:
        writeFile(path, QByteArray("[数据库路径]\r\nProjData.fdm\r\n").repeated(200));
        break;
    case BadFile::ShortTextFile:
        writeFile(path, QByteArray("not a database"));
        break;
    case BadFile::UnencryptedDatabase: {
        // Written straight through the engine without a key: a plain SQLite file.
        sqlite3 *plain = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &plain,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                 SQLITE_OK);
        const int rc = sqlite3_exec(plain, "create table t(a TEXT); insert into t values('x')", nullptr,
                                    nullptr, nullptr);
        sqlite3_close(plain);
        QCOMPARE(rc, SQLITE_OK);
        QVERIFY(fileBytes(path).startsWith("SQLite format 3"));
        break;
    }
    }
    if (QTest::currentTestFailed())
        return;
    if (kind == BadFile::WrongPassword)
        QVERIFY(QFile::exists(path));

    const QByteArray before = fileBytes(path);
    const int connections = QSqlDatabase::connectionNames().size();
    try {
        auto db = Db::openFile(path, TestDatabase::password());
        QFAIL("an unusable file was opened");
    } catch (const DbError &e) {
        QVERIFY2(hasChinese(e.message()), qPrintable(e.message()));
        QVERIFY(!e.databaseText().isEmpty());
        QVERIFY2(e.displayText().contains(e.databaseText()), qPrintable(e.displayText()));
    }
    QCOMPARE(QSqlDatabase::connectionNames().size(), connections);
    QCOMPARE(fileBytes(path), before); // looking must not change the file
}

void TestDbConnection::createRefusesExistingFile()
{
    TestDatabase t;
    log(t.db(), QStringLiteral("保留"));
    t.close();
    const QByteArray before = fileBytes(t.path());

    QVERIFY_THROWS_EXCEPTION(DbError, Db::createFile(t.path(), TestDatabase::password()));
    QCOMPARE(fileBytes(t.path()), before);
    t.reopen();
    QCOMPARE(countRows(t.db()), 1);
}

void TestDbConnection::engineIsSqlCipher()
{
    TestDatabase t;
    const QString version = t.db().scalar(QStringLiteral("PRAGMA cipher_version")).toString();
    QVERIFY(!version.isEmpty());
}

void TestDbConnection::fileHoldsNoPlainText()
{
    const QString marker = QStringLiteral("明文检查京Z98765-PLAINTEXT-MARKER");
    TestDatabase t;
    log(t.db(), marker);
    t.close();

    const QByteArray bytes = fileBytes(t.path());
    QVERIFY(bytes.size() >= 1024);
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains(marker.toUtf8()));
    QVERIFY(!bytes.contains(QByteArray("PLAINTEXT-MARKER")));
    QVERIFY(!bytes.contains(QStringLiteral("日志表").toUtf8()));

    t.reopen(); // and the text is really in there
    QCOMPARE(t.db().scalar(QStringLiteral("select 操作 from 日志表")).toString(), marker);
}

void TestDbConnection::secondConnectionWaitsForWriter()
{
    // Another station holds a write transaction for 300 ms; our write waits for it
    // instead of failing with "database is locked".
    TestDatabase t;
    const QString path = t.path();
    QSemaphore holding;
    QString writerError;
    std::thread writer([&] {
        try {
            auto station = Db::openFile(path, TestDatabase::password());
            Transaction transaction = station->transaction();
            log(*station, QStringLiteral("第一站"));
            holding.release();
            QThread::msleep(300);
            transaction.commit();
        } catch (const DbError &e) {
            writerError = e.displayText();
            holding.release();
        }
    });
    auto joinWriter = qScopeGuard([&writer] { writer.join(); });

    QVERIFY(holding.tryAcquire(1, 10000));
    QElapsedTimer waited;
    waited.start();
    QString ourError;
    try {
        log(t.db(), QStringLiteral("第二站"));
    } catch (const DbError &e) {
        ourError = e.displayText();
    }
    const qint64 elapsed = waited.elapsed();
    joinWriter.dismiss();
    writer.join();

    QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
    QVERIFY2(ourError.isEmpty(), qPrintable(ourError));
    QVERIFY2(elapsed >= 100, qPrintable(QString::number(elapsed)));
    QCOMPARE(countRows(t.db()), 2);
}

void TestDbConnection::unboundParameterIsRefused_data()
{
    QTest::addColumn<SqlParams>("params");

    QTest::newRow("a parameter left out") << SqlParams {{QStringLiteral(":str1"), QStringLiteral("张三")}};
    QTest::newRow("a misspelled name") << SqlParams {{QStringLiteral(":str1"), QStringLiteral("张三")},
                                                     {QStringLiteral(":str3"), QStringLiteral("进入")}};
}

void TestDbConnection::unboundParameterIsRefused()
{
    // A value the caller forgot must not be written as NULL behind its back.
    QFETCH(SqlParams, params);

    TestDatabase t;
    QVERIFY_THROWS_EXCEPTION(
        DbError,
        t.db().execute(QStringLiteral("insert into 日志表(操作员, 操作) values(:str1, :str2)"), params));
    QCOMPARE(countRows(t.db()), 0);
}

void TestDbConnection::errorsCarryEngineText_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("engineText");

    QTest::newRow("found while preparing")
        << QStringLiteral("select * from 没有的表") << QStringLiteral("no such table: 没有的表");
    QTest::newRow("found while executing") << QStringLiteral("insert into 数据表(时价) values('abc')")
                                           << QStringLiteral("CHECK constraint failed");
}

void TestDbConnection::errorsCarryEngineText()
{
    QFETCH(QString, sql);
    QFETCH(QString, engineText);

    TestDatabase t;
    try {
        t.db().execute(sql);
        QFAIL("the statement ran");
    } catch (const DbError &e) {
        QVERIFY2(e.databaseText().contains(engineText), qPrintable(e.databaseText()));
        QVERIFY2(e.displayText().contains(engineText), qPrintable(e.displayText()));
        QCOMPARE(e.statement(), sql);
    }
}

void TestDbConnection::transactionScope_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("kept");

    QTest::newRow("committed") << QStringLiteral("commit") << 2;
    QTest::newRow("left without commit") << QStringLiteral("leave") << 0;
    QTest::newRow("left by an exception") << QStringLiteral("throw") << 0;
}

void TestDbConnection::transactionScope()
{
    QFETCH(QString, ending);
    QFETCH(int, kept);

    TestDatabase t;
    bool thrown = false;
    try {
        Transaction transaction = t.db().transaction();
        log(t.db(), QStringLiteral("一"));
        log(t.db(), QStringLiteral("二"));
        if (ending == u"commit")
            transaction.commit();
        else if (ending == u"throw")
            throw DbError(QStringLiteral("中途失败"));
    } catch (const DbError &) {
        thrown = true;
    }
    QCOMPARE(thrown, ending == u"throw");
    QCOMPARE(committedRows(t), kept);
    QCOMPARE(countRows(t.db()), kept);

    // The connection is out of the transaction: the next one starts and commits.
    Transaction next = t.db().transaction();
    log(t.db(), QStringLiteral("三"));
    next.commit();
    QCOMPARE(committedRows(t), kept + 1);
}

void TestDbConnection::nestedTransactions_data()
{
    QTest::addColumn<bool>("innerCommits");
    QTest::addColumn<bool>("innerThrows");
    QTest::addColumn<bool>("outerCommits");
    QTest::addColumn<int>("kept");

    QTest::newRow("inner and outer committed") << true << false << true << 2;
    QTest::newRow("inner committed, outer left without commit") << true << false << false << 0;
    QTest::newRow("exception leaves both scopes") << false << true << true << 0;
}

void TestDbConnection::nestedTransactions()
{
    QFETCH(bool, innerCommits);
    QFETCH(bool, innerThrows);
    QFETCH(bool, outerCommits);
    QFETCH(int, kept);

    TestDatabase t;
    try {
        Transaction outer = t.db().transaction();
        log(t.db(), QStringLiteral("外"));
        {
            Transaction inner = t.db().transaction();
            log(t.db(), QStringLiteral("内"));
            if (innerThrows)
                throw DbError(QStringLiteral("中途失败"));
            if (innerCommits)
                inner.commit();
        }
        // The inner commit joined the outer transaction: nothing is final yet.
        QCOMPARE(committedRows(t), 0);
        if (outerCommits)
            outer.commit();
    } catch (const DbError &) {
        QVERIFY(innerThrows);
    }
    QCOMPARE(committedRows(t), kept);
}

void TestDbConnection::innerScopeLeftWithoutCommitIsNotKept()
{
    // The inner part of an operation gave up (its scope ended without commit);
    // what it wrote must not become final with the outer commit.
    TestDatabase t;
    try {
        Transaction outer = t.db().transaction();
        log(t.db(), QStringLiteral("外"));
        {
            Transaction inner = t.db().transaction();
            log(t.db(), QStringLiteral("内"));
        }
        outer.commit();
    } catch (const DbError &) {
        // Refusing the outer commit is as good as undoing the inner part.
    }
    auto other = Db::open(t.path(), TestDatabase::password());
    QCOMPARE(countRows(*other, QStringLiteral(" where 操作 = '内'")), 0);
}

QTEST_GUILESS_MAIN(TestDbConnection)
#include "tst_dbconnection.moc"
