#pragma once

#include "charging/FeeTrail.h"
#include "charging/ReleaseForm.h"

#include <QString>

class ShellContext;

// What the release page shows besides its two records.
struct ReleaseView
{
    int unitFreeTime = 0; // carried by ownerUnit, shown as its tooltip
    QString balanceNote; // shown when not empty
    QString confirmCaption;
    QString stayLine;
    // How the fee came about, in one or two plain lines: drivers ask at the gate.
    QString feeExplanation;
    bool confirmInFront = false;
    bool amountPaidReadOnly = false; // editable until a non-administrator's first release step
    bool passwordBoxShown = false;
};

// The release of one vehicle from the page's records: the release step that fills
// the confirmation, the confirmation that completes the visit and charges a monthly
// card's balance, the price-change password and the saving of corrected owner data.
// Messages go through the context's prompter; a database failure or an amount that
// is not a whole number throws DbError and leaves the database as it was.
class Release
{
public:
    explicit Release(ShellContext &context);

    ReleaseForm &form() { return m_form; }
    ConfirmBox &box() { return m_box; }
    ReleaseView &view() { return m_view; }
    const ReleaseForm &form() const { return m_form; }
    const ConfirmBox &box() const { return m_box; }
    const ReleaseView &view() const { return m_view; }
    // What the last release step's fee computation did, for the visit `serialNo`
    // only (the charge ticket may print it); nullptr for any other visit.
    const FeeTrail *trailFor(const QString &serialNo) const
    {
        return !serialNo.isEmpty() && serialNo == m_trailSerial ? &m_trail : nullptr;
    }
    int failedPriceAttempts() const { return m_failedPriceAttempts; }

    static QString notOnShiftMessage(); // "请先进行上班登记!"
    static QString alreadyReleasedMessage(); // "该车辆已经放行，无法再放行。"
    static QString visitGoneMessage(); // the visit was deleted since it was loaded
    static QString balanceTooSmallMessage(); // "余额不足以支付，请先进行充值操作。"
    static QString cardGoneMessage(); // the card was deleted since the visit was loaded
    static QString tooManyPasswordsMessage(); // "密码错误过多，请重启软件。"
    static QString wrongPasswordMessage(); // "密码错误，5次密码错误后，需要重启软件才能修改。"
    static QString savedMessage(); // "保存完毕。"
    static QString nothingToSaveMessage();
    static QString balanceNoteText(const QString &amountDue); // "注意：将从余额扣除30元。"
    static QString confirmCaptionText(const QString &plate); // "请再次确认，车牌号：…"
    static QString stayLineText(const QString &hours, const QString &days);
    static QString releaseLogText(const QString &plate, const QString &amountPaid);
    static QString saveLogText(const QString &serialNo);
    static QString releasedCaption(const QString &plate); // the main window's, after a release
    static QString releasedPopup(const QString &plate); // "车辆放行：…"
    static constexpr int MaxPriceAttempts = 5;

    // The amount fields changed, by the operator or by the program: the discount
    // follows (setting a field to the text it holds is no change).
    void setAmountPaid(const QString &text);
    void setAmountDue(const QString &text);

    enum class Step
    {
        Refused, // a message said why
        NothingLoaded, // no visit on the page: nothing happens
        Shown, // the confirmation is in front, filled
    };
    // "放行": the fee again, the confirmation filled.
    Step releaseStep();

    enum class Confirmation
    {
        Nothing, // no amount received and no balance: nothing happens
        Refused, // a message said why; nothing was written
        Released, // the visit is complete; finishConfirmation() comes next
    };
    // "确定": the visit row, the card's balance with its deduction row and the log
    // line, in one transaction. The visit is completed only while it has no exit
    // time, so a second station or a second click releases it no second time. The
    // page keeps its values until finishConfirmation(), so that the charge ticket
    // can be printed from them.
    Confirmation confirm();
    // After a release: the popup when the setting asks for one, then the page cleared.
    void finishConfirmation();

    // "取消" on the confirmation.
    void cancel();
    // The page was shown anew.
    void pageShown();

    // "修改" and the password box's buttons.
    void openPasswordBox();
    void closePasswordBox();
    // True when the amount received became editable.
    bool enterPassword(const QString &input);

    // "保存修改": the owner data as corrected on the page.
    void saveEdits();

    // Empties what a confirmation empties (also used when the page starts).
    void clearPage();

private:
    bool isAdministrator() const;
    void lockAmountPaidForOperators();

    ShellContext &m_context;
    ReleaseForm m_form;
    ConfirmBox m_box;
    ReleaseView m_view;
    FeeTrail m_trail;
    QString m_trailSerial; // the visit m_trail is about
    int m_failedPriceAttempts = 0;
};
