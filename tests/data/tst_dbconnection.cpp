// Opening the encrypted file, sharing it between connections, and the helper's
// transactions and errors.

#include "data/Db.h"
#include "data/DbError.h"
#include "data/SqlCipherDriver.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// True when any UTF-16 unit lies in U+4E00–U+9FFF, the CJK Unified Ideographs block. The tests use
// it to check that the message meant for the user is in Chinese, so an all-ASCII message fails.
// Characters outside the Basic Multilingual Plane arrive as surrogate pairs and never count.
bool hasChinese(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty file compare equal here.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// QVERIFY and QCOMPARE in a void helper only return from this helper on failure. Callers must test
// QTest::currentTestFailed() afterwards, as unusableFileIsRefused does, before going on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// `where` is appended to the statement as it is, so it must begin with a space. For example, "
// where 操作 = '内'" gives "select count(*) from 日志表 where 操作 = '内'".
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
    // The text is bound by name rather than spliced into the statement, so quotes in it are stored
    // as data.
    db.execute(QStringLiteral("insert into 日志表(操作) values(:str1)"), {{QStringLiteral(":str1"), text}});
}

// Runs statements straight through the engine; false (and a test failure) on an error.
bool rawExec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    // On failure, sqlite allocates `error`, which must be released with sqlite3_free. When no
    // message was produced, sqlite3_errstr gives the generic text for the code.
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        qWarning("%s: %s", sql, error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
    }
    return rc == SQLITE_OK;
}

// An encrypted connection straight through the engine, as an earlier version of
// the program (or another program) holds it.
sqlite3 *rawOpen(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    const QByteArray key = TestDatabase::password().toUtf8();
    // The key must be set before the first statement reads a page. Its length is the UTF-8 byte
    // count, not the QString length; each Chinese character in a password counts three bytes.
    sqlite3_key(db, key.constData(), int(key.size()));
    return db;
}

QString rawJournalMode(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    QString mode;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        mode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    // sqlite3_finalize accepts a null statement, so this also runs when preparing failed.
    sqlite3_finalize(stmt);
    return mode;
}

// A file as an earlier version left it: in write-ahead-log mode, with three rows.
// `crashed`: the third row lives only in the log beside the file, as when that
// version's station died before the log was written back.
void writeWalFile(const QString &path, bool crashed)
{
    sqlite3 *db = rawOpen(path);
    QCOMPARE(rawExec(db, "PRAGMA journal_mode=WAL"), true);
    QCOMPARE(rawJournalMode(db), QStringLiteral("wal"));
    // The TRUNCATE checkpoint writes the first two rows into the main file and empties the log.
    // wal_autocheckpoint=0 then stops automatic write-back, so the third row exists only in the
    // -wal file.
    QCOMPARE(rawExec(db,
                     "create table 日志表(ID INTEGER PRIMARY KEY, 操作 TEXT);"
                     "insert into 日志表(操作) values('旧一'), ('旧二');"
                     "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA wal_autocheckpoint=0;"
                     "insert into 日志表(操作) values('旧三')"),
             true);
    // Both copies are taken while the connection is still open, before closing writes the third
    // row back. Restoring them later gives a main file with two rows and a log holding the third.
    const QByteArray file = fileBytes(path);
    const QByteArray log = fileBytes(path + QStringLiteral("-wal"));
    sqlite3_close(db); // writes the log back and removes it
    // A non-empty log shows the third row really was in the log when it was copied.
    QVERIFY(!log.isEmpty());
    if (crashed) {
        writeFile(path, file);
        writeFile(path + QStringLiteral("-wal"), log);
    }
}

// What the sqlcipher command-line tool says about the file's journal mode.
QString journalModeSeenByTool(const QString &path)
{
    QProcess tool;
    tool.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), path});
    if (!tool.waitForStarted(10000))
        return QStringLiteral("sqlcipher did not start: ") + tool.errorString();
    tool.write(
        QStringLiteral("PRAGMA key='%1';\nPRAGMA journal_mode;\n").arg(TestDatabase::password()).toUtf8());
    tool.closeWriteChannel();
    if (!tool.waitForFinished(10000))
        return QStringLiteral("sqlcipher did not finish");
    // Standard output and standard error are joined, so a wrong key or a tool failure shows up in
    // the QCOMPARE message instead of being lost.
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError()).trimmed();
}

// The argument main looks for to run this executable as the second station instead of the test
// suite.
constexpr char StationOption[] = "--station";
// The number of rows each station writes; the sharing test expects 2 * 200 = 400 rows in all.
constexpr int StationRows = 200;

// The other station of fileStaysInRollbackJournalWhileShared, in its own process:
// opens the file, writes its rows one transaction each, says so, and stays
// connected until its standard input closes.
int runStation(const QString &path)
{
    try {
        auto db = Db::openFile(path, TestDatabase::password());
        // Each row is its own transaction, so the two processes take and release the write lock
        // 200 times each, interleaving, instead of once.
        for (int i = 0; i < StationRows; ++i) {
            Transaction transaction = db->transaction();
            log(*db, QStringLiteral("第二站"));
            transaction.commit();
        }
        // "written" is the line the parent waits for. The flush is needed because stdout to a pipe
        // is block-buffered, and without it the parent would wait until this process ended.
        std::puts("written");
        std::fflush(stdout);
        char line[16];
        // Reads until end of file, which keeps the connection open while the parent checks the
        // journal mode. The parent's closeWriteChannel ends the loop, and the station exits with
        // 0.
        while (std::fgets(line, sizeof line, stdin)) { }
        return 0;
    } catch (const DbError &e) {
        // The parent forwards this process's standard error, so the text appears in the test log,
        // and the exit code 1 fails the parent's final QCOMPARE.
        std::fprintf(stderr, "%s\n", qPrintable(e.displayText()));
        return 1;
    }
}

// Kinds of file that openFile must refuse; each row of unusableFileIsRefused_data prepares one.
enum class BadFile
{
    WrongPassword,
    TextFile,
    ShortTextFile,
    UnencryptedDatabase
};

} // namespace

// Registers BadFile with the meta-type system so QTest::addColumn and QFETCH can carry it.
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
    void fileLeftInWalModeIsConverted_data();
    void fileLeftInWalModeIsConverted();
    void walFileHeldByAnotherProgramIsReported();
    void fileStaysInRollbackJournalWhileShared();
    void unboundParameterIsRefused_data();
    void unboundParameterIsRefused();
    void errorsCarryEngineText_data();
    void errorsCarryEngineText();
    void transactionScope_data();
    void transactionScope();
    void nestedTransactions_data();
    void nestedTransactions();
    void innerScopeLeftWithoutCommitIsNotKept();
    void transactionAfterACommittedOneBeginsAnew();
    void resultFailingPartWayThrows();
};

void TestDbConnection::missingFileIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ProjData.fdm"));
    // Comparing the number of registered QSqlDatabase connections before and after shows that a
    // refused open leaves no connection behind.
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
        // A real encrypted file with a table, made with another key, so only the key differs from
        // the one used to open it.
        auto db = Db::createFile(path, QStringLiteral("another-password"));
        db->execute(QStringLiteral("create table 日志表(操作 TEXT)"));
        break;
    }
    case BadFile::TextFile:
        // The line is 33 UTF-8 bytes, so 200 copies give 6600 bytes of text. That is longer than
        // the short case below, which the row names as shorter than a page.
        writeFile(path, QByteArray("[数据库路径]\r\nProjData.fdm\r\n").repeated(200));
        break;
    case BadFile::ShortTextFile:
        writeFile(path, QByteArray("not a database"));
        break;
    case BadFile::UnencryptedDatabase: {
        // Written straight through the engine without a key: a plain SQLite file.
        sqlite3 *plain = nullptr;
        // No key is set, so the engine writes an ordinary SQLite file, whose plain header is
        // checked below.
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
    // Preparation ran through QCOMPARE and QVERIFY, which only leave the current case or helper;
    // stop here if any of them failed.
    if (QTest::currentTestFailed())
        return;
    // Confirms createFile wrote the file, so this case tests a key mismatch and not a missing
    // file.
    if (kind == BadFile::WrongPassword)
        QVERIFY(QFile::exists(path));

    // A byte-for-byte snapshot, so the final QCOMPARE proves the failed open wrote nothing, not
    // even a header.
    const QByteArray before = fileBytes(path);
    const int connections = QSqlDatabase::connectionNames().size();
    try {
        auto db = Db::openFile(path, TestDatabase::password());
        QFAIL("an unusable file was opened");
    } catch (const DbError &e) {
        QVERIFY2(hasChinese(e.message()), qPrintable(e.message()));
        // Besides the Chinese message, the error keeps the engine's own text, and the display text
        // includes it.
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
    // Closing first makes the snapshot final. After the refused create, reopening shows the one
    // logged row survived.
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
    // The marker mixes Chinese and ASCII. The ASCII tail is searched on its own as well, so plain
    // text is caught even if the Chinese part were stored in some other byte form.
    const QString marker = QStringLiteral("明文检查京Z98765-PLAINTEXT-MARKER");
    TestDatabase t;
    log(t.db(), marker);
    t.close();

    const QByteArray bytes = fileBytes(t.path());
    // At least 1024 bytes shows the file holds real pages, so the absence checks below are not
    // passing on an empty file.
    QVERIFY(bytes.size() >= 1024);
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains(marker.toUtf8()));
    QVERIFY(!bytes.contains(QByteArray("PLAINTEXT-MARKER")));
    // The table name must not appear either, because the schema is encrypted along with the rows.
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
    // Released once the writer holds its transaction with one row written, or once it failed. The
    // main thread waits for it for up to 10 s.
    QSemaphore holding;
    QString writerError;
    // The writer thread has its own connection and catches DbError into a string. An exception
    // escaping a std::thread would call std::terminate.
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
    // Joins the thread if a check returns early; destroying a still-joinable std::thread calls
    // std::terminate.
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
    // Timed only around our insert, from the moment the writer is known to hold its transaction.
    const qint64 elapsed = waited.elapsed();
    joinWriter.dismiss();
    writer.join();

    QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
    QVERIFY2(ourError.isEmpty(), qPrintable(ourError));
    // The writer holds its lock for 300 ms. Requiring at least 100 ms shows our insert waited for
    // the lock, while leaving room for the time between the release and our start.
    QVERIFY2(elapsed >= 100, qPrintable(QString::number(elapsed)));
    QCOMPARE(countRows(t.db()), 2);
}

void TestDbConnection::fileLeftInWalModeIsConverted_data()
{
    QTest::addColumn<bool>("crashed");

    QTest::newRow("closed cleanly") << false;
    QTest::newRow("log left beside the file") << true;
}

void TestDbConnection::fileLeftInWalModeIsConverted()
{
    QFETCH(bool, crashed);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ProjData.fdm"));
    writeWalFile(path, crashed);
    if (QTest::currentTestFailed())
        return;
    // After a clean close the log is gone. In the crashed case, the restored log lies beside the
    // file.
    QCOMPARE(QFile::exists(path + QStringLiteral("-wal")), crashed);

    {
        auto db = Db::openFile(path, TestDatabase::password());
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        // Three rows in both cases. In the crashed case the third row lived only in the restored
        // log, so this shows the log was replayed before the mode changed.
        QCOMPARE(countRows(*db), 3); // the rows of the log are kept
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
        log(*db, QStringLiteral("新"));
        // A write in the new mode creates no -wal file.
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }
    // The mode is stored in the file: a program that opens it next finds it there.
    sqlite3 *raw = rawOpen(path);
    QCOMPARE(rawJournalMode(raw), QStringLiteral("delete"));
    sqlite3_close(raw);
}

void TestDbConnection::walFileHeldByAnotherProgramIsReported()
{
    // A station of an earlier version still has the file open in write-ahead-log
    // mode; leaving that mode needs the file to itself.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ProjData.fdm"));
    writeWalFile(path, false);
    if (QTest::currentTestFailed())
        return;
    // sqlite3_open reads nothing yet. The select makes the old station actually attach to the file
    // and its write-ahead log, so it holds them while openFile tries to change the mode.
    sqlite3 *oldStation = rawOpen(path);
    auto closeOldStation = qScopeGuard([&oldStation] { sqlite3_close(oldStation); });
    QVERIFY(rawExec(oldStation, "select count(*) from 日志表"));

    const int connections = QSqlDatabase::connectionNames().size();
    try {
        Db::openFile(path, TestDatabase::password());
        QFAIL("the file was opened while it could not leave write-ahead-log mode");
    } catch (const DbError &e) {
        // The message is the driver's fixed text for this case, and the engine's own text mentions
        // the lock.
        QCOMPARE(e.message(), SqlCipherDriver::walInUseMessage());
        QVERIFY2(e.databaseText().contains(QStringLiteral("locked")), qPrintable(e.databaseText()));
    }
    QCOMPARE(QSqlDatabase::connectionNames().size(), connections);
    QCOMPARE(rawJournalMode(oldStation), QStringLiteral("wal")); // the old station goes on as it was

    // The guard is dismissed and the connection closed by hand. With no other holder left, the
    // next open converts the file.
    closeOldStation.dismiss();
    sqlite3_close(oldStation);
    auto db = Db::openFile(path, TestDatabase::password());
    QCOMPARE(db->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
}

void TestDbConnection::fileStaysInRollbackJournalWhileShared()
{
    // Two stations on one file, each in its own process, write at the same time.
    TestDatabase t;
    QProcess station;
    // The child's standard error goes straight to this test's log, while its standard output stays
    // readable here for the "written" line.
    station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same executable with --station and the file path; main sends it to runStation.
    station.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(StationOption), t.path()});
    QVERIFY(station.waitForStarted(10000));
    // Used only on an early return. The child waits on its standard input and would otherwise
    // never exit.
    auto stopStation = qScopeGuard([&station] {
        station.kill();
        station.waitForFinished(10000);
    });

    // These commits run while the child writes its own rows, so the two processes compete for the
    // write lock.
    for (int i = 0; i < StationRows; ++i) {
        Transaction transaction = t.db().transaction();
        log(t.db(), QStringLiteral("第一站"));
        transaction.commit();
    }
    // Polls in 100 ms steps until the child prints a line or exits. If it exits without printing,
    // readLine gives an empty line and the QCOMPARE fails instead of hanging.
    while (station.state() == QProcess::Running && !station.canReadLine())
        station.waitForReadyRead(100);
    QCOMPARE(station.readLine().trimmed(), QByteArray("written"));

    // Both stations still have the file open.
    QCOMPARE(journalModeSeenByTool(t.path()), QStringLiteral("delete"));
    QCOMPARE(t.db().scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    QVERIFY(!QFile::exists(t.path() + QStringLiteral("-wal")));
    // 400 rows: no write from either station was lost.
    QCOMPARE(countRows(t.db()), 2 * StationRows);

    stopStation.dismiss();
    // End of file on its standard input ends the child's read loop, and it exits normally with 0.
    station.closeWriteChannel();
    QVERIFY(station.waitForFinished(10000));
    QCOMPARE(station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(station.exitCode(), 0);
}

void TestDbConnection::unboundParameterIsRefused_data()
{
    QTest::addColumn<SqlParams>("params");

    // The statement uses :str1 and :str2. The first row omits :str2, and the second supplies :str3
    // instead, so :str2 is unbound in both.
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
    // Zero rows shows the refusal came before anything was inserted.
    QCOMPARE(countRows(t.db()), 0);
}

void TestDbConnection::errorsCarryEngineText_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("engineText");

    // The first error is found when the statement is prepared. The second appears only when the
    // row is written and the test schema's CHECK on 时价 rejects 'abc'.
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
        // The error keeps the statement text exactly as it was passed.
        QCOMPARE(e.statement(), sql);
    }
}

void TestDbConnection::transactionScope_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("kept");

    // Only a commit keeps the two rows. Leaving the scope, whether normally or by an exception,
    // keeps none.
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
        // In the "leave" case nothing is called, and the Transaction simply goes out of scope
        // uncommitted.
        if (ending == u"commit")
            transaction.commit();
        else if (ending == u"throw")
            throw DbError(QStringLiteral("中途失败"));
    } catch (const DbError &) {
        thrown = true;
    }
    QCOMPARE(thrown, ending == u"throw");
    // Checked from another connection and from our own, so the rows are neither final for others
    // nor left pending in an open transaction on ours.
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

    // Only two commits keep both rows. An uncommitted outer scope discards even the committed
    // inner part.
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
        // Only rows whose inner scope throws reach here. The throw skips the outer commit, so
        // outerCommits being true in that row changes nothing, and 0 rows remain.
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
    // Another connection sees only committed rows, so this counts what became final.
    QCOMPARE(countRows(*other, QStringLiteral(" where 操作 = '内'")), 0);
}

void TestDbConnection::transactionAfterACommittedOneBeginsAnew()
{
    // Two operations one after the other in one scope: the second is a transaction
    // of its own that takes the write lock at once, not a savepoint of the first.
    TestDatabase t;
    auto station = Db::openFile(t.path(), TestDatabase::password());
    // With no busy wait, the station's transaction() fails at once if another connection holds the
    // write lock, instead of waiting for it.
    station->exec(QStringLiteral("PRAGMA busy_timeout = 0"));

    Transaction first = t.db().transaction();
    log(t.db(), QStringLiteral("一"));
    first.commit();
    Transaction second = t.db().transaction();
    // Throwing right after `second` begins, before it writes anything, shows the write lock is
    // taken when the transaction starts.
    QVERIFY_THROWS_EXCEPTION(DbError, station->transaction());
    log(t.db(), QStringLiteral("二"));
    second.commit();

    // Both rows are final and seen from the other connection.
    QCOMPARE(countRows(*station), 2);
    Transaction afterwards = station->transaction(); // the lock is free again
    afterwards.commit();
}

void TestDbConnection::resultFailingPartWayThrows()
{
    // A damaged page in the middle of a long list: the rows before it arrive, then
    // the error, never what would look like a shorter list.
    constexpr int Rows = 5000;
    TestDatabase t;
    // Each value is x formatted to six digits followed by 100 'x' characters, so with x = 42 it
    // starts "000042". The 5000 rows of about 106 bytes span many pages, so a damaged middle page
    // lies between readable ones.
    t.fill(QStringLiteral("日志表"), QStringLiteral("操作"),
           QStringLiteral("printf('%06d', x) || '%1'").arg(QString(100, u'x')), Rows);
    t.damageTheMiddle();
    if (QTest::currentTestFailed())
        return;

    const QString sql = QStringLiteral("select 操作 from 日志表 order by ID");
    DbRows query = t.db().exec(sql);
    int read = 0;
    try {
        // next() throws when it reaches the damaged page rather than returning false, which would
        // look like the end of a shorter list.
        while (query.next())
            ++read;
        QFAIL(qPrintable(QStringLiteral("the damaged list read as %1 rows").arg(read)));
    } catch (const DbError &e) {
        // The rows before the damage came through before the error: more than 0 and fewer than
        // 5000.
        QVERIFY2(read > 0 && read < Rows, qPrintable(QString::number(read)));
        QVERIFY(!e.databaseText().isEmpty());
        QCOMPARE(e.statement(), sql);
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // With exactly "--station <path>", the process acts as the second station of the sharing test
    // and runs no tests.
    if (argc == 3 && std::strcmp(argv[1], StationOption) == 0)
        return runStation(QString::fromLocal8Bit(argv[2]));
    TestDbConnection test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dbconnection.moc"
