/*
 * Tests the main window's preparation run, which goes through a fixed list of steps against the
 * session's database and returns a Result. The Result records the steps done, the one that failed,
 * the visit counts, the welcome line, the clock-in message and any restore outcome. Each test
 * builds a ShellFixture, changes its database or session, calls MainWindowPreparation::run or
 * refreshCounters on the fixture's context, and then checks the Result. It also checks what the
 * run left behind: log rows, settings, reference lists, the duty row and the boxes the fake
 * prompter recorded.
 */
#include "ShellFixture.h"

#include "data/InitialData.h"
#include "data/Settings.h"
#include "shell/MainWindowPreparation.h"
#include "shell/OperationLog.h"
#include "shell/RestoreOffer.h"

#include <QDir>
#include <QTest>

namespace {

using Step = MainWindowPreparation::Step;

// The steps before `step`, in their order.
QList<Step> stepsBefore(Step step)
{
    // The prefix of allSteps() that ends just before `step`, e.g. the first two steps for the
    // third one. If `step` is not in the list, indexOf gives -1, and mid(0, -1) returns the whole
    // list.
    const QList<Step> all = MainWindowPreparation::allSteps();
    return all.mid(0, all.indexOf(step));
}

} // namespace

// QTest::addColumn and QFETCH need both enums registered as metatypes, since both are used as data
// columns.
Q_DECLARE_METATYPE(MainWindowPreparation::Step)
Q_DECLARE_METATYPE(RestoreOffer::Outcome)

class tst_MainWindowPreparation : public QObject
{
    Q_OBJECT

private slots:
    void everyStepInOrder();
    void firstFailureStops_data();
    void firstFailureStops();
    void restoreOfferAnswers_data();
    void restoreOfferAnswers();
    void switchesToTheChosenDatabase();
    void countersFromTheMenu();
};

void tst_MainWindowPreparation::everyStepInOrder()
{
    ShellFixture f;
    ShellFixture::addVisit(f.db(), QStringLiteral("2024-05-01 00:00:00"));
    ShellFixture::addVisit(f.db(), QStringLiteral("2024-05-02 10:00:00"),
                           QStringLiteral("2024-05-03 09:00:00"));
    ShellFixture::addVisit(f.db(), QStringLiteral("2024-05-03 08:00:00"));
    ShellFixture::addAccount(f.db(), QStringLiteral("clerk"), QVariant(), QStringLiteral("操作员"));
    f.context.session().lastLoginTime = QStringLiteral("2024-05-01 08:00:00");

    // The fixture logs in as admin with administrator permission; the welcome line and the log row
    // checked below both depend on that login.
    const MainWindowPreparation::Result result = MainWindowPreparation::run(f.context);

    QCOMPARE(result.done, MainWindowPreparation::allSteps());
    QVERIFY(result.complete());
    QVERIFY(!result.restore);
    QVERIFY(f.prompter.shown.isEmpty());
    // Of the three May visits, the one entered at exactly 00:00:00 on the first is not counted, so
    // 3 visits give 2.
    QCOMPARE(result.month, 2); // not the entry at midnight on the first
    // Only the 05-03 08:00 visit entered on the fixture's day. Only the 05-02 visit left that day,
    // at 05-03 09:00, so both counts are 1.
    QCOMPARE(result.enteredToday, 1);
    QCOMPARE(result.leftToday, 1);
    // The last-login part is the time set into the session before the run, not the time of this
    // login.
    QCOMPARE(result.welcomeLine,
             QStringLiteral("欢迎您登陆 admin,权限：管理员 您上次登陆时间为：2024-05-01 08:00:00"));
    QCOMPARE(ShellFixture::logRows(f.db()),
             QStringList {QStringLiteral("admin|登陆系统|2024-05-03 14:07:09")});
    const Settings &settings = f.context.session().settings;
    QCOMPARE(settings.billingMode, QStringLiteral("按天数计算"));
    QCOMPARE(settings.lotName, QStringLiteral("澜岫停车场"));
    const ReferenceLists &lists = f.context.referenceLists();
    QCOMPARE(lists.categories,
             QStringList({QStringLiteral("小车"), QStringLiteral("摩托"), QStringLiteral("大车")}));
    QCOMPARE(lists.units.size(), 3);
    // The accounts come back with the one added by the fixture first, then "clerk".
    QCOMPARE(lists.accounts, QStringList({QStringLiteral("admin"), QStringLiteral("clerk")}));
    // Clocked in last: a new duty row, no message.
    QVERIFY(f.context.session().onShift);
    QVERIFY(result.clockInMessage.isEmpty());
    QCOMPARE(f.db()
                 .scalar(QStringLiteral("select 上班时间 from 上班表 where 操作员 = :o and 下班时间 is NULL"),
                         {{QStringLiteral(":o"), QStringLiteral("admin")}})
                 .toString(),
             QStringLiteral("2024-05-03 14:07:09"));
}

void tst_MainWindowPreparation::firstFailureStops_data()
{
    // Each statement breaks the database so that exactly one step fails and every step before it
    // still succeeds.
    QTest::addColumn<QStringList>("statements"); // run on the database first
    QTest::addColumn<Step>("failed");

    QTest::newRow("visit table gone: the month")
        << QStringList {QStringLiteral("drop table 数据表")} << Step::CountMonth;
    // The view keeps ID and the entry time but has no exit time, so counting the month still works
    // and counting today's exits fails.
    QTest::newRow("no exit times: today")
        << QStringList({QStringLiteral("alter table 数据表 rename to 旧数据表"),
                        QStringLiteral("create view 数据表 as select ID, 进入时间 from 旧数据表")})
        << Step::CountToday;
    // Row 12 of the settings table must hold a number; a non-numeric value makes the positional
    // settings step fail.
    QTest::newRow("free minutes not a number: positional settings")
        << QStringList {QStringLiteral("update 设置表 set 值='十五' where ID=12")}
        << Step::LoadPositionalSettings;
    QTest::newRow("log table gone: the login's log line")
        << QStringList {QStringLiteral("drop table 日志表")} << Step::LogLogin;
    QTest::newRow("hours per day not a number: named settings")
        << QStringList {QStringLiteral("update 设置表 set 值='x' where 名称='几小时算一天'")}
        << Step::LoadNamedSettings;
    QTest::newRow("categories") << QStringList {QStringLiteral("drop table 类别表")} << Step::LoadCategories;
    QTest::newRow("units") << QStringList {QStringLiteral("drop table 单位表")} << Step::LoadUnits;
    QTest::newRow("accounts") << QStringList {QStringLiteral("drop table 登陆表")} << Step::LoadAccounts;
    QTest::newRow("duty table gone: the clock-in")
        << QStringList {QStringLiteral("drop table 上班表")} << Step::ClockIn;
}

// A failure ends the preparation at its step, with the database's text; what
// ran before stays done (the login's log line among it).
void tst_MainWindowPreparation::firstFailureStops()
{
    QFETCH(QStringList, statements);
    QFETCH(Step, failed);

    ShellFixture f;
    for (const QString &statement : statements)
        f.db().execute(statement);
    // If the restore question is shown, it is answered No, so no restore is attempted and the
    // failure stays as it is.
    f.prompter.answers = {false};

    const MainWindowPreparation::Result result = MainWindowPreparation::run(f.context);

    QCOMPARE(result.done, stepsBefore(failed));
    QCOMPARE(result.failed, failed);
    // The backup is a file: a station on the server is told what the server said.
    const bool offered
        = (failed == Step::OpenDatabase || failed == Step::CountMonth) && !TestDatabase::onServer();
    QCOMPARE(result.restore.has_value(), offered);
    if (offered) {
        QCOMPARE(f.prompter.texts(), QStringList {RestoreOffer::question()});
        QCOMPARE(f.prompter.shown.first().icon, Prompter::Icon::Question);
    } else {
        QVERIFY(f.prompter.shown.isEmpty());
        QVERIFY(!result.error.isEmpty());
    }
    // A run that got past LogLogin must have written exactly one log row; a run that stopped
    // earlier must have written none.
    const bool logged = result.reached(Step::LogLogin);
    // In the LogLogin row the log table has been dropped, so its rows cannot be read.
    if (failed != Step::LogLogin)
        QCOMPARE(ShellFixture::logRows(f.db()).size(), logged ? 1 : 0);
    // The categories are filled only if their step ran, so a failure before it leaves the list
    // empty.
    QCOMPARE(f.context.referenceLists().categories.isEmpty(), !result.reached(Step::LoadCategories));
    // The clock-in is the last step: whatever failed, the operator is not on shift.
    QVERIFY(!f.context.session().onShift);
}

void tst_MainWindowPreparation::restoreOfferAnswers_data()
{
    // A missing file makes OpenDatabase fail; a dropped visit table makes CountMonth fail.
    QTest::addColumn<bool>("fileMissing"); // else the visit table is gone
    QTest::addColumn<bool>("backup");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<RestoreOffer::Outcome>("outcome");

    QTest::newRow("chosen file missing, No") << true << true << false << RestoreOffer::Outcome::Declined;
    QTest::newRow("chosen file missing, Yes") << true << true << true << RestoreOffer::Outcome::Restored;
    QTest::newRow("unreadable, Yes, no backup") << false << false << true << RestoreOffer::Outcome::Failed;
}

void tst_MainWindowPreparation::restoreOfferAnswers()
{
    QFETCH(bool, fileMissing);
    QFETCH(bool, backup);
    QFETCH(bool, answer);
    QFETCH(RestoreOffer::Outcome, outcome);

    ShellFixture f;
    // Writes a backup file under the offer's backup name in the fixture's directory, filled with
    // the initial content and a different lot name. The connection is dropped at the end of the
    // block, before the run.
    if (backup) {
        InitialContent content;
        content.lotName = QStringLiteral("备份停车场");
        std::unique_ptr<Db> file = Db::createFile(QDir(f.dir()).filePath(RestoreOffer::backupFileName()),
                                                  TestDatabase::password());
        InitialData::populate(*file, content);
    }
    // The session points at a file name that was never created, so the database cannot be opened.
    if (fileMissing)
        f.context.session().databasePath = QDir(f.dir()).filePath(QStringLiteral("其他.fdm"));
    else
        f.db().execute(QStringLiteral("drop table 数据表"));
    f.prompter.answers = {answer};

    const MainWindowPreparation::Result result = MainWindowPreparation::run(f.context);

    QCOMPARE(result.failed, fileMissing ? Step::OpenDatabase : Step::CountMonth);
    QCOMPARE(result.done, stepsBefore(*result.failed));
    // For a server database whose visit table is gone, no restore is offered, so the outcome
    // column does not apply.
    if (!fileMissing && TestDatabase::onServer()) {
        // A server that fails: its text, and no file put in its place.
        QVERIFY(!result.restore);
        QVERIFY(!result.error.isEmpty());
        return;
    }
    QCOMPARE(result.restore, outcome);
    // The question was the message: no database text is shown on top of it.
    QCOMPARE(f.prompter.shown.size(), answer ? 2 : 1);
}

// The login's connection is on the file the login read; the run works on the
// one chosen in the path box.
void tst_MainWindowPreparation::switchesToTheChosenDatabase()
{
    ShellFixture f;
    // A second database with the initial rows and a single visit. It is closed so that the run
    // opens it by its path.
    TestDatabase chosen(TestDatabase::WithInitialRows);
    ShellFixture::addVisit(chosen.db(), QStringLiteral("2024-05-03 08:00:00"));
    chosen.close();
    f.context.session().databasePath = chosen.path();

    const MainWindowPreparation::Result result = MainWindowPreparation::run(f.context);

    QVERIFY(result.complete());
    QCOMPARE(f.context.db().target(), chosen.path());
    // The one visit in the chosen file is counted, not the visits in the fixture's database.
    QCOMPARE(result.month, 1);
    QCOMPARE(ShellFixture::logRows(f.context.db()).size(), 1);
    // Closing the switched connection lets a new connection read the login's file, which must not
    // have received the login's log line.
    f.context.closeDb();
    QVERIFY(ShellFixture::logRows(*f.newConnection()).isEmpty());
}

// The menu's refresh counts again and touches nothing else.
void tst_MainWindowPreparation::countersFromTheMenu()
{
    ShellFixture f;
    ShellFixture::addVisit(f.db(), QStringLiteral("2024-05-03 08:00:00"),
                           QStringLiteral("2024-05-03 09:00:00"));

    const MainWindowPreparation::Result result = MainWindowPreparation::refreshCounters(f.context);

    // refreshCounters runs only the first three steps, in the same order as run.
    QCOMPARE(result.done, QList<Step>({Step::OpenDatabase, Step::CountMonth, Step::CountToday}));
    QVERIFY(result.complete());
    QCOMPARE(result.month, 1);
    QCOMPARE(result.enteredToday, 1);
    QCOMPARE(result.leftToday, 1);
    QVERIFY(ShellFixture::logRows(f.db()).isEmpty());
    QVERIFY(f.context.referenceLists().categories.isEmpty());
}

QTEST_GUILESS_MAIN(tst_MainWindowPreparation)
#include "tst_MainWindowPreparation.moc"
