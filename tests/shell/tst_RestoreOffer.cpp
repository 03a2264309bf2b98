#include "ShellFixture.h"

#include "data/InitialData.h"
#include "data/Settings.h"
#include "shell/RestoreOffer.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Switches a file to the write-ahead log, as earlier versions of the program kept
// their files; the log is written back only when the last connection closes.
void useWriteAheadLog(Db &db)
{
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString(), QStringLiteral("wal"));
    db.scalar(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
}

// A whole database under the backup's name, told apart by its lot name.
void makeBackup(const QString &dir, bool writeAheadLog = false)
{
    InitialContent content;
    content.lotName = QStringLiteral("备份停车场");
    std::unique_ptr<Db> backup
        = Db::createFile(QDir(dir).filePath(RestoreOffer::backupFileName()), TestDatabase::password());
    InitialData::populate(*backup, content);
    if (writeAheadLog)
        useWriteAheadLog(*backup);
}

} // namespace

class tst_RestoreOffer : public QObject
{
    Q_OBJECT

private slots:
    void offer_data();
    void offer();
    void staleWriteAheadLogIsDropped();
};

void tst_RestoreOffer::offer_data()
{
    QTest::addColumn<bool>("backupPresent");
    QTest::addColumn<bool>("heldByAnotherStation");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<RestoreOffer::Outcome>("outcome");
    QTest::addColumn<QString>("message");

    QTest::newRow("No changes nothing")
        << true << false << false << RestoreOffer::Outcome::Declined << QString();
    QTest::newRow("Yes puts the backup in place")
        << true << false << true << RestoreOffer::Outcome::Restored << RestoreOffer::restoredMessage();
    QTest::newRow("Yes without a backup keeps the database")
        << false << false << true << RestoreOffer::Outcome::Failed << RestoreOffer::failedMessage();
    QTest::newRow("Yes while a station has the file open keeps the database")
        << true << true << true << RestoreOffer::Outcome::Failed << RestoreOffer::failedMessage();
}

void tst_RestoreOffer::offer()
{
    QFETCH(bool, backupPresent);
    QFETCH(bool, heldByAnotherStation);
    QFETCH(bool, answer);
    QFETCH(RestoreOffer::Outcome, outcome);
    QFETCH(QString, message);

    ShellFixture f;
    const QString database = QDir(f.dir()).filePath(RestoreOffer::databaseFileName());
    QCOMPARE(database, f.database.path());
    if (backupPresent)
        makeBackup(f.dir());
    const QByteArray before = bytesOf(database);

    std::unique_ptr<Db> station = heldByAnotherStation ? f.newConnection() : nullptr;

    f.prompter.answers = {answer};
    QCOMPARE(RestoreOffer::run(f.context, f.dir()), outcome);
    station.reset();

    QCOMPARE(f.prompter.shown.first().kind, QStringLiteral("yesno"));
    QCOMPARE(f.prompter.shown.first().text, RestoreOffer::question());
    QCOMPARE(f.prompter.shown.first().caption, QStringLiteral("提示"));
    QCOMPARE(f.prompter.texts().mid(1), message.isEmpty() ? QStringList() : QStringList {message});
    // The connection is closed before the copy, and only then.
    QCOMPARE(f.context.hasDb(), !answer);

    std::unique_ptr<Db> reopened = Db::openFile(database, TestDatabase::password());
    const QString lotName = SettingsStore::lotName(*reopened);
    if (outcome == RestoreOffer::Outcome::Restored) {
        QCOMPARE(lotName, QStringLiteral("备份停车场"));
    } else {
        QCOMPARE(lotName, QStringLiteral("澜岫停车场"));
        reopened.reset();
        QCOMPARE(bytesOf(database), before);
    }
}

// A station of an earlier version, which kept the file in write-ahead-log mode,
// crashed and left its log beside the file; replayed onto a backup made by that
// version it would mix the old file's pages into the restored one.
void tst_RestoreOffer::staleWriteAheadLogIsDropped()
{
    ShellFixture f;
    const QString database = QDir(f.dir()).filePath(RestoreOffer::databaseFileName());
    makeBackup(f.dir(), true);
    useWriteAheadLog(f.db());
    f.db().execute(QStringLiteral("update 设置表 set 值 = :v where ID = 23"),
                   {{QStringLiteral(":v"), QStringLiteral("崩溃前")}});
    const QByteArray log = bytesOf(database + QStringLiteral("-wal"));
    QVERIFY(!log.isEmpty());
    f.context.closeDb();
    QFile stale(database + QStringLiteral("-wal"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write(log);
    stale.close();

    f.prompter.answers = {true};
    QCOMPARE(RestoreOffer::run(f.context, f.dir()), RestoreOffer::Outcome::Restored);
    QVERIFY(!QFile::exists(database + QStringLiteral("-wal")));

    std::unique_ptr<Db> reopened = Db::openFile(database, TestDatabase::password());
    QCOMPARE(reopened->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(SettingsStore::lotName(*reopened), QStringLiteral("备份停车场"));
}

QTEST_GUILESS_MAIN(tst_RestoreOffer)
#include "tst_RestoreOffer.moc"
