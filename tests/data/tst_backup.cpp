/*
 * Tests Backup::write on whichever engine the run uses: one file per day under BakData named by
 * the date, a copy that stays consistent while another process writes, and failures that say why
 * without touching the earlier backup. The same executable also serves as the writing station,
 * because main checks for VisitWriter's option before any test runs. Backups are read back through
 * openBackup, which opens a file copy directly or restores a server dump into a new database
 * first.
 */
#include "BackupContents.h"
#include "VisitWriter.h"

#include "data/Backup.h"
#include "data/Db.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstring>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // An unreadable or empty path gives an empty array, so a case with no earlier backup compares
    // two empty arrays.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// File names only, sorted by name, so the comparison with an expected list does not depend on
// directory order; a missing folder gives an empty list.
QStringList backupFolder(const TestDatabase &t)
{
    return QDir(t.dir() + QStringLiteral("/BakData")).entryList(QDir::Files, QDir::Name);
}

// The expected file name is the day plus an engine suffix; for example, 5 March 2026 on a file
// database gives 2026-03-05.fdm, and on a server it gives 2026-03-05.dump.
QString nameOf(const QDate &day)
{
    return day.toString(u"yyyy-MM-dd")
        + (TestDatabase::onServer() ? QStringLiteral(".dump") : QStringLiteral(".fdm"));
}

} // namespace

class tst_Backup : public QObject
{
    Q_OBJECT

private slots:
    void oneFilePerDay();
    void consistentWhileAnotherStationWrites();
    void failureSaysWhyAndKeepsTheEarlierBackup_data();
    void failureSaysWhyAndKeepsTheEarlierBackup();
};

void tst_Backup::oneFilePerDay()
{
    TestDatabase t(TestDatabase::WithInitialRows);
    const QDate day(2026, 3, 5);
    t.db().execute(QStringLiteral("insert into 数据表(车牌号) values('京A1')"));
    const QString first = Backup::write(t.db(), TestDatabase::password(), t.dir(), day);
    QCOMPARE(first, QDir(t.dir()).filePath(QStringLiteral("BakData/") + nameOf(day)));

    t.db().execute(QStringLiteral("insert into 数据表(车牌号) values('京A2')"));
    // A second backup on the same day returns the same path and replaces the file: the folder
    // keeps one entry, and that entry holds both rows, the later insert included.
    QCOMPARE(Backup::write(t.db(), TestDatabase::password(), t.dir(), day), first);
    QCOMPARE(backupFolder(t), QStringList {nameOf(day)});
    QCOMPARE(rowsOf(*openBackup(t, first), QStringLiteral("数据表")), 2);

    // The next day adds a second file and leaves the earlier day's file in place.
    Backup::write(t.db(), TestDatabase::password(), t.dir(), day.addDays(1));
    QCOMPARE(backupFolder(t), (QStringList {nameOf(day), nameOf(day.addDays(1))}));
}

void tst_Backup::consistentWhileAnotherStationWrites()
{
    TestDatabase t(TestDatabase::WithInitialRows);
    VisitWriter::Station writer(t.path(), TestDatabase::password(), t.dir() + QStringLiteral("/stop"));
    // Waits until the station has committed more than 50 visits, so the backups below are taken
    // while it is busy writing.
    QTRY_VERIFY_WITH_TIMEOUT(rowsOf(t.db(), QStringLiteral("数据表")) > 50, 30000);

    qint64 previous = 0;
    for (int day = 1; day <= 3; ++day) {
        const QString file = Backup::write(t.db(), TestDatabase::password(), t.dir(), QDate(2026, 4, day));
        std::unique_ptr<Db> copy = openBackup(t, file);
        const qint64 visits = rowsOf(*copy, QStringLiteral("数据表"));
        // Each visit comes with its log row: a copy of one moment has both or neither.
        QCOMPARE(rowsOf(*copy, QStringLiteral("日志表")), visits);
        // The visit count must grow between backups, showing that each backup sees the writes
        // committed since the last one; the 200 ms pause gives the writer time to add more.
        QVERIFY2(visits > previous, qPrintable(QStringLiteral("%1 after %2").arg(visits).arg(previous)));
        previous = visits;
        QTest::qWait(200);
    }
    const QString result = writer.finish();
    QVERIFY2(result.startsWith(QStringLiteral("ok")), qPrintable(result));
    // The station went on writing after the last backup, so its final count is larger than what
    // that backup held.
    QVERIFY(result.section(QLatin1Char(' '), 1).toLongLong() > previous);
}

void tst_Backup::failureSaysWhyAndKeepsTheEarlierBackup_data()
{
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("why");

    // A plain file named BakData stands where the folder should be, so the folder cannot be
    // created.
    QTest::newRow("the folder cannot be made")
        << true << TestDatabase::password() << QStringLiteral("无法创建备份文件夹");
    // The expected text depends on the engine, because the refusal comes from the server or from
    // the file layer.
    QTest::newRow("the database refuses the password")
        << false << QStringLiteral("wrong-password")
        << (TestDatabase::onServer() ? QStringLiteral("password authentication failed")
                                     : QStringLiteral("数据库密码不对"));
}

void tst_Backup::failureSaysWhyAndKeepsTheEarlierBackup()
{
    QFETCH(bool, folderIsAFile);
    QFETCH(QString, password);
    QFETCH(QString, why);

    TestDatabase t(TestDatabase::WithInitialRows);
    const QDate day(2026, 5, 1);
    QString earlier;
    // With the folder blocked there is no earlier backup, so earlier stays empty and the byte
    // checks at the end are skipped.
    if (folderIsAFile) {
        QFile folder(t.dir() + QStringLiteral("/BakData"));
        QVERIFY(folder.open(QIODevice::WriteOnly));
    } else {
        earlier = Backup::write(t.db(), TestDatabase::password(), t.dir(), day);
    }
    const QByteArray before = bytesOf(earlier);
    // Changes the data, so a backup that did succeed would differ from the earlier file.
    t.db().execute(QStringLiteral("insert into 数据表(车牌号) values('京A1')"));

    try {
        Backup::write(t.db(), password, t.dir(), day);
        QFAIL("the backup succeeded");
    } catch (const DbError &error) {
        QVERIFY2(error.displayText().contains(why), qPrintable(error.displayText()));
        // failedMessage must put its fixed prefix in front of the error text shown to the user.
        QVERIFY(Backup::failedMessage(error.displayText()).startsWith(QStringLiteral("备份失败：")));
    }
    if (!folderIsAFile) {
        // The failed attempt left the earlier file in place, byte for byte.
        QCOMPARE(backupFolder(t), QStringList {nameOf(day)});
        QCOMPARE(bytesOf(earlier), before);
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The child that VisitWriter::Station starts is this same program with the option as its first
    // argument, so the check must come before QTest::qExec parses the arguments.
    if (argc >= 2 && std::strcmp(argv[1], VisitWriter::Option) == 0)
        return VisitWriter::run(app.arguments().mid(2));
    tst_Backup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup.moc"
