/*
 * Carries out the monthly card pages' operations on 月卡表 and its history tables, 缴费记录表 and 充值记录表.
 * The page methods first check the form text (empty fields, digits, the 32-bit range) and report
 * each refusal or success through refuse; only then do they open a transaction. issue inserts the
 * card, its payment row and, for a positive opening amount, a recharge row. renew and recharge
 * delegate to renewed and recharged, which update by 卡号 and then reread the card with find, so the
 * history row copies the stored values. Deletes and retypes ask first, then write in one
 * transaction.
 */
#include "cards/MonthlyCards.h"

#include "charging/WholeNumber.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "shell/ShellContext.h"

#include <limits>

namespace {

// This is the table list handed to holdWritesTo.
const QString CardTable = QStringLiteral("月卡表");

// Only text that WholeNumber::parse reports as Ok and that fits in qint32 passes. Example:
// "2147483648" gives nullopt.
std::optional<qint64> whole32(const QString &text)
{
    const WholeNumber::Parsed parsed = WholeNumber::parse(text);
    if (parsed.status != WholeNumber::Status::Ok || parsed.value < std::numeric_limits<qint32>::min()
        || parsed.value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return parsed.value;
}

// Only ASCII 0 to 9 are accepted, so "-5", "12 " and empty text are all refused.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool exists(const Db &db, const QString &column, const QString &value)
{
    // column is spliced into the SQL text, so callers pass only fixed column names; the value is
    // bound.
    return db.scalar(QStringLiteral("select count(*) from 月卡表 where %1 = :value").arg(column),
                     {{QStringLiteral(":value"), value}})
               .toLongLong()
        > 0;
}

// Which uniqueness an issue would break, as the message says it; empty when none.
QString duplicateOf(const Db &db, const IssueForm &form)
{
    // The card number is checked first, so when both are taken the card message is the one shown.
    if (exists(db, QStringLiteral("卡号"), form.cardNo))
        return MonthlyCards::CardExists.toString();
    if (exists(db, QStringLiteral("车牌号"), form.plate))
        return MonthlyCards::PlateExists.toString();
    return {};
}

void insertPayment(const Db &db, const CardRow &card, qint64 fee, const QString &operatorName,
                   const QDateTime &now, const QDate &expiry)
{
    // The expiry is bound in DateTimeText::fromDate's form, the same form expiringCount compares
    // 到期时间 against.
    db.execute(
        QStringLiteral("insert into 缴费记录表(卡号,车牌号,车辆类型,车主名,月费,操作员,缴费时间,到期时间) "
                       "values(:str1,:str2,:str3,:str4,:str5,:str6,:str7,:str8)"),
        {{QStringLiteral(":str1"), card.cardNo},
         {QStringLiteral(":str2"), card.plate},
         {QStringLiteral(":str3"), card.category},
         {QStringLiteral(":str4"), card.owner},
         {QStringLiteral(":str5"), fee},
         {QStringLiteral(":str6"), operatorName},
         {QStringLiteral(":str7"), now},
         {QStringLiteral(":str8"), DateTimeText::fromDate(expiry)}});
}

void insertRecharge(const Db &db, const CardRow &card, qint64 amount, qint64 balance,
                    const QString &operatorName, const QDateTime &now)
{
    // 最新金额 gets the balance the caller passes: in issue the opening amount, in recharged the
    // balance reread after the update.
    db.execute(QStringLiteral(
                   "insert into 充值记录表(卡号,车牌号,车辆类型,车主名,充值金额,最新金额,操作员,充值时间) "
                   "values(:str1,:str2,:str3,:str4,:str5,:str6,:str7,:str8)"),
               {{QStringLiteral(":str1"), card.cardNo},
                {QStringLiteral(":str2"), card.plate},
                {QStringLiteral(":str3"), card.category},
                {QStringLiteral(":str4"), card.owner},
                {QStringLiteral(":str5"), amount},
                {QStringLiteral(":str6"), balance},
                {QStringLiteral(":str7"), operatorName},
                {QStringLiteral(":str8"), now}});
}

} // namespace

QString MonthlyCards::deleteCardQuestion(const QString &cardNo)
{
    return QStringLiteral("真的要将该卡[") + cardNo + QStringLiteral("]删除吗？");
}

QString MonthlyCards::deleteCardLogText(const QString &cardNo, const QString &plate)
{
    return QStringLiteral("删除月卡:卡号") + cardNo + QStringLiteral("，车牌号：") + plate;
}

QString MonthlyCards::retypeQuestion(QStringView category, const QString &cardNo)
{
    // Any category other than SmallCar is named "摩托车" in the question.
    const QString name = category == SmallCar ? SmallCar.toString() : QStringLiteral("摩托车");
    return QStringLiteral("确定将该卡改为") + name + QLatin1Char('[') + cardNo + QStringLiteral("]吗？");
}

QString MonthlyCards::deletePaymentQuestion(const QString &cardNo)
{
    return QStringLiteral("真的要把卡号[") + cardNo + QStringLiteral("]的充值记录删除吗？");
}

QString MonthlyCards::deletePaymentLogText(const QString &plate, const QString &fee)
{
    return QStringLiteral("删除缴费记录:车牌号") + plate + QStringLiteral("，月费：") + fee;
}

QString MonthlyCards::deleteRechargeLogText(const QString &plate, const QString &amount)
{
    return QStringLiteral("删除充值记录:车牌号") + plate + QStringLiteral("，充值金额：") + amount;
}

void MonthlyCards::refuse(ShellContext &context, QStringView message)
{
    // This is used for success messages (Done, RetypeDone) as well as refusals.
    context.prompter().inform(message.toString());
}

std::optional<CardRow> MonthlyCards::find(const Db &db, const QString &cardNo)
{
    DbRows rows = db.exec(QStringLiteral("select 卡号,车牌号,车辆类型,车主名,电话,月费,余额,到期时间 "
                                         "from 月卡表 where 卡号 = :card"),
                          {{QStringLiteral(":card"), cardNo}});
    if (!rows.next())
        return std::nullopt;
    CardRow card {rows.text(0), rows.text(1), rows.text(2), rows.text(3),
                  rows.text(4), rows.text(5), rows.text(6), rows.text(7)};
    // Only the first matching row is used.
    rows.finish();
    return card;
}

std::optional<qint64> MonthlyCards::monthlyFee(ShellContext &context, const QString &text)
{
    // The digit check comes before the range check, so "abc" gives FeeNotDigits and "99999999999"
    // gives FeeTooLarge.
    if (!allDigits(text)) {
        refuse(context, FeeNotDigits);
        return std::nullopt;
    }
    const std::optional<qint64> fee = whole32(text);
    if (!fee)
        refuse(context, FeeTooLarge);
    return fee;
}

bool MonthlyCards::issue(ShellContext &context, const IssueForm &form)
{
    // Checks run in the order card, fee, opening amount; the first that fails is shown and nothing
    // is written.
    if (form.cardNo.isEmpty()) {
        refuse(context, CardEmpty);
        return false;
    }
    const std::optional<qint64> fee = monthlyFee(context, form.fee);
    if (!fee)
        return false;
    // The opening amount only has to parse as a 32-bit whole number. It becomes 余额 and, when above
    // zero, the recharge row's amount.
    const std::optional<qint64> opening = whole32(form.openingAmount);
    if (!opening) {
        refuse(context, OpeningNotWhole);
        return false;
    }

    Db &db = context.db();
    const QDateTime now = context.clock().now();
    const QString operatorName = context.session().currentOperator;
    // Fee, balance and expiry are left empty because the history inserts read only number, plate,
    // category and owner.
    const CardRow card {form.cardNo, form.plate, form.category, form.owner, form.phone, {}, {}, {}};
    // Messages wait until the transaction has ended: no lock waits for the operator.
    QString duplicate;
    try {
        Transaction transaction = db.transaction();
        // Two stations issuing one card wait for each other here; the unique
        // indexes are the last guard should another program write meanwhile.
        db.dialect().holdWritesTo(db, {CardTable});
        duplicate = duplicateOf(db, form);
        if (!duplicate.isEmpty())
            throw DbError(duplicate);
        // 注册时间, 缴费时间 and 充值时间 all receive the same now.
        db.execute(
            QStringLiteral("insert into 月卡表(卡号,车牌号,车辆类型,车主名,电话,月费,注册时间,缴费时间,"
                           "到期时间,余额,充值时间) "
                           "values(:str1,:str2,:str3,:str4,:str5,:str6,:str7,:str8,:str9,:str10,:str11)"),
            {{QStringLiteral(":str1"), form.cardNo},
             {QStringLiteral(":str2"), form.plate},
             {QStringLiteral(":str3"), form.category},
             {QStringLiteral(":str4"), form.owner},
             {QStringLiteral(":str5"), form.phone},
             {QStringLiteral(":str6"), *fee},
             {QStringLiteral(":str7"), now},
             {QStringLiteral(":str8"), now},
             {QStringLiteral(":str9"), DateTimeText::fromDate(form.expiry)},
             {QStringLiteral(":str10"), *opening},
             {QStringLiteral(":str11"), now}});
        insertPayment(db, card, *fee, operatorName, now, form.expiry);
        // An opening amount of zero writes no recharge row.
        if (*opening > 0)
            insertRecharge(db, card, *opening, *opening, operatorName, now);
        transaction.commit();
    } catch (const DbError &) {
        // A duplicate that slipped past the check (another program's write) is told
        // as the check tells it; anything else goes on with the database's text.
        if (duplicate.isEmpty())
            duplicate = duplicateOf(db, form);
        // When no duplicate explains the failure, the original DbError goes to the caller.
        if (duplicate.isEmpty())
            throw;
        refuse(context, duplicate);
        return false;
    }
    refuse(context, Done);
    return true;
}

bool MonthlyCards::renew(ShellContext &context, const RenewForm &form)
{
    if (form.cardNo.isEmpty()) {
        refuse(context, CardEmpty);
        return false;
    }
    // An empty fee gets FeeEmpty here; monthlyFee would otherwise report it as FeeNotDigits.
    if (form.fee.isEmpty()) {
        refuse(context, FeeEmpty);
        return false;
    }
    const std::optional<qint64> fee = monthlyFee(context, form.fee);
    if (!fee)
        return false;

    Db &db = context.db();
    const QDateTime now = context.clock().now();
    if (!renewed(db, form, *fee, context.session().currentOperator, now)) {
        refuse(context, NoSuchCard);
        return false;
    }
    refuse(context, Done);
    return true;
}

bool MonthlyCards::renewed(Db &db, const RenewForm &form, qint64 fee, const QString &operatorName,
                           const QDateTime &now)
{
    Transaction transaction = db.transaction();
    // 到期时间 is set to the form's date rather than extended from the old one. The fee is written
    // only to the payment row.
    const int updated = db.execute(QStringLiteral("update 月卡表 set 缴费时间=:now, 到期时间=:expiry "
                                                  "where 卡号 = :card"),
                                   {{QStringLiteral(":now"), now},
                                    {QStringLiteral(":expiry"), DateTimeText::fromDate(form.expiry)},
                                    {QStringLiteral(":card"), form.cardNo}});
    // find runs only when the update touched a row; both ways of getting nullopt mean an unknown
    // card.
    const std::optional<CardRow> card = updated > 0 ? find(db, form.cardNo) : std::nullopt;
    if (!card)
        return false;
    // The history names the card as stored, not what the page showed of it.
    insertPayment(db, *card, fee, operatorName, now, form.expiry);
    transaction.commit();
    return true;
}

bool MonthlyCards::recharge(ShellContext &context, const RechargeForm &form)
{
    if (form.cardNo.isEmpty()) {
        refuse(context, CardEmpty);
        return false;
    }
    if (form.amount.isEmpty()) {
        refuse(context, AmountEmpty);
        return false;
    }
    // The shown balance must be present, but its value is not used: the recorded balance comes
    // from the database.
    if (form.balance.isEmpty()) {
        refuse(context, BalanceEmpty);
        return false;
    }
    const std::optional<qint64> amount = whole32(form.amount);
    if (!amount) {
        refuse(context, AmountNotWhole);
        return false;
    }

    Db &db = context.db();
    const QDateTime now = context.clock().now();
    if (!recharged(db, form.cardNo, *amount, context.session().currentOperator, now)) {
        refuse(context, NoSuchCard);
        return false;
    }
    refuse(context, Done);
    return true;
}

bool MonthlyCards::recharged(Db &db, const QString &cardNo, qint64 amount, const QString &operatorName,
                             const QDateTime &now)
{
    Transaction transaction = db.transaction();
    // One statement adds to what the database holds, whatever another station
    // added meanwhile; the row stays locked until the history row is written.
    const int updated = db.execute(QStringLiteral("update 月卡表 set 充值时间=:now, "
                                                  "余额 = coalesce(余额, 0) + :amount where 卡号 = :card"),
                                   {{QStringLiteral(":now"), now},
                                    {QStringLiteral(":amount"), amount},
                                    {QStringLiteral(":card"), cardNo}});
    const std::optional<CardRow> card = updated > 0 ? find(db, cardNo) : std::nullopt;
    if (!card)
        return false;
    // Example: stored 余额 50 and amount 20 gives 70 after the update, so the recharge row records
    // 20 and 70.
    const qint64 balance = integerOf(card->balance, QStringLiteral("余额"));
    insertRecharge(db, *card, amount, balance, operatorName, now);
    transaction.commit();
    return true;
}

bool MonthlyCards::deleteCard(ShellContext &context, const QString &cardNo, const QString &plate)
{
    // A "no" answer writes nothing and returns false.
    if (!context.prompter().askYesNo(deleteCardQuestion(cardNo)))
        return false;
    Db &db = context.db();
    Transaction transaction = db.transaction();
    // AddLog is called inside the transaction, before the delete.
    context.AddLog(deleteCardLogText(cardNo, plate));
    // A card number with no row deletes nothing, and the method still returns true.
    db.execute(QStringLiteral("delete from 月卡表 where 卡号 = :card"), {{QStringLiteral(":card"), cardNo}});
    transaction.commit();
    return true;
}

bool MonthlyCards::retype(ShellContext &context, const QString &cardNo, QStringView category)
{
    if (!context.prompter().askYesNo(retypeQuestion(category, cardNo)))
        return false;
    Db &db = context.db();
    Transaction transaction = db.transaction();
    // The number of updated rows is not checked, so RetypeDone is shown even when no card matched.
    db.execute(QStringLiteral("update 月卡表 set 车辆类型 = :category where 卡号 = :card"),
               {{QStringLiteral(":category"), category.toString()}, {QStringLiteral(":card"), cardNo}});
    transaction.commit();
    refuse(context, RetypeDone);
    return true;
}

bool MonthlyCards::deletePayment(ShellContext &context, qint64 id, const QString &cardNo,
                                 const QString &plate, const QString &fee)
{
    if (!context.prompter().askYesNo(deletePaymentQuestion(cardNo)))
        return false;
    Db &db = context.db();
    Transaction transaction = db.transaction();
    context.AddLog(deletePaymentLogText(plate, fee));
    // The row is found by its 编号 alone; cardNo, plate and fee only fill the question and the log
    // text.
    db.execute(QStringLiteral("delete from 缴费记录表 where 编号 = :id"), {{QStringLiteral(":id"), id}});
    transaction.commit();
    return true;
}

bool MonthlyCards::deleteRecharge(ShellContext &context, qint64 id, const QString &plate,
                                  const QString &amount)
{
    if (!context.prompter().askYesNo(DeleteRechargeQuestion.toString()))
        return false;
    Db &db = context.db();
    Transaction transaction = db.transaction();
    context.AddLog(deleteRechargeLogText(plate, amount));
    db.execute(QStringLiteral("delete from 充值记录表 where 编号 = :id"), {{QStringLiteral(":id"), id}});
    transaction.commit();
    return true;
}

qint64 MonthlyCards::expiringCount(const Db &db, const QDate &today, int days)
{
    // The range is half-open, from today's midnight up to the midnight of today + days + 1.
    // Example: days 7 counts cards expiring today or on any of the next seven days.
    return db
        .scalar(QStringLiteral("select count(*) from 月卡表 where 到期时间 >= :first and 到期时间 < :after"),
                {{QStringLiteral(":first"), DateTimeText::fromDate(today)},
                 {QStringLiteral(":after"), DateTimeText::fromDate(today.addDays(days + 1))}})
        .toLongLong();
}
