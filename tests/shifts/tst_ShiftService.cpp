/*
 * Tests ShiftService against the fixture's database: clock-in, the takings computation (xiaban),
 * clock-out, and the shift detail queries. Most cases build a Shift, which opens an admin duty row
 * and marks the session on shift. They then add money rows, let compute fill the SettlementForm,
 * and call clockOut, which consumes scripted prompter answers in order. Checks read back duty
 * rows, settlements, log rows and the texts the prompter recorded, so each case shows both what
 * was stored and what the operator was asked. Table-driven cases pair each _data slot with the
 * slot of the same name through QFETCH.
 */
#include "ShiftFixture.h"

#include "charging/SettlementTicket.h"
#include "data/Schema.h"
#include "data/TextCodec.h"
#include "shifts/ShiftService.h"
#include "shifts/Takings.h"
#include "support/RecordingTicketPrinter.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTest>

using namespace ShiftFixture;
using ClockOut = ShiftService::ClockOut;

// Registering these enums as metatypes lets them serve as QTest column types and be read back with
// QFETCH.
Q_DECLARE_METATYPE(ShiftService::ClockOut)
Q_DECLARE_METATYPE(ShiftDetails::Kind)

namespace {

// An operator at work: the fixture logged in as "admin", a shift opened at
// 08:00 on the fixture's day, the clock at 14:07:09, the clock-out page.
struct Shift
{
    // Declared first so it is built before the constructor body uses it; it supplies the database,
    // session context, clock and prompter for everything below.
    ShellFixture f;
    // One form shared by compute and clockOut, so clockOut sees exactly what the last computation
    // filled in.
    SettlementForm form;
    // Port output goes to a real file in the fixture's folder; template prints and previews are
    // only recorded in calls.
    RecordingTicketPrinter printer;

    // An empty start opens no duty row, while onShift is still set. This lets a test have the
    // session claim a shift that the database does not hold.
    explicit Shift(const QString &start = QStringLiteral("2024-05-03 08:00:00"))
    {
        if (!start.isEmpty())
            openShift(f.db(), Admin, start);
        f.context.session().onShift = true;
    }
    Db &db() { return f.db(); }
    // xiaban returns false when it refuses to compute; the refusal text then sits in the prompter.
    bool compute() { return ShiftService::xiaban(f.context, form); }
    // Answers replace any left from an earlier call and are taken in order; a question with no
    // answer left gets No. formChanged is handed through so a test can look at the form while
    // clockOut runs.
    ClockOut clockOut(const QList<bool> &answers, const std::function<void()> &formChanged = {})
    {
        f.prompter.answers = answers;
        return ShiftService::clockOut(f.context, form, printer, formChanged);
    }
    QStringList amounts() const
    {
        // Order is release, monthly fees, recharges, total, which is the order the data rows pass
        // to shown().
        return {form.releaseTakings, form.monthlyFeeTakings, form.rechargeTakings, form.totalTakings};
    }
    // Everything a clock-out writes, to show that nothing was.
    QStringList written() { return dutyRows(db()) + settlements(db()) + ShellFixture::logRows(db()); }
};

// Amounts as the page shows them.
QStringList shown(std::initializer_list<qint64> amounts)
{
    // Turns numbers into the decimal text the form holds, e.g. {42, 200, 50, 292} becomes "42",
    // "200", "50", "292".
    QStringList texts;
    for (qint64 amount : amounts)
        texts.append(QString::number(amount));
    return texts;
}

qint64 count(Db &db, const QString &table)
{
    // Used to show a table stayed empty after a failed clock-out; the table name is pasted into
    // the SQL, so only fixed names are passed.
    return integerOf(db.scalar(QStringLiteral("select count(*) from ") + table), table);
}

} // namespace

// Qt Test runs these slots in declaration order; each foo_data slot supplies the rows for foo.
class tst_ShiftService : public QObject
{
    Q_OBJECT

private slots:
    void clockIn_data();
    void clockIn();
    void takingsWindow_data();
    void takingsWindow();
    void computationRefused_data();
    void computationRefused();
    void computationFromTheFirstOpenRow();
    void clockOutStoresTheSettlement();
    void clockOutDoesNothing_data();
    void clockOutDoesNothing();
    void clockOutIsOneTransaction_data();
    void clockOutIsOneTransaction();
    void moneyTakenAfterTheComputationIsSettled_data();
    void moneyTakenAfterTheComputationIsSettled();
    void settlementsOfADayAddUpToTheMoneyTaken();
    void settlementTicket_data();
    void settlementTicket();
    void detailLists_data();
    void detailLists();
    void detailListsNeedAnOpenShift();
};

void tst_ShiftService::clockIn_data()
{
    // An empty end field is inserted as NULL, which makes that row an open shift.
    QTest::addColumn<QStringList>("before"); // duty rows "start|operator|end"
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QStringList>("after");

    const QString now = QStringLiteral("2024-05-03 14:07:09");
    // Empty table: clock-in adds an open admin row stamped with the fixture clock's 14:07:09.
    QTest::newRow("first shift") << QStringList {} << QString()
                                 << QStringList {now + QStringLiteral("|admin|")};
    // Neither the admin's closed row nor the clerk's open row counts as the admin's open shift, so
    // a third row is added.
    QTest::newRow("earlier shift closed, another operator's open")
        << QStringList {QStringLiteral("2024-05-02 08:00:00|admin|2024-05-02 18:00:00"),
                        QStringLiteral("2024-05-03 07:00:00|clerk|")}
        << QString()
        << QStringList {QStringLiteral("2024-05-02 08:00:00|admin|2024-05-02 18:00:00"),
                        QStringLiteral("2024-05-03 07:00:00|clerk|"), now + QStringLiteral("|admin|")};
    // An admin row left open is continued rather than duplicated; the returned message carries its
    // start time, with \r line breaks.
    QTest::newRow("shift left open continues from its start")
        << QStringList {QStringLiteral("2024-05-02 08:00:00|admin|")}
        << QStringLiteral(
               "您上次没有执行下班操作，\r上班时间为：2024-05-02 08:00:00\r注意：系统已改为上班状态。")
        << QStringList {QStringLiteral("2024-05-02 08:00:00|admin|")};
}

void tst_ShiftService::clockIn()
{
    QFETCH(QStringList, before);
    QFETCH(QString, message);
    QFETCH(QStringList, after);

    ShellFixture f;
    for (const QString &row : before) {
        const QStringList fields = row.split(QLatin1Char('|'));
        // NULL, not an empty string, marks an open row, so the empty third field becomes an
        // invalid QVariant.
        f.db().execute(QStringLiteral("insert into 上班表(上班时间,操作员,下班时间) values(:s,:o,:e)"),
                       {{QStringLiteral(":s"), fields[0]},
                        {QStringLiteral(":o"), fields[1]},
                        {QStringLiteral(":e"), fields[2].isEmpty() ? QVariant() : QVariant(fields[2])}});
    }
    // Precondition: a fresh fixture starts off shift, so the check below proves clockIn set it.
    QVERIFY(!f.context.session().onShift);

    // clockIn returns the text for the window to show instead of showing it; nullopt means no
    // text, compared here as an empty string.
    const std::optional<QString> shown = ShiftService::clockIn(f.context);

    QCOMPARE(shown.value_or(QString()), message);
    QVERIFY(f.context.session().onShift);
    QCOMPARE(dutyRows(f.db()), after);
    // The window shows the message; the logic shows nothing itself.
    QVERIFY(f.prompter.shown.isEmpty());
}

void tst_ShiftService::takingsWindow_data()
{
    QTest::addColumn<MoneyList>("money");
    QTest::addColumn<QStringList>("amounts"); // release, fees, recharges, total

    // Builds a Money row on the fixture's day; the operator defaults to Admin.
    const auto m = [](Money::Kind kind, const char *time, qint64 amount, const QString &who = Admin) {
        return Money {kind, who, QStringLiteral("2024-05-03 ") + QString::fromLatin1(time), amount};
    };
    QTest::newRow("nothing taken") << MoneyList {} << shown({0, 0, 0, 0});
    // Releases 30 + 12 = 42, fees 200, recharges 50, so the total is 42 + 200 + 50 = 292.
    QTest::newRow("each kind since the start")
        << MoneyList {m(Money::Release, "09:00:00", 30), m(Money::Release, "09:30:00", 12),
                      m(Money::Fee, "10:00:00", 200), m(Money::Recharge, "11:00:00", 50)}
        << shown({42, 200, 50, 292});
    // The window includes the shift start 08:00:00 and excludes 07:59:59, giving 10 + 100 + 5 =
    // 115.
    QTest::newRow("the start's second counts, the one before not")
        << MoneyList {m(Money::Release, "08:00:00", 10), m(Money::Release, "07:59:59", 20),
                      m(Money::Fee, "08:00:00", 100),    m(Money::Fee, "07:59:59", 100),
                      m(Money::Recharge, "08:00:00", 5), m(Money::Recharge, "07:59:59", 5)}
        << shown({10, 100, 5, 115});
    // Only the admin's own 7 is counted; the clerk's money in all three kinds is ignored.
    QTest::newRow("other operators' money")
        << MoneyList {m(Money::Release, "09:00:00", 30, Clerk), m(Money::Fee, "09:00:00", 200, Clerk),
                      m(Money::Recharge, "09:00:00", 50, Clerk), m(Money::Release, "09:00:00", 7)}
        << shown({7, 0, 0, 7});
    // Recharge amounts of zero or below are left out, so only the 40 counts.
    QTest::newRow("deductions at release are no recharge")
        << MoneyList {m(Money::Recharge, "09:00:00", -20), m(Money::Recharge, "09:10:00", 0),
                      m(Money::Recharge, "09:20:00", 40)}
        << shown({0, 0, 40, 40});
    // InLot money reaches none of the four amounts.
    QTest::newRow("vehicles still in the lot")
        << MoneyList {m(Money::InLot, "09:00:00", 15)} << shown({0, 0, 0, 0});
}

void tst_ShiftService::takingsWindow()
{
    QFETCH(MoneyList, money);
    QFETCH(QStringList, amounts);

    // Opens the admin row at 08:00:00, the start every expected amount is measured from.
    Shift s;
    add(s.db(), money);
    QVERIFY(s.compute());
    QCOMPARE(s.amounts(), amounts);
    // The form also records whose shift and which open row's start were used.
    QCOMPARE(s.form.shiftOperator, Admin);
    QCOMPARE(s.form.shiftStart, QStringLiteral("2024-05-03 08:00:00"));
    // A successful computation shows nothing to the operator.
    QVERIFY(s.f.prompter.shown.isEmpty());
}

void tst_ShiftService::computationRefused_data()
{
    QTest::addColumn<bool>("onShift");
    QTest::addColumn<QString>("openShift"); // the admin's open duty row's start; empty: none
    QTest::addColumn<QString>("message");

    // The duty row exists, but the session flag alone is enough to refuse.
    QTest::newRow("not on shift") << false << QStringLiteral("2024-05-03 08:00:00")
                                  << ShiftService::notOnShiftMessage();
    // Empty start: the session claims a shift but no open row exists, so the open-row check
    // refuses.
    QTest::newRow("duty row closed meanwhile") << true << QString() << ShiftService::noOpenShiftMessage();
}

void tst_ShiftService::computationRefused()
{
    QFETCH(bool, onShift);
    QFETCH(QString, openShift);
    QFETCH(QString, message);

    Shift s(openShift);
    add(s.db(), Money {Money::Release, Admin, QStringLiteral("2024-05-03 09:00:00"), 30});
    // Overrides the flag that the Shift constructor always sets to true.
    s.f.context.session().onShift = onShift;
    QVERIFY(!s.compute());
    QCOMPARE(s.f.prompter.texts(), QStringList {message});
    // Even with a 30 release present, a refused computation leaves the form uncomputed with a zero
    // total.
    QVERIFY(!s.form.computed());
    QCOMPARE(s.form.totalTakings, QStringLiteral("0"));
}

// Two stations opened a row each: the takings and the settlement start at the
// first one opened; the ticket box follows the automatic printing setting.
void tst_ShiftService::computationFromTheFirstOpenRow()
{
    // The constructor inserts the 10:00 row before the 08:00 row below. The expected start of
    // 10:00 shows "first" means first inserted, not earliest.
    Shift s(QStringLiteral("2024-05-03 10:00:00"));
    openShift(s.db(), Admin, QStringLiteral("2024-05-03 08:00:00"));
    add(s.db(), Money {Money::Release, Admin, QStringLiteral("2024-05-03 09:00:00"), 30});
    s.f.context.session().settings.autoPrint = true;
    QVERIFY(s.compute());
    // The 09:00 release lies before the chosen 10:00 start, hence the zero total.
    QCOMPARE(s.form.shiftStart, QStringLiteral("2024-05-03 10:00:00"));
    QCOMPARE(s.form.totalTakings, QStringLiteral("0"));
    // With automatic printing on, the computation ticks the print-ticket box.
    QVERIFY(s.form.printTicket);
}

void tst_ShiftService::clockOutStoresTheSettlement()
{
    Shift s;
    // Opened after the constructor's 08:00 row, so the computation starts at 08:00 and takes 30 +
    // 200 = 230.
    openShift(s.db(), Admin, QStringLiteral("2024-05-03 09:00:00")); // a second station's row
    add(s.db(),
        {Money {Money::Release, Admin, QStringLiteral("2024-05-03 09:00:00"), 30},
         Money {Money::Fee, Admin, QStringLiteral("2024-05-03 10:00:00"), 200}});
    QVERIFY(s.compute());
    // The clock-out time becomes the end of every duty row, the settlement's time and the log
    // line's time.
    s.f.clock.set(at(QStringLiteral("2024-05-03 17:30:00")));

    // One Yes, to the clock-out question; no amount-changed question follows because no money
    // arrived after the computation.
    QCOMPARE(s.clockOut({true}), ClockOut::Done);

    QCOMPARE(s.f.prompter.texts(),
             QStringList({ShiftService::clockOutQuestion(), ShiftService::clockOutDoneMessage()}));
    QCOMPARE(s.f.prompter.shown.first().kind, QStringLiteral("yesno"));
    QCOMPARE(s.f.prompter.shown.first().caption, QStringLiteral("提示"));
    QCOMPARE(s.f.prompter.shown.first().icon, Prompter::Icon::Question);
    // Both open admin rows are closed at the same time, not only the one the computation used.
    QCOMPARE(dutyRows(s.db()),
             QStringList({QStringLiteral("2024-05-03 08:00:00|admin|2024-05-03 17:30:00"),
                          QStringLiteral("2024-05-03 09:00:00|admin|2024-05-03 17:30:00")}));
    QCOMPARE(settlements(s.db()),
             QStringList {
                 QStringLiteral("2024-05-03 17:30:00|admin|2024-05-03 08:00:00|2024-05-03 17:30:00|0|230")});
    QCOMPARE(ShellFixture::logRows(s.db()),
             QStringList {QStringLiteral("admin|下班登记,admin|2024-05-03 17:30:00")});
    // A completed clock-out takes the session off shift.
    QVERIFY(!s.f.context.session().onShift);
}

void tst_ShiftService::clockOutDoesNothing_data()
{
    QTest::addColumn<bool>("computed");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("closedElsewhere"); // another station clocked out after the computation
    QTest::addColumn<ClockOut>("outcome");
    QTest::addColumn<QStringList>("shown");

    // Without a computation clockOut returns before asking anything.
    QTest::newRow("page not computed")
        << false << QList<bool> {true} << false << ClockOut::NotComputed << QStringList {};
    QTest::newRow("No at the question") << true << QList<bool> {false} << false << ClockOut::Declined
                                        << QStringList {ShiftService::clockOutQuestion()};
    // The shift is closed after the question is answered Yes, so the refusal comes second.
    QTest::newRow("shift closed at another station")
        << true << QList<bool> {true} << true << ClockOut::Refused
        << QStringList {ShiftService::clockOutQuestion(), ShiftService::noOpenShiftMessage()};
}

void tst_ShiftService::clockOutDoesNothing()
{
    QFETCH(bool, computed);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, closedElsewhere);
    QFETCH(ClockOut, outcome);
    QFETCH(QStringList, shown);

    Shift s;
    add(s.db(), Money {Money::Release, Admin, QStringLiteral("2024-05-03 09:00:00"), 30});
    if (computed)
        QVERIFY(s.compute());
    if (closedElsewhere)
        s.db().execute(QStringLiteral("update 上班表 set 下班时间 = '2024-05-03 14:00:00'"));
    // Snapshot of every table a clock-out writes, compared afterwards to prove nothing changed.
    const QStringList before = s.written();

    QCOMPARE(s.clockOut(answers), outcome);
    QCOMPARE(s.f.prompter.texts(), shown);
    QCOMPARE(s.written(), before);
    // None of these outcomes takes the operator off shift.
    QVERIFY(s.f.context.session().onShift);
}

void tst_ShiftService::clockOutIsOneTransaction_data()
{
    QTest::addColumn<QString>("table"); // dropped: the write to it fails

    // The duty rows are closed first, the settlement stored next, the log line last.
    QTest::newRow("settlement fails after the duty rows") << QStringLiteral("结算表");
    QTest::newRow("log line fails after the settlement") << QStringLiteral("日志表");
}

void tst_ShiftService::clockOutIsOneTransaction()
{
    QFETCH(QString, table);

    Shift s;
    add(s.db(), Money {Money::Release, Admin, QStringLiteral("2024-05-03 09:00:00"), 30});
    QVERIFY(s.compute());
    // Once its table is gone, the write to that table throws DbError inside clockOut.
    s.db().execute(QStringLiteral("drop table ") + table);

    // The exception leaves clockOut uncaught; the checks below show the earlier writes were rolled
    // back.
    QVERIFY_THROWS_EXCEPTION(DbError, s.clockOut({true}));

    // The duty row is open again, although closing it was the first write.
    QCOMPARE(dutyRows(s.db()), QStringList {QStringLiteral("2024-05-03 08:00:00|admin|")});
    // Whichever of the two tables still exists must hold no row from the failed attempt.
    if (table != u"结算表")
        QCOMPARE(count(s.db(), QStringLiteral("结算表")), 0);
    if (table != u"日志表")
        QCOMPARE(count(s.db(), QStringLiteral("日志表")), 0);
    QVERIFY(s.f.context.session().onShift);

    // Nothing stays open: the operator can try again once the fault is mended.
    s.db().execute(s.db().dialect().createTable(Schema::table(table)));
    // Clears the texts recorded during the failed attempt before the retry.
    s.f.prompter.shown.clear();
    // Succeeds only if the failed attempt left no transaction or lock behind.
    QCOMPARE(s.clockOut({true}), ClockOut::Done);
    QCOMPARE(settlements(s.db()).size(), 1);
}

void tst_ShiftService::moneyTakenAfterTheComputationIsSettled_data()
{
    QTest::addColumn<bool>("goOn"); // the answer to the new amount

    QTest::newRow("operator goes on") << true;
    QTest::newRow("operator stops") << false;
}

// A vehicle released by the same operator at another station after the page
// was computed belongs to this settlement; one released a moment after the
// clock-out, by a station whose clock is a second ahead, does not.
void tst_ShiftService::moneyTakenAfterTheComputationIsSettled()
{
    QFETCH(bool, goOn);

    Shift s;
    add(s.db(),
        {Money {Money::Release, Admin, QStringLiteral("2024-05-03 09:00:00"), 30},
         Money {Money::Fee, Admin, QStringLiteral("2024-05-03 10:00:00"), 100}});
    QVERIFY(s.compute());
    // 30 released plus 100 in fees before the new money arrives.
    QCOMPARE(s.form.totalTakings, QStringLiteral("130"));
    // Added after the computation: 20 at 14:10, 50 at 14:15, and 8 at 14:15:01, one second after
    // the clock-out time set below.
    add(s.db(),
        {Money {Money::Release, Admin, QStringLiteral("2024-05-03 14:10:00"), 20},
         Money {Money::Recharge, Admin, QStringLiteral("2024-05-03 14:15:00"), 50},
         Money {Money::Release, Admin, QStringLiteral("2024-05-03 14:15:01"), 8}});
    // At 14:15:00 the 8 released at 14:15:01 falls outside the settlement, while the 20 and 50
    // fall inside.
    s.f.clock.set(at(QStringLiteral("2024-05-03 14:15:00")));

    // What the page showed when the operator was asked.
    QStringList shownWhenAsked;
    // Yes to the clock-out question, then goOn to the amount-changed question. The callback keeps
    // only the first amounts it sees, i.e. the recomputed form at the moment of asking.
    const ClockOut outcome = s.clockOut({true, goOn}, [&] {
        if (shownWhenAsked.isEmpty())
            shownWhenAsked = s.amounts();
    });

    // Releases 30 + 20 = 50, fees 100, recharges 50, total 200; the 8 is excluded.
    QCOMPARE(shownWhenAsked, shown({50, 100, 50, 200}));
    QCOMPARE(s.f.prompter.texts().mid(0, 2),
             QStringList({ShiftService::clockOutQuestion(),
                          QStringLiteral("收款金额已更新为 200 元，是否继续下班结算？")}));
    QCOMPARE(s.f.prompter.shown.at(1).kind, QStringLiteral("yesno"));
    // The form keeps the recomputed amounts whichever answer was given.
    QCOMPARE(s.amounts(), shown({50, 100, 50, 200}));
    if (goOn) {
        QCOMPARE(outcome, ClockOut::Done);
        QCOMPARE(settlements(s.db()),
                 QStringList {QStringLiteral(
                     "2024-05-03 14:15:00|admin|2024-05-03 08:00:00|2024-05-03 14:15:00|0|200")});
    } else {
        QCOMPARE(outcome, ClockOut::Declined);
        // Only the two questions were shown, with no completion message after stopping.
        QCOMPARE(s.f.prompter.shown.size(), 2);
        QCOMPARE(settlements(s.db()), QStringList {});
        QCOMPARE(dutyRows(s.db()), QStringList {QStringLiteral("2024-05-03 08:00:00|admin|")});
        QVERIFY(s.f.context.session().onShift);
    }
}

// Shifts one after another, one left open and continued at the next login,
// with money taken after each computation and at the edges of the shifts: the
// settlements add up to what the operator took in the day.
void tst_ShiftService::settlementsOfADayAddUpToTheMoneyTaken()
{
    ShellFixture f;
    SettlementForm form;
    RecordingTicketPrinter printer;
    // Forces the session off shift before clockIn, as a new login would. clockIn then either opens
    // a row at that time or continues the admin's open one.
    const auto login = [&](const char *time) {
        f.clock.set(at(QStringLiteral("2024-05-03 ") + QString::fromLatin1(time)));
        f.context.session().onShift = false;
        ShiftService::clockIn(f.context);
    };
    const auto take = [&](Money::Kind kind, const char *time, qint64 amount, const QString &who = Admin) {
        add(f.db(), Money {kind, who, QStringLiteral("2024-05-03 ") + QString::fromLatin1(time), amount});
    };
    // Computes at one time, then takes 5 at exactly the clock-out second, then clocks out. The two
    // Yes answers cover the clock-out question and the amount-changed question this money causes.
    const auto computeThenClockOut = [&](const char *computed, const char *clockOut) {
        f.clock.set(at(QStringLiteral("2024-05-03 ") + QString::fromLatin1(computed)));
        QVERIFY(ShiftService::xiaban(f.context, form));
        // Taken between the computation and the clock-out, up to its very second.
        take(Money::Release, clockOut, 5);
        f.clock.set(at(QStringLiteral("2024-05-03 ") + QString::fromLatin1(clockOut)));
        f.prompter.answers = {true, true};
        QCOMPARE(ShiftService::clockOut(f.context, form, printer), ClockOut::Done);
    };

    // First shift: 30 + 300 + 50 plus the 5 at 10:00:00 is 385. The -20 deduction and the clerk's
    // 99 are left out.
    login("06:00:00");
    take(Money::Release, "06:00:00", 30);
    take(Money::Fee, "07:00:00", 300);
    take(Money::Recharge, "07:30:00", 50);
    take(Money::Recharge, "07:40:00", -20);
    take(Money::Release, "07:45:00", 99, Clerk);
    computeThenClockOut("09:59:00", "10:00:00");

    // The next shift starts one second after the last clock-out, so the 5 at 10:00:00 belongs to
    // the first settlement only.
    login("10:00:01");
    take(Money::Release, "10:00:01", 12);
    take(Money::Release, "13:00:00", 25);
    // 退出 without clock-out: the next login continues the shift.
    login("14:00:00");
    take(Money::Fee, "15:00:00", 150);
    take(Money::Recharge, "16:00:00", 0);
    // 12 + 25 + 150 + 5 = 192; the zero recharge is not counted.
    computeThenClockOut("17:00:00", "17:00:30");

    login("18:00:00");
    take(Money::Recharge, "19:00:00", 80);
    take(Money::Release, "20:00:00", 40, Clerk);
    // 80 plus the 5 at 23:59:59 is 85; the clerk's 40 is left out.
    computeThenClockOut("23:00:00", "23:59:59");

    QCOMPARE(settlements(f.db()).size(), 3);
    // A half-open day, [00:00 of the day, 00:00 of the next), bound to each query below.
    const SqlParams day = {{QStringLiteral(":o"), Admin},
                           {QStringLiteral(":from"), QStringLiteral("2024-05-03 00:00:00")},
                           {QStringLiteral(":to"), QStringLiteral("2024-05-04 00:00:00")}};
    const auto sum
        = [&](const char *sql) { return integerOf(f.db().scalar(QString::fromUtf8(sql), day), {}); };
    const qint64 settled
        = sum("select sum(总额) from 结算表 where 结算员 = :o and 时间 >= :from and 时间 < :to");
    // Recomputed straight from the source tables with the same rules: the admin's money only, and
    // only positive recharges.
    const qint64 taken
        = sum("select sum(总额) from 数据表 where 放行员 = :o and 离开时间 >= :from and 离开时间 < :to")
        + sum("select sum(月费) from 缴费记录表 where 操作员 = :o and 缴费时间 >= :from and 缴费时间 < :to")
        + sum("select sum(充值金额) from 充值记录表 where 操作员 = :o and 充值金额 > 0 "
              "and 充值时间 >= :from and 充值时间 < :to");
    QCOMPARE(taken, 30 + 300 + 50 + 5 + 12 + 25 + 150 + 5 + 80 + 5);
    // Equal sums, 385 + 192 + 85 = 662, show no money settled twice or missed across the shift
    // edges.
    QCOMPARE(settled, taken);
}

void tst_ShiftService::settlementTicket_data()
{
    QTest::addColumn<QString>("printMode");
    QTest::addColumn<bool>("portThere");
    QTest::addColumn<ClockOut>("outcome");
    QTest::addColumn<QString>("warning"); // empty: none

    // Mode "2" writes the ticket's lines to the port file.
    QTest::newRow("port") << QStringLiteral("2") << true << ClockOut::Done << QString();
    // Mode "2" with no port file: the settlement is already stored, but the outcome is
    // TicketFailed with the port warning.
    QTest::newRow("port missing") << QStringLiteral("2") << false << ClockOut::TicketFailed
                                  << SettlementTicket::portErrorMessage();
    // Mode "1" fills the settlement template, so the port file does not matter.
    QTest::newRow("template") << QStringLiteral("1") << false << ClockOut::Done << QString();
}

// The ticket comes after the settlement is stored: a ticket that does not print
// leaves the settlement in place and the operator on shift.
void tst_ShiftService::settlementTicket()
{
    QFETCH(QString, printMode);
    QFETCH(bool, portThere);
    QFETCH(ClockOut, outcome);
    QFETCH(QString, warning);

    Shift s;
    Settings &settings = s.f.context.session().settings;
    settings.printMode = printMode;
    settings.printerPort = QStringLiteral("小票打印机");
    settings.ticketHeader1 = QStringLiteral("澜岫停车场");
    settings.autoPrint = true;
    // The port is a file in the fixture's folder named by the printerPort setting.
    const QString port = QDir(s.f.dir()).filePath(settings.printerPort);
    if (portThere)
        QVERIFY(QFile(port).open(QIODevice::WriteOnly));
    add(s.db(), Money {Money::Release, Admin, QStringLiteral("2024-05-03 09:00:00"), 30});
    QVERIFY(s.compute());
    // autoPrint, set above, is what ticks the box during the computation.
    QVERIFY(s.form.printTicket);
    s.f.clock.set(at(QStringLiteral("2024-05-03 18:00:00")));

    QCOMPARE(s.clockOut({true}), outcome);

    // One settlement is stored in every row, including the one whose ticket failed.
    QCOMPARE(settlements(s.db()).size(), 1);
    QCOMPARE(s.f.context.session().onShift, outcome != ClockOut::Done);
    // Anything shown after the first two texts must be the row's warning, or nothing.
    QCOMPARE(s.f.prompter.texts().mid(2), warning.isEmpty() ? QStringList {} : QStringList {warning});
    if (outcome != ClockOut::Done)
        return;
    // The template path: the ticket goes to a preview of the settlement template with the values
    // recorded by the printer.
    if (printMode != u"2") {
        // The settlement template is shown in the preview, 收费次数 always empty.
        QCOMPARE(s.printer.calls.size(), 1);
        const RecordingTicketPrinter::TemplateCall &call = s.printer.calls.first();
        QCOMPARE(call.file, SettlementTicket::templateFile());
        QVERIFY(call.preview);
        QCOMPARE(call.value(QStringLiteral("收费总额")), QStringLiteral("30"));
        QCOMPARE(call.value(QStringLiteral("收费次数")), QString());
        QCOMPARE(call.value(QStringLiteral("下班时间")), QStringLiteral("2024-05-03 18:00:00"));
        return;
    }
    // Reads what mode "2" wrote to the port, decodes it from GB18030 and compares the first nine
    // CRLF-separated lines; the header appears twice.
    QFile ticket(port);
    QVERIFY(ticket.open(QIODevice::ReadOnly));
    const QByteArray bytes = ticket.readAll();
    QCOMPARE(
        TextCodec::fromGb18030(bytes).split(QStringLiteral("\r\n")).mid(0, 9),
        QStringList({QStringLiteral("澜岫停车场"), QStringLiteral("澜岫停车场"),
                     QStringLiteral("       收费结算清单    "), QStringLiteral("========================="),
                     QStringLiteral("操作员:admin"), QStringLiteral("上班时间:2024-05-03 08:00:00"),
                     QStringLiteral("下班时间:2024-05-03 18:00:00"), QStringLiteral("收费总额:30"),
                     QStringLiteral("实收总额: ")}));
}

void tst_ShiftService::detailLists_data()
{
    QTest::addColumn<ShiftDetails::Kind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstColumn");
    // Indexes refer to the money list in the test, matched through the ids that add() returns.
    QTest::addColumn<QList<int>>("rows"); // indexes into the money written, in the order written

    // Releases: only the admin's from 08:00:00 on, so rows 0 and 1. Row 2 is before the shift, row
    // 3 is the clerk's, and row 4 is InLot.
    QTest::newRow("收费") << ShiftDetails::Kind::Releases << QStringLiteral(" 交班收费明细 ")
                          << QStringLiteral("流水号") << QList<int> {0, 1};
    // Fees: row 6 at 07:00 is before the shift.
    QTest::newRow("缴费") << ShiftDetails::Kind::MonthlyFees << QStringLiteral(" 交班缴费明细 ")
                          << QStringLiteral("编号") << QList<int> {5};
    // Recharges: row 7 is a deduction and row 9 is the clerk's, leaving row 8.
    QTest::newRow("充值") << ShiftDetails::Kind::Recharges << QStringLiteral(" 交班充值明细 ")
                          << QStringLiteral("编号") << QList<int> {8};
}

void tst_ShiftService::detailLists()
{
    QFETCH(ShiftDetails::Kind, kind);
    QFETCH(QString, title);
    QFETCH(QString, firstColumn);
    QFETCH(QList<int>, rows);

    Shift s;
    const auto m = [](Money::Kind k, const char *time, qint64 amount, const QString &who = Admin) {
        return Money {k, who, QStringLiteral("2024-05-03 ") + QString::fromLatin1(time), amount};
    };
    const MoneyList money = {
        m(Money::Release, "08:00:00", 10), // 0
        m(Money::Release, "09:00:00", 20), // 1
        m(Money::Release, "07:59:59", 30), // 2: before the shift
        m(Money::Release, "09:00:00", 40, Clerk), // 3
        m(Money::InLot, "09:00:00", 0), // 4
        m(Money::Fee, "09:00:00", 200), // 5
        m(Money::Fee, "07:00:00", 200), // 6
        m(Money::Recharge, "09:00:00", -10), // 7: a deduction
        m(Money::Recharge, "09:10:00", 60), // 8
        m(Money::Recharge, "09:20:00", 70, Clerk), // 9
    };
    // add() returns each inserted row's id, kept in the same order as money.
    QList<qint64> ids;
    for (const Money &one : money)
        ids.append(add(s.db(), one));

    // details only builds the query (title, SQL, parameters); the test runs it itself.
    const std::optional<ShiftDetails::Query> query = ShiftService::details(s.f.context, kind);
    QVERIFY(query);
    QCOMPARE(query->title, title);
    QVERIFY(s.f.prompter.shown.isEmpty());

    DbRows result = s.db().exec(query->sql, query->params);
    // The first column, named per kind, holds the ids compared below.
    QCOMPARE(result.record().fieldName(0), firstColumn);
    QList<qint64> listed;
    while (result.next())
        listed.append(integerOf(result.value(0), firstColumn));
    // Sorted because the query's row order is not part of what is checked.
    std::sort(listed.begin(), listed.end());
    QList<qint64> expected;
    for (int index : rows)
        expected.append(ids.at(index));
    QCOMPARE(listed, expected);
}

// They do not ask whether the operator is on shift, only for the open duty row.
void tst_ShiftService::detailListsNeedAnOpenShift()
{
    // No duty row, yet the session is on shift.
    Shift s {QString()};
    // Refused with its own message, even though the session is on shift.
    QVERIFY(!ShiftService::details(s.f.context, ShiftDetails::Kind::Releases));
    QCOMPARE(s.f.prompter.texts(), QStringList {ShiftService::noShiftForDetailsMessage()});

    openShift(s.db(), Admin, QStringLiteral("2024-05-03 08:00:00"));
    // Off shift with an open row: the query is still built, because only the row counts.
    s.f.context.session().onShift = false;
    QVERIFY(ShiftService::details(s.f.context, ShiftDetails::Kind::Recharges));
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(tst_ShiftService)
#include "tst_ShiftService.moc"
