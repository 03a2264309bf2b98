/*
 * Runs the release page's actions over its form, confirmation box and view state. releaseStep()
 * recomputes the fee and fills the confirmation. confirm() then writes the completed visit, any
 * balance deduction with its record row, and the log line in one transaction, and reports refusals
 * only after that transaction ends. finishConfirmation() shows the popup and clears the page. The
 * password box unlocks the amount received for operators, with a limited number of tries per run,
 * and saveEdits() writes the corrected owner fields. Amounts are whole numbers parsed by
 * wholeOf(), which throws DbError before anything is written.
 */
#include "release/Release.h"

#include "charging/FeeComputation.h"
#include "charging/WholeNumber.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "release/ReleaseAmounts.h"
#include "shell/OperationLog.h"
#include "shell/ShellContext.h"

namespace {

// Names of the fields as the page labels them, for the messages about them.
constexpr QStringView BalanceName = u"余额";
constexpr QStringView AmountDueName = u"应收总额";
constexpr QStringView AmountPaidName = u"实收总额";

// An amount the release reads as a whole number; anything else stops the
// operation before it writes.
qint64 wholeOf(const QString &text, QStringView what)
{
    // Too large and not a number give different messages; every status that does not return falls
    // through to the last throw.
    const WholeNumber::Parsed parsed = WholeNumber::parse(text);
    switch (parsed.status) {
    case WholeNumber::Status::Ok:
        return parsed.value;
    case WholeNumber::Status::TooLarge:
        throw DbError(QStringLiteral("%1“%2”超出整数范围。").arg(what, text));
    case WholeNumber::Status::NotANumber:
        break;
    }
    throw DbError(QStringLiteral("%1“%2”不是整数。").arg(what, text));
}

QString param(int n)
{
    // Parameter names as the SQL below uses them. For example, 3 gives ":str3".
    return QStringLiteral(":str%1").arg(n);
}

} // namespace

Release::Release(ShellContext &context)
    : m_context(context)
{
    // Starting values are the same as clearPage() sets, so a page that was never used reads as
    // zero balance and no custom fee.
    m_form.customFee = QStringLiteral("0");
    m_box.balance = QStringLiteral("0");
}

QString Release::notOnShiftMessage()
{
    return QStringLiteral("请先进行上班登记!");
}

QString Release::alreadyReleasedMessage()
{
    return QStringLiteral("该车辆已经放行，无法再放行。");
}

QString Release::visitGoneMessage()
{
    return QStringLiteral("该车辆的记录已被删除，无法放行。");
}

QString Release::balanceTooSmallMessage()
{
    return QStringLiteral("余额不足以支付，请先进行充值操作。");
}

QString Release::cardGoneMessage()
{
    return QStringLiteral("该车辆的月卡已被删除，无法从余额扣除。");
}

QString Release::tooManyPasswordsMessage()
{
    return QStringLiteral("密码错误过多，请重启软件。");
}

QString Release::wrongPasswordMessage()
{
    return QStringLiteral("密码错误，5次密码错误后，需要重启软件才能修改。");
}

QString Release::savedMessage()
{
    return QStringLiteral("保存完毕。");
}

QString Release::nothingToSaveMessage()
{
    return QStringLiteral("没有找到要保存的车辆记录。");
}

QString Release::balanceNoteText(const QString &amountDue)
{
    return QStringLiteral("注意：将从余额扣除") + amountDue + QStringLiteral("元。");
}

QString Release::confirmCaptionText(const QString &plate)
{
    return QStringLiteral("请再次确认，车牌号：") + plate;
}

QString Release::stayLineText(const QString &hours, const QString &days)
{
    return QStringLiteral("该车辆停放了[ ") + hours + QStringLiteral(" ]小时; [") + days
        + QStringLiteral("]天");
}

QString Release::releaseLogText(const QString &plate, const QString &amountPaid)
{
    return QStringLiteral("车辆放行 车牌号:") + plate + QStringLiteral(" 总额:") + amountPaid;
}

QString Release::saveLogText(const QString &serialNo)
{
    return QStringLiteral("修改车辆资料 流水号:") + serialNo;
}

QString Release::releasedCaption(const QString &plate)
{
    return QStringLiteral("车辆放行成功,车牌号:") + plate;
}

QString Release::releasedPopup(const QString &plate)
{
    return QStringLiteral("车辆放行：") + plate;
}

bool Release::isAdministrator() const
{
    return m_context.session().isAdministrator();
}

void Release::lockAmountPaidForOperators()
{
    if (!isAdministrator())
        m_view.amountPaidReadOnly = true;
}

void Release::setAmountPaid(const QString &text)
{
    // Unchanged text returns early, so a repeated setting does not recompute the discount from the
    // old one.
    if (text == m_box.amountPaid)
        return;
    m_box.amountPaid = text;
    // The discount is worked out from the amount due and the amount received, with the old
    // discount passed along.
    m_box.discount = ReleaseAmounts::discount(m_box.amountDue, m_box.amountPaid, m_box.discount);
}

void Release::setAmountDue(const QString &text)
{
    if (text == m_box.amountDue)
        return;
    m_box.amountDue = text;
    // The opposite order: a released visit loaded by the lookup shows its stored
    // discount this way.
    m_box.discount = ReleaseAmounts::discount(m_box.amountPaid, m_box.amountDue, m_box.discount);
}

Release::Step Release::releaseStep()
{
    Prompter &prompter = m_context.prompter();
    if (!m_context.session().onShift) {
        prompter.inform(notOnShiftMessage());
        return Step::Refused;
    }
    if (m_form.serialNo.isEmpty())
        return Step::NothingLoaded;
    if (!m_form.exitTime.trimmed().isEmpty()) {
        prompter.inform(alreadyReleasedMessage());
        return Step::Refused;
    }
    m_trail = {};
    // Cleared before the computation, so if it throws, trailFor() finds no visit and no ticket
    // prints a partly filled trail.
    m_trailSerial.clear(); // until the computation is done
    FeeComputation::shijian(m_context.db(), m_context.session().settings, m_context.clock(), m_form, m_box,
                            &m_trail);
    m_trailSerial = m_form.serialNo;
    m_view.feeExplanation
        = m_trail.explanation(m_context.session().settings.customFeeName).join(QLatin1Char('\n'));

    // Both amounts are set to the total, due first. For example, a total of 30 gives 30 due and 30
    // received before the balance check.
    setAmountDue(m_form.total);
    setAmountPaid(m_form.total);
    m_view.balanceNote.clear();
    // For example, a balance of 50 against 30 due shows the note and sets the amount received and
    // the discount to 0. A balance of 20 leaves 30 received.
    const qint64 balance = wholeOf(m_box.balance, BalanceName);
    // A balance that covers the amount due pays it, the exact amount included: the
    // confirmation charges the balance whenever it is above zero, so showing the
    // full amount as received would invite taking it twice, in cash and from the card.
    if (balance > 0 && balance >= wholeOf(m_box.amountDue, AmountDueName)) {
        m_view.balanceNote = balanceNoteText(m_box.amountDue);
        setAmountPaid(QStringLiteral("0"));
        m_box.discount = QStringLiteral("0");
    }
    m_view.confirmCaption = confirmCaptionText(m_form.plate);
    m_view.stayLine = stayLineText(m_form.hours, m_form.days);
    // Locks the amount received again for an operator, even if the password unlocked it earlier.
    lockAmountPaidForOperators();
    m_view.confirmInFront = true;
    return Step::Shown;
}

Release::Confirmation Release::confirm()
{
    Prompter &prompter = m_context.prompter();
    const Session &session = m_context.session();
    const qint64 balance = wholeOf(m_box.balance, BalanceName);
    // Any balance above zero makes this a card payment; then the amount due is charged and the
    // visit stores 0 received and 0 discount.
    const bool fromBalance = balance > 0;
    QString amountPaid = m_box.amountPaid;
    QString discount = m_box.discount;
    qint64 charged = 0;
    if (fromBalance) {
        // The balance is compared with the amount received as it now stands.
        if (balance < wholeOf(amountPaid, AmountPaidName)) {
            prompter.inform(balanceTooSmallMessage());
            return Confirmation::Refused;
        }
        charged = wholeOf(m_box.amountDue, AmountDueName);
        amountPaid = QStringLiteral("0");
        discount = QStringLiteral("0");
    }
    // Only reached without a balance: an empty amount received writes nothing.
    if (amountPaid.isEmpty())
        return Confirmation::Nothing;
    const qint64 received = wholeOf(amountPaid, AmountPaidName);

    Db &db = m_context.db();
    const QDateTime now = m_context.clock().now();
    const QString exitTime = DateTimeText::fromDateTime(now);
    const bool administrator = isAdministrator();
    SqlParams visit {
        {param(1), QString::number(received)},
        {param(2), exitTime},
        {param(3), session.currentOperator},
        {param(4), m_form.ownerUnit},
        {param(5), m_form.hours},
        {param(6), discount},
        {param(7), m_view.unitFreeTime},
        {param(9), m_form.ownerPhone},
        {param(10), m_form.days},
        {param(11), fromBalance ? m_box.amountDue : QStringLiteral("0")},
        {param(12), m_form.customFee},
        {QStringLiteral(":id"), m_form.serialNo},
    };
    // Only an administrator's release writes the plate; the column and its parameter are added
    // together.
    if (administrator)
        visit.append({param(8), m_form.plate});
    const QString plateColumn = administrator ? QStringLiteral("车牌号=:str8,") : QString();

    // The transaction ends before any message: a question or message waiting for
    // the operator must not hold the other stations' writes.
    enum class Written
    {
        Done,
        AlreadyReleased,
        VisitGone,
        CardGone,
    };
    // The lambda holds the whole transaction. Every early return leaves it before commit(), so the
    // writes made in it are not kept.
    const Written written = [&] {
        Transaction transaction = db.transaction();
        // Completed only while it has no exit time: of two stations (or two clicks)
        // releasing the same visit, the second finds it done and writes nothing. On
        // the server the second update waits for the first one's transaction and
        // then reads the row as that one left it.
        const int completed = db.execute(
            QStringLiteral("UPDATE 数据表 SET 总额=:str1,离开时间=:str2,放行员=:str3,车属单位=:str4,"
                           "保管时长=:str5,免收金额=:str6,免收时长=:str7,")
                + plateColumn
                + QStringLiteral("车主电话=:str9,天数=:str10,扣除金额=:str11,自定义费=:str12 "
                                 "where ID=:id and 离开时间 is NULL"),
            visit);
        if (completed == 0) {
            // No row was completed: a row still present under this ID was already released, and no
            // row means the visit was deleted.
            const QVariant rows = db.scalar(QStringLiteral("select count(*) from 数据表 where ID=:id"),
                                            {{QStringLiteral(":id"), m_form.serialNo}});
            return rows.toLongLong() > 0 ? Written::AlreadyReleased : Written::VisitGone;
        }
        if (fromBalance) {
            const SqlParams card {{QStringLiteral(":card"), m_form.cardNo}};
            // One statement, so that two releases on one card at two stations both count.
            const int cards = db.execute(QStringLiteral("update 月卡表 set 余额=余额-:due where 卡号=:card"),
                                         {{QStringLiteral(":due"), charged}, card.first()});
            if (cards == 0)
                return Written::CardGone;
            // The balance the card holds now, whatever else was taken from it meanwhile.
            const QVariant left = db.scalar(QStringLiteral("select 余额 from 月卡表 where 卡号=:card"), card);
            // The deduction is recorded with a negative amount. For example, charging 30 gives
            // "-30", with the balance re-read above as the latest amount.
            db.execute(
                QStringLiteral("insert into 充值记录表(卡号,车牌号,车辆类型,车主名,充值金额,最新金额,"
                               "操作员,充值时间) values(:str1,:str2,:str3,:str4,:str5,:str6,:str7,:str8)"),
                {{param(1), m_form.cardNo},
                 {param(2), m_form.plate},
                 {param(3), m_form.vehicleType},
                 {param(4), m_form.ownerName},
                 {param(5), QStringLiteral("-") + QString::number(charged)},
                 {param(6), integerOf(left, QStringLiteral("余额"))},
                 {param(7), session.currentOperator},
                 {param(8), now}});
        }
        // The log shows the amount received as stored, which is "0" for a card payment.
        OperationLog::add(db, session.currentOperator, releaseLogText(m_form.plate, amountPaid), now);
        transaction.commit();
        return Written::Done;
    }();
    switch (written) {
    case Written::Done:
        break;
    case Written::AlreadyReleased:
        prompter.inform(alreadyReleasedMessage());
        return Confirmation::Refused;
    case Written::VisitGone:
        prompter.inform(visitGoneMessage());
        return Confirmation::Refused;
    case Written::CardGone:
        prompter.inform(cardGoneMessage());
        return Confirmation::Refused;
    }

    // The page is left showing what was stored, for the charge ticket. The discount is set after
    // setAmountPaid(), which would otherwise recompute it.
    setAmountPaid(amountPaid);
    m_box.discount = discount;
    return Confirmation::Released;
}

void Release::finishConfirmation()
{
    if (m_context.session().settings.popupOnInOut)
        m_context.prompter().inform(releasedPopup(m_form.plate));
    // Clears the page only after the popup, so the popup still has the plate.
    clearPage();
}

void Release::clearPage()
{
    for (QString *field :
         {&m_form.serialNo, &m_form.cardNo, &m_form.plate, &m_form.vehicleType, &m_form.ownerName,
          &m_form.ownerId, &m_form.spaceInfo, &m_form.ownerUnit, &m_form.ownerPhone, &m_form.remark,
          &m_form.hourPrice, &m_form.entryTime, &m_form.exitTime, &m_form.total, &m_form.hours})
        field->clear();
    // Text fields are emptied, while the custom fee and balance go back to the "0" the constructor
    // sets.
    m_view.unitFreeTime = 0;
    m_form.customFee = QStringLiteral("0");
    m_box.balance = QStringLiteral("0");
    m_view.balanceNote.clear();
    lockAmountPaidForOperators();
}

void Release::cancel()
{
    m_view.confirmInFront = false;
}

void Release::pageShown()
{
    m_view.confirmInFront = false;
}

void Release::openPasswordBox()
{
    m_view.passwordBoxShown = true;
}

void Release::closePasswordBox()
{
    m_view.passwordBoxShown = false;
}

bool Release::enterPassword(const QString &input)
{
    Prompter &prompter = m_context.prompter();
    // The count is checked before the password, so after five failures even the right password is
    // refused. Nothing in this class resets the count, so it lasts until the program restarts.
    if (m_failedPriceAttempts >= MaxPriceAttempts) {
        prompter.inform(tooManyPasswordsMessage());
        return false;
    }
    if (input == m_context.session().settings.priceChangePassword) {
        m_view.passwordBoxShown = false;
        m_view.amountPaidReadOnly = false;
        return true;
    }
    // A wrong try locks the field again, even for an administrator who had it unlocked.
    m_view.amountPaidReadOnly = true;
    ++m_failedPriceAttempts;
    prompter.inform(wrongPasswordMessage());
    return false;
}

void Release::saveEdits()
{
    Db &db = m_context.db();
    const Session &session = m_context.session();
    SqlParams params {
        {param(3), m_form.ownerUnit},
        {param(5), m_form.ownerPhone},
        {param(6), m_form.remark},
        {QStringLiteral(":id"), m_form.serialNo},
    };
    QString sql;
    if (isAdministrator()) {
        sql = QStringLiteral("UPDATE 数据表 SET 车主名字=:str1,车主证件=:str2,车属单位=:str3,车牌号=:str4,"
                             "车主电话=:str5,备注=:str6 where ID=:id");
        // An administrator's update also sets the owner name, ID and plate, with their three
        // parameters added.
        params.append({{param(1), m_form.ownerName}, {param(2), m_form.ownerId}, {param(4), m_form.plate}});
    } else {
        // The unit once: an operator corrects the unit, the telephone and the remark.
        sql = QStringLiteral("UPDATE 数据表 SET 车属单位=:str3,车主电话=:str5,备注=:str6 where ID=:id");
    }
    const QDateTime now = m_context.clock().now();
    // The log line and the change together: no line tells of a change that was not made.
    const bool saved = [&] {
        Transaction transaction = db.transaction();
        // The log line goes in first, inside the transaction. With an empty ID or no row updated,
        // the lambda returns before commit(), so the line is not kept.
        OperationLog::add(db, session.currentOperator, saveLogText(m_form.serialNo), now);
        if (m_form.serialNo.trimmed().isEmpty() || db.execute(sql, params) == 0)
            return false;
        transaction.commit();
        return true;
    }();
    // Both outcomes are told; a thrown DbError skips the message.
    m_context.prompter().inform(saved ? savedMessage() : nothingToSaveMessage());
}
