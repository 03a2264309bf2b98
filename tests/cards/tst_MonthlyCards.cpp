// The monthly card operations: the checks of each page in order and what each
// writes, the transaction around every operation, the lists and the reminder,
// and several stations recharging or issuing at once.

#include "CardFixture.h"

#include "cards/CardLists.h"
#include "cards/MonthlyCards.h"
#include "records/PagedTable.h"
#include "support/StationProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTextStream>

#include <cstring>
#include <functional>

using namespace CardFixture;

namespace {

const QDate Today(2024, 5, 3); // the fixture clock's day

// A valid issue form for card B001; each refusal row changes one or two fields of it. The opening
// amount is "0", so by default no recharge row is written.
IssueForm issueForm()
{
    IssueForm form;
    form.cardNo = QStringLiteral("B001");
    form.plate = QStringLiteral("粤B00001");
    form.category = QStringLiteral("小车");
    form.owner = QStringLiteral("李四");
    form.phone = QStringLiteral("139");
    form.fee = QStringLiteral("150");
    form.expiry = Today.addDays(30);
    form.openingAmount = QStringLiteral("0");
    return form;
}

// The balance is "0", not empty, so the check for an unloaded card passes unless a row clears it.
RechargeForm rechargeForm(const QString &card, const QString &amount)
{
    RechargeForm form;
    form.cardNo = card;
    form.amount = amount;
    form.balance = QStringLiteral("0");
    return form;
}

// A station in a process of its own: "recharge" adds 1 to card A001 `rows` times;
// "issue" issues cards C0 … C<rows-1> and prints how many it stored.
int runStation(const QStringList &args)
{
    QTextStream out(stdout);
    const QString role = args.value(0);
    const QString target = args.value(1);
    // Arguments in order: role, database path, a value handed to Db::open as it is, the number of
    // operations, and the operator name.
    const int rows = args.value(3).toInt();
    try {
        // Each station builds its own prompter, clock and context, so the two processes share
        // nothing but the database file.
        ScriptedPrompter prompter;
        FakeClock clock;
        ShellContext context(prompter, clock);
        context.setDb(Db::open(target, args.value(2)));
        context.session().currentOperator = args.value(4);
        int stored = 0;
        for (int i = 0; i < rows; ++i) {
            if (role == u"recharge") {
                // Counts only the recharges the call reports as stored.
                if (MonthlyCards::recharged(context.db(), QStringLiteral("A001"), 1, args.value(4),
                                            clock.now()))
                    ++stored;
            } else {
                IssueForm form = issueForm();
                // Both issuing stations use the same numbers C0 onward, so every card is contested
                // by both.
                form.cardNo = QStringLiteral("C%1").arg(i);
                form.plate = QStringLiteral("粤C%1").arg(i);
                // An opening amount of 10 makes each stored card also write a recharge row.
                form.openingAmount = QStringLiteral("10");
                if (MonthlyCards::issue(context, form))
                    ++stored;
            }
        }
        // The parent reads this single line through StationProcess::result; "ok N" gives the
        // number stored.
        out << "ok " << stored << Qt::endl;
        return 0;
    } catch (const DbError &error) {
        // Any DbError ends the station; the text is simplified so the report stays on one line.
        out << "error " << error.displayText().simplified() << Qt::endl;
        return 1;
    }
}

using Station = StationProcess;

// Returns the first column of every row, as text, in the order the query yields.
QStringList column(Db &db, const QString &sql, const SqlParams &params = {})
{
    QStringList values;
    DbRows rows = db.exec(sql, params);
    while (rows.next())
        values.append(rows.text(0));
    return values;
}

// Opens the query the way a grid does and returns the named column's text for every row, in the
// query's order.
QStringList listed(Db &db, const GridQuery &query, const QString &name)
{
    PagedTable table;
    table.open(db, query);
    const int index = table.columnIndex(name);
    QStringList values;
    for (qint64 row = 0; row < table.rowCount(); ++row)
        values.append(PagedTable::cellText(table.row(row)->at(index)));
    return values;
}

using Operation = std::function<bool(ShellContext &)>;

} // namespace

// Registering these types lets QTest data columns and QFETCH carry forms and operations.
Q_DECLARE_METATYPE(IssueForm)
Q_DECLARE_METATYPE(RechargeForm)
Q_DECLARE_METATYPE(Operation)

class TestMonthlyCards : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void issueRefuses_data();
    void issueRefuses();
    void issueStores_data();
    void issueStores();
    void renewRefuses_data();
    void renewRefuses();
    void renewSetsTheChosenExpiry();
    void rechargeRefuses_data();
    void rechargeRefuses();
    void rechargeReadsTheBalanceBack();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void deleteAndRetype();
    void uniqueIgnoresCase();
    void valuesAreData();
    void lists();
    void reminder();
    void concurrentRecharges();
    void duplicateIssueRace();

private:
    // Rebuilt by init for every test function and every data row, so each starts from the same
    // database.
    std::unique_ptr<ShellFixture> m_f;
};

// Each test starts with card A001 at balance 30, one payment row of 100 expiring 2024-06-01, and
// one recharge row of 30 leaving 30.
void TestMonthlyCards::init()
{
    m_f = std::make_unique<ShellFixture>();
    addCard(m_f->db(), QStringLiteral("A001"), QStringLiteral("粤A00001"), 30);
    m_f->db().execute(
        QStringLiteral("insert into 缴费记录表(卡号,车牌号,车辆类型,车主名,月费,操作员,缴费时间,到期时间) "
                       "values('A001','粤A00001','小车','张三',100,'admin','2024-05-01 09:00:00',"
                       "'2024-06-01 00:00:00')"));
    m_f->db().execute(QStringLiteral(
        "insert into 充值记录表(卡号,车牌号,车辆类型,车主名,充值金额,最新金额,操作员,充值时间) "
        "values('A001','粤A00001','小车','张三',30,30,'admin','2024-05-01 09:00:00')"));
}

void TestMonthlyCards::cleanup()
{
    // Drops the fixture, and with it the database, before the next row.
    m_f.reset();
}

// The row names record which check wins when several fail: an empty card before the fee, the
// opening amount before the duplicate check, the card number before the plate.
void TestMonthlyCards::issueRefuses_data()
{
    QTest::addColumn<IssueForm>("form");
    QTest::addColumn<QString>("message");

    auto with = [](const std::function<void(IssueForm &)> &change) {
        IssueForm form = issueForm();
        change(form);
        return form;
    };
    QTest::newRow("no card, bad fee: the card first") << with([](IssueForm &f) {
        f.cardNo.clear();
        f.fee = QStringLiteral("x");
    }) << MonthlyCards::CardEmpty.toString();
    QTest::newRow("fee with a letter")
        << with([](IssueForm &f) { f.fee = QStringLiteral("12a"); }) << MonthlyCards::FeeNotDigits.toString();
    QTest::newRow("empty fee") << with([](IssueForm &f) { f.fee.clear(); })
                               << MonthlyCards::FeeNotDigits.toString();
    QTest::newRow("decimal fee") << with([](IssueForm &f) { f.fee = QStringLiteral("1.5"); })
                                 << MonthlyCards::FeeNotDigits.toString();
    // A minus sign is not a digit, so a negative fee gets the digits message, not a range message.
    QTest::newRow("negative fee") << with([](IssueForm &f) { f.fee = QStringLiteral("-5"); })
                                  << MonthlyCards::FeeNotDigits.toString();
    // 2147483648 is one past the largest 32-bit signed value, which has a message of its own.
    QTest::newRow("fee beyond 32 bits") << with([](IssueForm &f) { f.fee = QStringLiteral("2147483648"); })
                                        << MonthlyCards::FeeTooLarge.toString();
    QTest::newRow("decimal opening amount, before the duplicate check") << with([](IssueForm &f) {
        f.openingAmount = QStringLiteral("1.5");
        f.cardNo = QStringLiteral("A001");
    }) << MonthlyCards::OpeningNotWhole.toString();
    QTest::newRow("opening amount with a letter")
        << with([](IssueForm &f) { f.openingAmount = QStringLiteral("5元"); })
        << MonthlyCards::OpeningNotWhole.toString();
    // The opening amount has no separate range message: 3000000000 gets the same message as a
    // decimal.
    QTest::newRow("opening amount beyond 32 bits")
        << with([](IssueForm &f) { f.openingAmount = QStringLiteral("3000000000"); })
        << MonthlyCards::OpeningNotWhole.toString();
    // Matching A001 in other letters counts as the same card, and it is reported before the plate,
    // which also matches.
    QTest::newRow("card exists, in other letters, before the plate") << with([](IssueForm &f) {
        f.cardNo = QStringLiteral("a001");
        f.plate = QStringLiteral("粤A00001");
    }) << MonthlyCards::CardExists.toString();
    QTest::newRow("plate exists, in other letters")
        << with([](IssueForm &f) { f.plate = QStringLiteral("粤a00001"); })
        << MonthlyCards::PlateExists.toString();
}

void TestMonthlyCards::issueRefuses()
{
    QFETCH(IssueForm, form);
    QFETCH(QString, message);
    // Every refusal shows exactly one message and leaves every table as it was.
    const QStringList before = snapshot(m_f->db());
    QVERIFY(!MonthlyCards::issue(m_f->context, form));
    QCOMPARE(m_f->prompter.texts(), QStringList {message});
    QCOMPARE(snapshot(m_f->db()), before);
}

void TestMonthlyCards::issueStores_data()
{
    QTest::addColumn<QString>("fee");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QDate>("expiry");
    QTest::addColumn<QStringList>("recharges");

    // The recharge column lists amount and resulting balance, joined by "|".
    QTest::newRow("no opening balance: no recharge row")
        << QStringLiteral("150") << QStringLiteral("0") << Today.addDays(30) << QStringList();
    QTest::newRow("opening balance 100") << QStringLiteral("150") << QStringLiteral("100")
                                         << Today.addDays(30) << QStringList {QStringLiteral("100|100")};
    // A fee of "007" is stored as the number 7, as feeValue from toLongLong shows.
    QTest::newRow("temporary card, fee with leading zeros")
        << QStringLiteral("007") << QStringLiteral("20") << MonthlyCards::temporaryCardExpiry()
        << QStringList {QStringLiteral("20|20")};
}

void TestMonthlyCards::issueStores()
{
    QFETCH(QString, fee);
    QFETCH(QString, opening);
    QFETCH(QDate, expiry);
    QFETCH(QStringList, recharges);

    IssueForm form = issueForm();
    form.fee = fee;
    form.openingAmount = opening;
    form.expiry = expiry;
    QVERIFY(MonthlyCards::issue(m_f->context, form));
    QCOMPARE(m_f->prompter.texts(), QStringList {MonthlyCards::Done.toString()});

    // The fixture clock's time; registration, payment and recharge times are all set to it, even
    // when there is no opening amount.
    const QString now = QStringLiteral("2024-05-03 14:07:09");
    // Expiry dates are stored at midnight.
    const QString expiryText = expiry.toString(u"yyyy-MM-dd") + QStringLiteral(" 00:00:00");
    const qint64 feeValue = fee.toLongLong();
    QCOMPARE(
        column(m_f->db(),
               QStringLiteral("select 车牌号||'|'||车辆类型||'|'||车主名||'|'||电话||'|'||月费||'|'||余额 "
                              "from 月卡表 where 卡号='B001'")),
        QStringList {QStringLiteral("粤B00001|小车|李四|139|%1|%2").arg(feeValue).arg(opening)});
    DbRows card = m_f->db().exec(
        QStringLiteral("select 注册时间,缴费时间,到期时间,充值时间 from 月卡表 where 卡号='B001'"));
    QVERIFY(card.next());
    QCOMPARE(card.text(0), now);
    QCOMPARE(card.text(1), now);
    QCOMPARE(card.text(2), expiryText);
    QCOMPARE(card.text(3), now);
    // The open result is finished before the next query runs.
    card.finish();
    QCOMPARE(column(m_f->db(),
                    QStringLiteral(
                        "select 车牌号||'|'||车辆类型||'|'||车主名||'|'||月费||'|'||操作员 from 缴费记录表 "
                        "where 卡号='B001'")),
             QStringList {QStringLiteral("粤B00001|小车|李四|%1|admin").arg(feeValue)});
    QCOMPARE(column(m_f->db(), QStringLiteral("select 到期时间 from 缴费记录表 where 卡号='B001'")),
             QStringList {expiryText});
    QCOMPARE(
        column(m_f->db(), QStringLiteral("select 充值金额||'|'||最新金额 from 充值记录表 where 卡号='B001'")),
        recharges);
}

void TestMonthlyCards::renewRefuses_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<QString>("message");

    QTest::newRow("no card, no fee: the card first")
        << QString() << QString() << MonthlyCards::CardEmpty.toString();
    // An empty fee has its own message on renewal, while on issue it falls under the digits
    // message.
    QTest::newRow("no fee") << QStringLiteral("A001") << QString() << MonthlyCards::FeeEmpty.toString();
    QTest::newRow("fee with a letter")
        << QStringLiteral("A001") << QStringLiteral("12a") << MonthlyCards::FeeNotDigits.toString();
    QTest::newRow("fee beyond 32 bits")
        << QStringLiteral("A001") << QStringLiteral("99999999999") << MonthlyCards::FeeTooLarge.toString();
    QTest::newRow("no such card: no payment row")
        << QStringLiteral("Z999") << QStringLiteral("100") << MonthlyCards::NoSuchCard.toString();
}

void TestMonthlyCards::renewRefuses()
{
    QFETCH(QString, card);
    QFETCH(QString, fee);
    QFETCH(QString, message);
    // The fields in order are card, plate, category, owner, fee and expiry.
    RenewForm form {card, QStringLiteral("粤Z"), QStringLiteral("小车"), QStringLiteral("王五"), fee, Today};
    const QStringList before = snapshot(m_f->db());
    QVERIFY(!MonthlyCards::renew(m_f->context, form));
    QCOMPARE(m_f->prompter.texts(), QStringList {message});
    QCOMPARE(snapshot(m_f->db()), before);
}

void TestMonthlyCards::renewSetsTheChosenExpiry()
{
    // Earlier than the current expiry: the chosen date is taken as it is.
    const RenewForm form {QStringLiteral("a001"), QString(),         QString(), QString(),
                          QStringLiteral("120"),  QDate(2024, 5, 20)};
    // The lower-case card number still finds A001; the balance stays 30.
    QVERIFY(MonthlyCards::renew(m_f->context, form));
    QCOMPARE(m_f->prompter.texts(), QStringList {MonthlyCards::Done.toString()});
    QCOMPARE(column(m_f->db(), QStringLiteral("select 到期时间||'|'||缴费时间||'|'||余额 from 月卡表")),
             QStringList {QStringLiteral("2024-05-20 00:00:00|2024-05-03 14:07:09|30")});
    // The new payment row takes card number and plate from the stored card ("A001", "粤A00001"),
    // not from the blank or lower-case form.
    QCOMPARE(column(m_f->db(),
                    QStringLiteral(
                        "select 卡号||'|'||车牌号||'|'||月费||'|'||到期时间 from 缴费记录表 order by 编号")),
             (QStringList {QStringLiteral("A001|粤A00001|100|2024-06-01 00:00:00"),
                           QStringLiteral("A001|粤A00001|120|2024-05-20 00:00:00")}));
}

void TestMonthlyCards::rechargeRefuses_data()
{
    QTest::addColumn<RechargeForm>("form");
    QTest::addColumn<QString>("message");

    RechargeForm noBalance = rechargeForm(QStringLiteral("A001"), QStringLiteral("50"));
    noBalance.balance.clear();
    QTest::newRow("no card, no amount: the card first")
        << rechargeForm(QString(), QString()) << MonthlyCards::CardEmpty.toString();
    QTest::newRow("no amount") << rechargeForm(QStringLiteral("A001"), QString())
                               << MonthlyCards::AmountEmpty.toString();
    // An empty balance means the card was never loaded on the page.
    QTest::newRow("card not loaded") << noBalance << MonthlyCards::BalanceEmpty.toString();
    QTest::newRow("decimal amount") << rechargeForm(QStringLiteral("A001"), QStringLiteral("1.5"))
                                    << MonthlyCards::AmountNotWhole.toString();
    QTest::newRow("letters") << rechargeForm(QStringLiteral("A001"), QStringLiteral("abc"))
                             << MonthlyCards::AmountNotWhole.toString();
    // -2147483649 is one below the smallest 32-bit signed value; like a decimal or letters, it
    // gets the not-whole message.
    QTest::newRow("beyond 32 bits") << rechargeForm(QStringLiteral("A001"), QStringLiteral("-2147483649"))
                                    << MonthlyCards::AmountNotWhole.toString();
    // The form's balance "0" passes the loaded check, so the failure comes from the card lookup.
    QTest::newRow("no such card, balance from an earlier load")
        << rechargeForm(QStringLiteral("Z999"), QStringLiteral("50")) << MonthlyCards::NoSuchCard.toString();
}

void TestMonthlyCards::rechargeRefuses()
{
    QFETCH(RechargeForm, form);
    QFETCH(QString, message);
    const QStringList before = snapshot(m_f->db());
    QVERIFY(!MonthlyCards::recharge(m_f->context, form));
    QCOMPARE(m_f->prompter.texts(), QStringList {message});
    QCOMPARE(snapshot(m_f->db()), before);
}

void TestMonthlyCards::rechargeReadsTheBalanceBack()
{
    // The page showed 999; the database holds 30. -50 leaves -20, and the row says so.
    RechargeForm form = rechargeForm(QStringLiteral("A001"), QStringLiteral("-50"));
    form.balance = QStringLiteral("999");
    QVERIFY(MonthlyCards::recharge(m_f->context, form));
    QCOMPARE(m_f->prompter.texts(), QStringList {MonthlyCards::Done.toString()});
    QCOMPARE(column(m_f->db(), QStringLiteral("select 余额||'|'||充值时间 from 月卡表")),
             QStringList {QStringLiteral("-20|2024-05-03 14:07:09")});
    // The new row copies plate, category and owner from the stored card and records the logged-in
    // operator.
    QCOMPARE(
        column(m_f->db(),
               QStringLiteral(
                   "select 卡号||'|'||车牌号||'|'||车辆类型||'|'||车主名||'|'||充值金额||'|'||最新金额||'|'||"
                   "操作员 from 充值记录表 order by 编号")),
        (QStringList {QStringLiteral("A001|粤A00001|小车|张三|30|30|admin"),
                      QStringLiteral("A001|粤A00001|小车|张三|-50|-20|admin")}));
}

// Each row names the statement kind and table the database is made to refuse, and the operation
// that reaches it after earlier writes in the same operation.
void TestMonthlyCards::failureLeavesNothing_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("table");
    QTest::addColumn<Operation>("operation");

    QTest::newRow("issue: the opening recharge row refused")
        << QStringLiteral("INSERT") << QStringLiteral("充值记录表") << Operation([](ShellContext &c) {
               IssueForm form = issueForm();
               form.openingAmount = QStringLiteral("100");
               return MonthlyCards::issue(c, form);
           });
    QTest::newRow("renew: the payment row refused") << QStringLiteral(
        "INSERT") << QStringLiteral("缴费记录表") << Operation([](ShellContext &c) {
        return MonthlyCards::renew(c, {QStringLiteral("A001"), {}, {}, {}, QStringLiteral("100"), Today});
    });
    QTest::newRow("recharge: the recharge row refused")
        << QStringLiteral("INSERT") << QStringLiteral("充值记录表") << Operation([](ShellContext &c) {
               return MonthlyCards::recharge(c, rechargeForm(QStringLiteral("A001"), QStringLiteral("50")));
           });
    // The deletions write their log line first, so a refused deletion must take the log line back
    // as well.
    QTest::newRow("delete card: the deletion refused after the log line")
        << QStringLiteral("DELETE") << QStringLiteral("月卡表") << Operation([](ShellContext &c) {
               return MonthlyCards::deleteCard(c, QStringLiteral("A001"), QStringLiteral("粤A00001"));
           });
    QTest::newRow("delete payment: the deletion refused after the log line")
        << QStringLiteral("DELETE") << QStringLiteral("缴费记录表") << Operation([](ShellContext &c) {
               return MonthlyCards::deletePayment(c, 1, QStringLiteral("A001"), QStringLiteral("粤A00001"),
                                                  QStringLiteral("100"));
           });
    QTest::newRow("delete recharge: the deletion refused after the log line")
        << QStringLiteral("DELETE") << QStringLiteral("充值记录表") << Operation([](ShellContext &c) {
               return MonthlyCards::deleteRecharge(c, 1, QStringLiteral("粤A00001"), QStringLiteral("30"));
           });
}

void TestMonthlyCards::failureLeavesNothing()
{
    QFETCH(QString, event);
    QFETCH(QString, table);
    QFETCH(Operation, operation);
    // The deletions ask first; a single yes lets each of them reach its write.
    m_f->prompter.answers = {true};
    refuse(m_f->db(), event, table);
    const QStringList before = snapshot(m_f->db());
    QVERIFY_THROWS_EXCEPTION(DbError, operation(m_f->context));
    // The snapshot is unchanged: the card row, log line or balance written before the refused
    // statement was rolled back too.
    QCOMPARE(snapshot(m_f->db()), before);
}

void TestMonthlyCards::deleteAndRetype()
{
    Db &db = m_f->db();
    // Answers are consumed in order: the first deletion is declined, then both retypes, the second
    // deletion and the recharge deletion are confirmed.
    m_f->prompter.answers = {false, true, true, true, true};
    QVERIFY(!MonthlyCards::deleteCard(m_f->context, QStringLiteral("A001"), QStringLiteral("粤A00001")));
    QCOMPARE(count(db, QStringLiteral("月卡表")), 1);

    QVERIFY(MonthlyCards::retype(m_f->context, QStringLiteral("A001"), MonthlyCards::Motorbike));
    QCOMPARE(column(db, QStringLiteral("select 车辆类型 from 月卡表")), QStringList {QStringLiteral("摩托")});
    QVERIFY(MonthlyCards::retype(m_f->context, QStringLiteral("A001"), MonthlyCards::SmallCar));
    QCOMPARE(column(db, QStringLiteral("select 车辆类型 from 月卡表")), QStringList {QStringLiteral("小车")});

    QVERIFY(MonthlyCards::deleteCard(m_f->context, QStringLiteral("A001"), QStringLiteral("粤A00001")));
    // The history rows are not removed with the card.
    QCOMPARE(count(db, QStringLiteral("月卡表")), 0);
    // The history stays with the card gone.
    QCOMPARE(count(db, QStringLiteral("缴费记录表")), 1);
    QCOMPARE(count(db, QStringLiteral("充值记录表")), 1);
    QVERIFY(MonthlyCards::deleteRecharge(m_f->context, 1, QStringLiteral("粤A00001"), QStringLiteral("30")));
    QCOMPARE(count(db, QStringLiteral("充值记录表")), 0);

    // Retyping shows a question and a completion notice; deletions show only their question.
    QCOMPARE(m_f->prompter.texts(),
             (QStringList {QStringLiteral("真的要将该卡[A001]删除吗？"),
                           QStringLiteral("确定将该卡改为摩托车[A001]吗？"), QStringLiteral("更改完毕"),
                           QStringLiteral("确定将该卡改为小车[A001]吗？"), QStringLiteral("更改完毕"),
                           QStringLiteral("真的要将该卡[A001]删除吗？"),
                           QStringLiteral("真的要把所选的充值记录删除吗？")}));
    // Only deletions leave log lines; retyping writes none.
    QCOMPARE(column(db, QStringLiteral("select 操作 from 日志表")),
             (QStringList {QStringLiteral("删除月卡:卡号A001，车牌号：粤A00001"),
                           QStringLiteral("删除充值记录:车牌号粤A00001，充值金额：30")}));
    QCOMPARE(MonthlyCards::deletePaymentQuestion(QStringLiteral("A001")),
             QStringLiteral("真的要把卡号[A001]的充值记录删除吗？"));
    QCOMPARE(MonthlyCards::deletePaymentLogText(QStringLiteral("粤A1"), QStringLiteral("100")),
             QStringLiteral("删除缴费记录:车牌号粤A1，月费：100"));
}

void TestMonthlyCards::uniqueIgnoresCase()
{
    // The database itself refuses a second card of the same number or plate,
    // whatever wrote it.
    QVERIFY_THROWS_EXCEPTION(DbError, addCard(m_f->db(), QStringLiteral("a001"), QStringLiteral("粤X1")));
    QVERIFY_THROWS_EXCEPTION(DbError, addCard(m_f->db(), QStringLiteral("X1"), QStringLiteral("粤a00001")));
    QCOMPARE(count(m_f->db(), QStringLiteral("月卡表")), 1);
}

// Card numbers and plates containing an apostrophe are stored, found and filtered like any other
// value.
void TestMonthlyCards::valuesAreData()
{
    IssueForm form = issueForm();
    form.cardNo = QStringLiteral("O'Brien");
    form.plate = QStringLiteral("粤B'1");
    form.openingAmount = QStringLiteral("40");
    QVERIFY(MonthlyCards::issue(m_f->context, form));
    QVERIFY(
        MonthlyCards::recharge(m_f->context, rechargeForm(QStringLiteral("o'brien"), QStringLiteral("2"))));
    // 40 opening plus 2 recharged is 42, found under a third spelling of the card number.
    QCOMPARE(MonthlyCards::find(m_f->db(), QStringLiteral("O'BRIEN"))->balance, QStringLiteral("42"));
    QCOMPARE(listed(m_f->db(), *CardLists::cards(QStringLiteral("车牌号"), QStringLiteral("粤B'1")),
                    QStringLiteral("卡号")),
             QStringList {QStringLiteral("O'Brien")});
    // A column name that is not one of the searchable columns yields no query at all.
    QVERIFY(!CardLists::cards(QStringLiteral("余额 = 0 or 1"), QStringLiteral("x")));
}

void TestMonthlyCards::lists()
{
    Db &db = m_f->db();
    addCard(db, QStringLiteral("A002"), QStringLiteral("粤A00002"));
    // Blank means every card; a value is an exact match, not trimmed.
    QCOMPARE(
        listed(db, *CardLists::cards(QStringLiteral("卡号"), QStringLiteral("  ")), QStringLiteral("卡号"))
            .size(),
        2);
    QCOMPARE(
        listed(db, *CardLists::cards(QStringLiteral("卡号"), QStringLiteral("A00")), QStringLiteral("卡号")),
        QStringList());
    QCOMPARE(listed(db, *CardLists::cards(QStringLiteral("卡号"), QStringLiteral(" A002")),
                    QStringLiteral("卡号")),
             QStringList());
    QCOMPARE(listed(db, *CardLists::cards(QStringLiteral("车主名"), QStringLiteral("张三")),
                    QStringLiteral("卡号"))
                 .size(),
             2);

    // A002 renewed at the fixture time on Today, with a fee of 80.
    QVERIFY(
        MonthlyCards::renew(m_f->context, {QStringLiteral("A002"), {}, {}, {}, QStringLiteral("80"), Today}));
    // Newest first; the period from the first of the month to tomorrow covers today.
    QCOMPARE(listed(db, CardLists::payments(QString()), QStringLiteral("月费")),
             (QStringList {QStringLiteral("80"), QStringLiteral("100")}));
    QCOMPARE(
        listed(db, CardLists::paymentsBetween(QDate(2024, 5, 1), Today.addDays(1)), QStringLiteral("月费")),
        (QStringList {QStringLiteral("80"), QStringLiteral("100")}));
    // Both payments fall outside: the first is on the 1st, and the renewal at 14:07:09 on the 3rd
    // lies past an end date of Today.
    QCOMPARE(listed(db, CardLists::paymentsBetween(QDate(2024, 5, 2), Today), QStringLiteral("月费")),
             QStringList());
    QCOMPARE(listed(db, CardLists::payments(QStringLiteral("a002")), QStringLiteral("月费")),
             QStringList {QStringLiteral("80")});

    QVERIFY(MonthlyCards::recharge(m_f->context, rechargeForm(QStringLiteral("A002"), QStringLiteral("5"))));
    // Recharges are listed oldest first, unlike payments.
    const GridQuery recharges = CardLists::rechargesBetween(QDate(2024, 5, 1), Today.addDays(1));
    QCOMPARE(listed(db, recharges, QStringLiteral("操作时间")),
             (QStringList {QStringLiteral("2024-05-01 09:00:00"), QStringLiteral("2024-05-03 14:07:09")}));
    // 5 is the balance the recharge of 5 left on A002.
    QCOMPARE(listed(db, CardLists::recharges(QStringLiteral("A002")), QStringLiteral("最新金额")),
             QStringList {QStringLiteral("5")});
}

void TestMonthlyCards::reminder()
{
    Db &db = m_f->db();
    // A card still valid on the day it expires counts; one that expired yesterday does not.
    const QList<std::pair<QString, QString>> cards = {
        {QStringLiteral("E-yesterday"), QStringLiteral("2024-05-02 00:00:00")},
        {QStringLiteral("E-today"), QStringLiteral("2024-05-03 00:00:00")},
        {QStringLiteral("E-in7"), QStringLiteral("2024-05-10 00:00:00")},
        {QStringLiteral("E-in8"), QStringLiteral("2024-05-11 00:00:00")},
        {QStringLiteral("E-temporary"), QStringLiteral("2001-01-01 00:00:00")},
    };
    for (const auto &[card, expiry] : cards)
        addCard(db, card, card, 0, expiry);
    // Seven days from 2024-05-03 reaches 2024-05-10, so E-today and E-in7 count; eight days adds
    // E-in8; zero days leaves only E-today.
    QCOMPARE(MonthlyCards::expiringCount(db, Today, 7), 2);
    QCOMPARE(MonthlyCards::expiringCount(db, Today, 8), 3);
    QCOMPARE(MonthlyCards::expiringCount(db, Today, 0), 1);
    QStringList listedCards = listed(db, CardLists::expiringCards(Today, 7), QStringLiteral("卡号"));
    listedCards.sort();
    QCOMPARE(listedCards, (QStringList {QStringLiteral("E-in7"), QStringLiteral("E-today")}));
}

// Two processes each recharge A001 by 1 five hundred times against the same database file.
void TestMonthlyCards::concurrentRecharges()
{
    constexpr int Each = 500;
    Station first(QStringLiteral("recharge"), m_f->database.path(), Each, QStringLiteral("one"));
    Station second(QStringLiteral("recharge"), m_f->database.path(), Each, QStringLiteral("two"));
    QCOMPARE(first.result(180000), QStringLiteral("ok %1").arg(Each));
    QCOMPARE(second.result(180000), QStringLiteral("ok %1").arg(Each));

    Db &db = m_f->db();
    // 30 + 2 × 500 = 1030: no recharge was lost.
    QCOMPARE(MonthlyCards::find(db, QStringLiteral("A001"))->balance, QString::number(30 + 2 * Each));
    QCOMPARE(db.scalar(QStringLiteral("select sum(充值金额) from 充值记录表")).toLongLong(), 30 + 2 * Each);
    // Each row's balance is the one its recharge produced: every value once.
    QCOMPARE(db.scalar(QStringLiteral("select count(distinct 最新金额) from 充值记录表")).toLongLong(),
             1 + 2 * Each);
    QCOMPARE(db.scalar(QStringLiteral("select max(最新金额) from 充值记录表")).toLongLong(), 30 + 2 * Each);
}

// Two processes issue the same forty cards; each card must end up stored by one of them, with its
// payment and recharge rows written once.
void TestMonthlyCards::duplicateIssueRace()
{
    constexpr int Cards = 40;
    Station first(QStringLiteral("issue"), m_f->database.path(), Cards, QStringLiteral("one"));
    Station second(QStringLiteral("issue"), m_f->database.path(), Cards, QStringLiteral("two"));
    const QString a = first.result(180000);
    const QString b = second.result(180000);
    QVERIFY2(a.startsWith(QStringLiteral("ok ")) && b.startsWith(QStringLiteral("ok ")), qPrintable(a + b));
    // The counts the stations report add up to 40, so every card was stored by exactly one
    // station.
    QCOMPARE(a.mid(3).toInt() + b.mid(3).toInt(), Cards);

    Db &db = m_f->db();
    // A001 plus the forty contested cards.
    QCOMPARE(count(db, QStringLiteral("月卡表")), 1 + Cards);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from 缴费记录表 where 卡号 like 'C%'")).toLongLong(),
             Cards);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from 充值记录表 where 卡号 like 'C%'")).toLongLong(),
             Cards);
}

// The test program also acts as a station: started with StationProcess::Option as its first
// argument, it runs runStation with the arguments after that option instead of the tests.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], StationProcess::Option) == 0)
        return runStation(app.arguments().mid(2));
    TestMonthlyCards test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MonthlyCards.moc"
