#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

class Db;
class ShellContext;

// The fields of 〖发行新卡〗.
struct IssueForm
{
    QString cardNo;
    QString plate;
    QString category;
    QString owner;
    QString phone;
    QString fee = QStringLiteral("0");
    QDate expiry;
    QString openingAmount = QStringLiteral("0");
};

// The fields of 〖月卡缴费〗 (plate, category and owner only show the loaded card).
struct RenewForm
{
    QString cardNo;
    QString plate;
    QString category;
    QString owner;
    QString fee;
    QDate expiry;
};

// The fields of 〖余额充值〗.
struct RechargeForm
{
    QString cardNo;
    QString plate;
    QString category;
    QString owner;
    QString amount;
    QString balance; // empty until a card is loaded
};

// One 月卡表 row as the pages show it.
struct CardRow
{
    QString cardNo;
    QString plate;
    QString category;
    QString owner;
    QString phone;
    QString fee;
    QString balance;
    QString expiry;
};

// The monthly card accounts: issuing, renewing, recharging, re-typing and deleting
// cards, and deleting history rows. Every operation that writes runs in one
// transaction with its history and log rows, and every amount is read as a whole
// number before anything is written, so a refused or failed operation leaves no
// trace. Messages go through the context's prompter; nothing here shows a widget.
class MonthlyCards
{
public:
    static inline constexpr QStringView CardEmpty = u"卡号不能为空";
    static inline constexpr QStringView FeeEmpty = u"月费不能为空";
    static inline constexpr QStringView AmountEmpty = u"金额不能为空";
    static inline constexpr QStringView BalanceEmpty = u"余额不能为空";
    static inline constexpr QStringView FeeNotDigits = u"月费必须为数字!";
    static inline constexpr QStringView CardExists = u"该卡号已存在!";
    static inline constexpr QStringView PlateExists = u"该车牌号已存在!";
    static inline constexpr QStringView Done = u"操作成功!";
    static inline constexpr QStringView RetypeDone = u"更改完毕";
    static inline constexpr QStringView DeleteRechargeQuestion = u"真的要把所选的充值记录删除吗？";
    // Refusals the pages did not have: they keep a wrong amount or an unknown card
    // from writing half an operation.
    static inline constexpr QStringView FeeTooLarge = u"月费超出范围!";
    static inline constexpr QStringView OpeningNotWhole = u"开卡金额必须为整数!";
    static inline constexpr QStringView AmountNotWhole = u"充值金额必须为整数!";
    static inline constexpr QStringView NoSuchCard = u"该卡号不存在!";

    static inline constexpr QStringView SmallCar = u"小车";
    static inline constexpr QStringView Motorbike = u"摩托";
    // The date a temporary card expires on: long past, so it only carries a balance.
    static QDate temporaryCardExpiry() { return QDate(2001, 1, 1); }

    static QString deleteCardQuestion(const QString &cardNo);
    static QString deleteCardLogText(const QString &cardNo, const QString &plate);
    static QString retypeQuestion(QStringView category, const QString &cardNo);
    static QString deletePaymentQuestion(const QString &cardNo);
    static QString deletePaymentLogText(const QString &plate, const QString &fee);
    static QString deleteRechargeLogText(const QString &plate, const QString &amount);

    // The card of that number; nullopt when there is none.
    static std::optional<CardRow> find(const Db &db, const QString &cardNo);

    // "确定" of each page: true when it was stored ("操作成功!" shown).
    static bool issue(ShellContext &context, const IssueForm &form);
    static bool renew(ShellContext &context, const RenewForm &form);
    // The new balance is the one the database holds after adding the amount, so
    // that two stations recharging one card at once both count.
    static bool recharge(ShellContext &context, const RechargeForm &form);

    // "删除该卡" after the question; the card's history rows stay.
    static bool deleteCard(ShellContext &context, const QString &cardNo, const QString &plate);
    // "更改为小车" / "更改为摩托" after the question.
    static bool retype(ShellContext &context, const QString &cardNo, QStringView category);
    // "删除" of the payment and recharge lists (by 编号), after the question. No card changes.
    static bool deletePayment(ShellContext &context, qint64 id, const QString &cardNo, const QString &plate,
                              const QString &fee);
    static bool deleteRecharge(ShellContext &context, qint64 id, const QString &plate, const QString &amount);

    // Cards still valid today whose 到期时间 falls within the next `days` days.
    static qint64 expiringCount(const Db &db, const QDate &today, int days);

    // The writes of a recharge without the page's checks and messages (a station
    // that recharges by itself, as the tests' second process does): false when the
    // card does not exist, and then nothing was written.
    static bool recharged(Db &db, const QString &cardNo, qint64 amount, const QString &operatorName,
                          const QDateTime &now);

private:
    static bool renewed(Db &db, const RenewForm &form, qint64 fee, const QString &operatorName,
                        const QDateTime &now);
    static void refuse(ShellContext &context, QStringView message);
    // A monthly fee as typed: digits only, within 32 bits; otherwise refused with
    // the reason, and nothing.
    static std::optional<qint64> monthlyFee(ShellContext &context, const QString &text);
};
