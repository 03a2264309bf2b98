/*
 * Tests BackupRestore and the programs built on it. The cases cover listing the backups in a
 * BakData folder newest first and restoring one over ProjData.fdm while the replaced file is kept
 * beside it. They also cover refusing damaged, wrong-key, server-dump, missing or held backups
 * without touching anything, and doing the same work through the command-line restore program and
 * RestoreWindow. Each case builds a Folder, whose database and backup differ in lot name, so
 * lotNameOf shows which of the two ProjData.fdm holds after a call.
 */
#include "RestoreWindow.h"

#include "data/Backup.h"
#include "data/BackupRestore.h"
#include "data/DatabaseFileUse.h"
#include "data/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// The restore program works on the encrypted file; a server database is restored
// with pg_restore from its dump, which the backup tests read back.
namespace {

// A file that cannot be opened gives an empty array, which then differs from any real database's
// bytes.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setLotName(Db &db, const QString &name)
{
    // Stores the lot name in 设置表 row ID 23, bound as :v rather than spliced into the SQL.
    db.execute(QStringLiteral("update 设置表 set 值 = :v where ID = 23"), {{QStringLiteral(":v"), name}});
}

QString lotNameOf(const QString &file)
{
    std::unique_ptr<Db> db = Db::openFile(file, TestDatabase::password());
    return SettingsStore::lotName(*db);
}

// A program folder: the database "ProjData.fdm" whose lot name is "现在", and
// the day's backup of it from when its lot name was "备份时".
struct Folder
{
    Folder()
    {
        // Order matters here: the backup is taken while the name is 备份时, then the live database
        // moves on to 现在. Closing it afterwards matters too, because the held case shows restore
        // refuses a database that is still open.
        setLotName(database.db(), QStringLiteral("备份时"));
        backup = Backup::write(database.db(), TestDatabase::password(), database.dir(), QDate(2026, 6, 1));
        setLotName(database.db(), QStringLiteral("现在"));
        database.close();
    }
    QString path() const { return database.path(); }
    QString bakData() const { return database.dir() + QStringLiteral("/BakData"); }

    // Initialised before the constructor body runs, so the body can already use the database.
    TestDatabase database {TestDatabase::WithInitialRows};
    QString backup;
};

// A file that opens but whose middle a failing disk overwrote.
QString damagedBackup(const QString &bakData)
{
    TestDatabase damaged(TestDatabase::WithInitialRows);
    // 2000 rows with 100 random bytes each make the file large before its middle is overwritten.
    damaged.fill(QStringLiteral("数据表"), QStringLiteral("车牌号, 备注"),
                 QStringLiteral("'京A' || x, hex(randomblob(100))"), 2000);
    damaged.damageTheMiddle();
    damaged.close();
    // Copied into BakData under a later date name, so the listing sees it as one more backup.
    const QString copy = bakData + QStringLiteral("/2026-06-02.fdm");
    QFile::copy(damaged.path(), copy);
    return copy;
}

QString wrongKeyBackup(const QString &bakData)
{
    const QString path = bakData + QStringLiteral("/2026-06-03.fdm");
    // Created with another key and filled with the initial rows, so it is a whole database that
    // the test password cannot open.
    std::unique_ptr<Db> other = Db::createFile(path, QStringLiteral("another-key"));
    InitialData::populate(*other, InitialContent {});
    return path;
}

// Fixed restore time. The kept copy's suffix is built from it as date and time, giving
// .before-restore-20260609-101112.
const QDateTime Now(QDate(2026, 6, 9), QTime(10, 11, 12));

} // namespace

class tst_RestoreProgram : public QObject
{
    Q_OBJECT

private slots:
    void listsNewestFirst();
    void restoreKeepsTheCurrentDatabase();
    void refused_data();
    void refused();
    void commandLine();
    void window();
};

void tst_RestoreProgram::listsNewestFirst()
{
    Folder f;
    const QString older = f.bakData() + QStringLiteral("/2026-05-30.fdm");
    QVERIFY(QFile::copy(f.backup, older));
    QFile file(older);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The copy is dated 2026-05-30 18:00, earlier than the Folder's backup written during the
    // test, so it must be listed second.
    QVERIFY(file.setFileTime(QDateTime(QDate(2026, 5, 30), QTime(18, 0)), QFileDevice::FileModificationTime));
    file.close();
    // A non-.fdm file in the same folder, which the listing must skip; the temporary QFile closes
    // it at once.
    QFile(f.bakData() + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);

    const QList<BackupRestore::Entry> entries = BackupRestore::list(f.bakData());
    QCOMPARE(entries.size(), 2);
    QCOMPARE(QFileInfo(entries.at(0).path).fileName(), QStringLiteral("2026-06-01.fdm"));
    QCOMPARE(QFileInfo(entries.at(1).path).fileName(), QStringLiteral("2026-05-30.fdm"));
    QCOMPARE(entries.at(1).written, QDateTime(QDate(2026, 5, 30), QTime(18, 0)));
    QCOMPARE(entries.at(0).size, QFileInfo(f.backup).size());
}

void tst_RestoreProgram::restoreKeepsTheCurrentDatabase()
{
    Folder f;
    const QByteArray current = bytesOf(f.path());
    // restore returns the path where the replaced database was kept.
    const QString kept = BackupRestore::restore(f.backup, f.path(), TestDatabase::password(), Now);
    QCOMPARE(kept, f.path() + QStringLiteral(".before-restore-20260609-101112"));
    // The kept copy holds exactly the bytes the database had before, and the database now carries
    // the backup's lot name.
    QCOMPARE(bytesOf(kept), current);
    QCOMPARE(lotNameOf(f.path()), QStringLiteral("备份时"));
    QVERIFY(QFile::exists(f.backup));
    // No *.restoring file is left behind once restore has finished.
    QCOMPARE(QDir(f.database.dir()).entryList({QStringLiteral("*.restoring")}, QDir::Files), QStringList());
}

void tst_RestoreProgram::refused_data()
{
    QTest::addColumn<QString>("backupKind");
    QTest::addColumn<QString>("why");

    QTest::newRow("a damaged backup") << QStringLiteral("damaged") << QStringLiteral("损坏");
    QTest::newRow("a backup with another key")
        << QStringLiteral("wrong key") << QStringLiteral("数据库密码不对");
    QTest::newRow("a server's dump") << QStringLiteral("dump") << QStringLiteral("服务器数据库的备份");
    QTest::newRow("a missing backup") << QStringLiteral("missing") << QStringLiteral("备份文件不存在");
    QTest::newRow("a database another station holds")
        << QStringLiteral("held") << QStringLiteral("正被其他程序使用");
}

void tst_RestoreProgram::refused()
{
    QFETCH(QString, backupKind);
    QFETCH(QString, why);

    Folder f;
    QString backup = f.backup;
    std::unique_ptr<Db> station;
    if (backupKind == u"damaged")
        backup = damagedBackup(f.bakData());
    else if (backupKind == u"wrong key")
        backup = wrongKeyBackup(f.bakData());
    else if (backupKind == u"dump") {
        backup = f.bakData() + QStringLiteral("/2026-06-04.fdm");
        QFile dump(backup);
        QVERIFY(dump.open(QIODevice::WriteOnly));
        // Writes a few fixed header bytes under a .fdm name. The row expects the refusal to name a
        // server database's backup rather than report a failed open.
        dump.write("PGDMP\x01\x0e");
    } else if (backupKind == u"missing")
        backup = f.bakData() + QStringLiteral("/2020-01-01.fdm");
    else
        station = Db::openFile(f.path(), TestDatabase::password());
    if (station)
        QVERIFY(!DatabaseFileUse::holder(f.path()).isEmpty());
    const QByteArray current = bytesOf(f.path());

    // Every refusal is a thrown DbError whose display text carries the row's reason; a normal
    // return fails the row.
    try {
        BackupRestore::restore(backup, f.path(), TestDatabase::password(), Now);
        QFAIL("restored");
    } catch (const DbError &error) {
        QVERIFY2(error.displayText().contains(why), qPrintable(error.displayText()));
    }
    // The held connection is closed before the file is compared.
    station.reset();
    QCOMPARE(bytesOf(f.path()), current);
    // Only the database is left in its folder, with no kept copy and no half-restored file.
    // QDir::Files leaves out the BakData folder.
    QCOMPARE(QDir(f.database.dir()).entryList(QDir::Files), QStringList {QStringLiteral("ProjData.fdm")});
}

void tst_RestoreProgram::commandLine()
{
    Folder f;
    const QString damaged = damagedBackup(f.bakData());
    QFile damagedFile(damaged);
    QVERIFY(damagedFile.open(QIODevice::ReadWrite));
    QVERIFY(damagedFile.setFileTime(QDateTime(QDate(2026, 6, 2), QTime(8, 0)),
                                    QFileDevice::FileModificationTime));
    damagedFile.close();
    // Starts the restore program with --home on the database folder and the password in
    // CARPARK_DB_PASSWORD, and returns its output. An unexpected exit code is put in front of the
    // output, and a run longer than 60 seconds returns "still running". Either case then shows up
    // in the failed checks below.
    auto run = [&](const QStringList &arguments, int expectedExit) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CARPARK_DB_PASSWORD"), TestDatabase::password());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CARPARK_RESTORE_PROGRAM),
                      QStringList {QStringLiteral("--home"), f.database.dir()} + arguments);
        if (!program.waitForFinished(60000))
            return QStringLiteral("still running");
        const QString output
            = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
        return program.exitCode() == expectedExit
            ? output
            : QStringLiteral("exit %1: %2").arg(program.exitCode()).arg(output);
    };

    // Qt's own notes on the error channel aside.
    const QStringList lines = run({QStringLiteral("--list")}, 0)
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                  .filter(QStringLiteral(".fdm"));
    // Two backups are listed. The Folder's 2026-06-01.fdm comes first, then the damaged one dated
    // 2026-06-02 08:00, whose line starts with that time.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).endsWith(QStringLiteral("2026-06-01.fdm")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("2026-06-02 08:00:00")), qPrintable(lines.at(1)));

    // Exit code 1 with the damage reason, and the database is left untouched.
    const QString refused = run({damaged}, 1);
    QVERIFY2(refused.contains(QStringLiteral("损坏")), qPrintable(refused));
    QCOMPARE(lotNameOf(f.path()), QStringLiteral("现在"));

    const QString restored = run({f.backup}, 0);
    QVERIFY2(restored.contains(BackupRestore::restoredMessage()), qPrintable(restored));
    QCOMPARE(lotNameOf(f.path()), QStringLiteral("备份时"));
    // The replaced database is kept exactly once, beside ProjData.fdm, and it still holds 现在.
    const QStringList kept
        = QDir(f.database.dir()).entryList({QStringLiteral("ProjData.fdm.before-restore-*")});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(lotNameOf(f.database.dir() + QLatin1Char('/') + kept.first()), QStringLiteral("现在"));
}

void tst_RestoreProgram::window()
{
    Folder f;
    ScriptedPrompter prompter;
    RestoreWindow window(prompter, f.bakData(), f.path(), TestDatabase::password());
    QCOMPARE(window.windowTitle(), RestoreWindow::caption());
    // Only the Folder's backup is listed, by file name in the first column.
    QCOMPARE(window.list()->topLevelItemCount(), 1);
    QCOMPARE(window.list()->topLevelItem(0)->text(0), QStringLiteral("2026-06-01.fdm"));
    QVERIFY(window.restoreButton()->isEnabled());

    // The first click is declined at the confirmation, so the database stays as it was.
    prompter.answers = {false};
    window.restoreButton()->click();
    QCOMPARE(lotNameOf(f.path()), QStringLiteral("现在"));

    prompter.answers = {true};
    // The second click is accepted: the restore runs, its done message is the last prompt, and the
    // window ends as accepted.
    window.restoreButton()->click();
    QCOMPARE(prompter.shown.last().text, BackupRestore::restoredMessage());
    QCOMPARE(lotNameOf(f.path()), QStringLiteral("备份时"));
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

QTEST_MAIN(tst_RestoreProgram)
#include "tst_RestoreProgram.moc"
