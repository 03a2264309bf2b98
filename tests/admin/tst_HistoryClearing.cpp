/*
 * Tests HistoryClearing. After a yes to its question it writes the day's backup, and only if that
 * backup succeeds does it empty the history tables in one transaction; the monthly cards and
 * settings stay. Each case builds a ShellFixture, fills it with addHistory and scripts the
 * prompter's answers. The messages shown, the row counts, the backup's contents and the next keys
 * handed out then show what happened. The last case keeps a VisitWriter station storing visits
 * during the clearing. main lets this same executable run as that writer when it is given
 * VisitWriter::Option.
 */
#include "shell/ShellFixture.h"

#include "admin/HistoryClearing.h"
#include "data/Backup.h"
#include "data/BackupContents.h"
#include "data/VisitWriter.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstring>

namespace {

// These are the six tables that a clearing empties and that a refused or failed one leaves whole.
// 月卡表 and 设置表 are not in the list, since both must keep their rows.
const QStringList HistoryTables
    = {QStringLiteral("数据表"), QStringLiteral("缴费记录表"), QStringLiteral("充值记录表"),
       QStringLiteral("结算表"), QStringLiteral("上班表"),     QStringLiteral("日志表")};

// A car park with some history: visits, a payment, a top-up, a settlement, a
// duty row, log rows, and a monthly card that must survive.
void addHistory(Db &db)
{
    // Three visits, on 2026-01-01, 01-02 and 01-03; the "0%1" pattern only gives valid dates while
    // i is a single digit.
    for (int i = 1; i <= 3; ++i)
        ShellFixture::addVisit(db, QStringLiteral("2026-01-0%1 08:00:00").arg(i));
    db.execute(QStringLiteral("insert into 缴费记录表(卡号, 月费) values('001', 100)"));
    db.execute(QStringLiteral("insert into 充值记录表(卡号, 充值金额) values('001', 50)"));
    db.execute(QStringLiteral("insert into 结算表(结算员, 总额) values('admin', 15)"));
    db.execute(QStringLiteral("insert into 上班表(操作员) values('admin')"));
    db.execute(QStringLiteral("insert into 日志表(操作员, 操作) values('admin', '登录')"));
    db.execute(QStringLiteral("insert into 月卡表(卡号, 车牌号, 月费) values('001', '京C1', 100)"));
}

// Inserts one row with '新的' in the given column and returns the key the database assigned. A
// result of 1 means the clearing reset the table's key counter; 4, after the three fixture visits,
// means it did not.
qint64 nextKey(Db &db, const QString &table, const QString &column)
{
    return db.insert(table,
                     QStringLiteral("insert into %1(%2) values('新的')").arg(Dialect::quoted(table), column));
}

} // namespace

class tst_HistoryClearing : public QObject
{
    Q_OBJECT

private slots:
    void clearsAfterAProvedBackup();
    void declinedChangesNothing();
    void refusedWithoutAGoodBackup_data();
    void refusedWithoutAGoodBackup();
    void deletionsAreOneTransaction();
    void aStationWritingMeanwhileLosesNothing();
};

void tst_HistoryClearing::clearsAfterAProvedBackup()
{
    ShellFixture f;
    addHistory(f.db());
    // Counted before clearing, so the check below can show that no settings row was removed.
    const qint64 settings = rowsOf(f.db(), QStringLiteral("设置表"));
    // One yes, for the clearing question; the later messages need no answer.
    f.prompter.answers = {true};

    QCOMPARE(HistoryClearing::run(f.context, f.dir(), TestDatabase::password()),
             HistoryClearing::Outcome::Cleared);
    QCOMPARE(
        f.prompter.texts(),
        (QStringList {HistoryClearing::question(), Backup::doneMessage(), HistoryClearing::doneMessage()}));
    QCOMPARE(f.prompter.shown.first().kind, QStringLiteral("yesno"));
    for (const QString &table : HistoryTables)
        QCOMPARE(rowsOf(f.db(), table), 0);
    QCOMPARE(rowsOf(f.db(), QStringLiteral("月卡表")), 1);
    QCOMPARE(rowsOf(f.db(), QStringLiteral("设置表")), settings);

    // What was deleted is in the day's backup.
    const QString backup = Backup::targetFile(f.dir(), f.clock.now().date(), TestDatabase::onServer());
    std::unique_ptr<Db> copy = openBackup(f.database, backup);
    QCOMPARE(rowsOf(*copy, QStringLiteral("数据表")), 3);
    QCOMPARE(rowsOf(*copy, QStringLiteral("日志表")), 1);

    // Each cleared table hands out key 1 again, so clearing also restarts the key counters.
    QCOMPARE(nextKey(f.db(), QStringLiteral("数据表"), QStringLiteral("车牌号")), 1);
    QCOMPARE(nextKey(f.db(), QStringLiteral("结算表"), QStringLiteral("结算员")), 1);
    QCOMPARE(nextKey(f.db(), QStringLiteral("上班表"), QStringLiteral("操作员")), 1);
    QCOMPARE(nextKey(f.db(), QStringLiteral("日志表"), QStringLiteral("操作员")), 1);
}

void tst_HistoryClearing::declinedChangesNothing()
{
    ShellFixture f;
    addHistory(f.db());
    f.prompter.answers = {false};
    QCOMPARE(HistoryClearing::run(f.context, f.dir(), TestDatabase::password()),
             HistoryClearing::Outcome::Declined);
    QCOMPARE(f.prompter.texts(), QStringList {HistoryClearing::question()});
    QCOMPARE(rowsOf(f.db(), QStringLiteral("数据表")), 3);
    // Declining must not even start a backup: the BakData folder is absent or empty.
    QVERIFY(!QFileInfo::exists(f.dir() + QStringLiteral("/BakData"))
            || QDir(f.dir() + QStringLiteral("/BakData")).isEmpty());
}

void tst_HistoryClearing::refusedWithoutAGoodBackup_data()
{
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<QString>("password");

    // A plain file named BakData stands where the backup folder would have to be created.
    QTest::newRow("the backup folder cannot be made") << true << TestDatabase::password();
    // Here the folder can be made, but the backup cannot open the database with the wrong
    // password.
    QTest::newRow("the backup cannot open the database") << false << QStringLiteral("wrong-password");
}

void tst_HistoryClearing::refusedWithoutAGoodBackup()
{
    QFETCH(bool, folderIsAFile);
    QFETCH(QString, password);

    ShellFixture f;
    addHistory(f.db());
    if (folderIsAFile) {
        // Opening for writing creates the empty file. It is closed when this block ends, and the
        // file stays on disk.
        QFile folder(f.dir() + QStringLiteral("/BakData"));
        QVERIFY(folder.open(QIODevice::WriteOnly));
    }
    f.prompter.answers = {true};
    QCOMPARE(HistoryClearing::run(f.context, f.dir(), password), HistoryClearing::Outcome::Failed);
    // Exactly two prompts: the yes/no question and then the warning, with no backup-done or
    // cleared message between them.
    QCOMPARE(f.prompter.shown.size(), 2);
    QCOMPARE(f.prompter.shown.last().kind, QStringLiteral("warn"));
    // Only the start of the warning is compared, against the refusal built around a failure
    // message with an empty detail.
    QVERIFY2(
        f.prompter.shown.last().text.startsWith(HistoryClearing::refusedMessage(Backup::failedMessage({}))),
        qPrintable(f.prompter.shown.last().text));
    for (const QString &table : HistoryTables)
        QCOMPARE(rowsOf(f.db(), table), 1 + 2 * int(table == u"数据表"));
    // The next key is 4, after visits 1 to 3, so the key counter was not reset either.
    QCOMPARE(nextKey(f.db(), QStringLiteral("数据表"), QStringLiteral("车牌号")), 4);
}

void tst_HistoryClearing::deletionsAreOneTransaction()
{
    // A database from before the top-ups: the visits are deleted before the
    // missing table fails, and come back with everything else.
    ShellFixture f;
    addHistory(f.db());
    f.db().execute(QStringLiteral("drop table 充值记录表"));
    f.prompter.answers = {true};
    QCOMPARE(HistoryClearing::run(f.context, f.dir(), TestDatabase::password()),
             HistoryClearing::Outcome::Failed);
    QCOMPARE(f.prompter.shown.last().kind, QStringLiteral("warn"));
    // The warning names the missing table, which shows the database's own error text reaches the
    // user.
    QVERIFY2(f.prompter.shown.last().text.contains(QStringLiteral("充值记录表")),
             qPrintable(f.prompter.shown.last().text));
    QCOMPARE(rowsOf(f.db(), QStringLiteral("数据表")), 3);
    QCOMPARE(rowsOf(f.db(), QStringLiteral("缴费记录表")), 1);
    // The rolled-back deletion also leaves 数据表's key counter at 3, so the next key is 4.
    QCOMPARE(nextKey(f.db(), QStringLiteral("数据表"), QStringLiteral("车牌号")), 4);
}

void tst_HistoryClearing::aStationWritingMeanwhileLosesNothing()
{
    // Every visit the other station stored is either in the backup or still in the
    // database: none was written between the backup and the deletions.
    ShellFixture f;
    // The writer gets the database path, the password and a stop path inside the fixture folder.
    // finish() later ends it and reports what it stored.
    VisitWriter::Station writer(f.database.path(), TestDatabase::password(),
                                f.dir() + QStringLiteral("/stop"));
    // Waits up to 30 seconds for more than 50 visits, so the clearing runs while writing is under
    // way.
    QTRY_VERIFY_WITH_TIMEOUT(rowsOf(f.db(), QStringLiteral("数据表")) > 50, 30000);
    // clear is called directly, with no prompts, and returns the path of the backup it wrote for
    // 2026-07-01.
    const QString backup
        = HistoryClearing::clear(f.db(), TestDatabase::password(), f.dir(), QDate(2026, 7, 1));
    // Lets the writer keep storing visits for a while after the deletions.
    QTest::qWait(300);
    const QString result = writer.finish();
    QVERIFY2(result.startsWith(QStringLiteral("ok")), qPrintable(result));

    const QString visits = QStringLiteral("select count(*) from 数据表 where 车牌号 like '京B%'");
    const qint64 inBackup = openBackup(f.database, backup)->scalar(visits).toLongLong();
    const qint64 afterwards = f.db().scalar(visits).toLongLong();
    QVERIFY(inBackup > 50);
    // finish() reports "ok N", where N is the number of visits it stored. Each of them must be
    // counted exactly once, either in the backup or in the database afterwards.
    QCOMPARE(inBackup + afterwards, result.section(QLatin1Char(' '), 1).toLongLong());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // With VisitWriter::Option as the first argument, this executable runs as the writer on the
    // arguments that follow the option, instead of running the tests.
    if (argc >= 2 && std::strcmp(argv[1], VisitWriter::Option) == 0)
        return VisitWriter::run(app.arguments().mid(2));
    tst_HistoryClearing test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_HistoryClearing.moc"
