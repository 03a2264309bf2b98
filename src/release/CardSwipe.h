#pragma once

#include "entry/EntryRegistration.h"

#include <QString>

class PhotoFiles;
class ShellContext;
class TicketPrinter;
struct EntryForm;

// The card reader types a card number and Enter into whatever has the focus. The
// main window hands every character typed in it to this buffer first; Enter
// looks the buffer up as a monthly card and says whether the card's vehicle is to
// be released (it is in the lot) or registered entering (it is outside). Text
// that is no monthly card is forgotten.
class CardSwipe
{
public:
    struct Card
    {
        QString cardNo; // 卡号 as swiped
        QString plate; // 车牌号
        QString vehicleType; // 车辆类型
        QString expiry; // 到期时间 as text
    };

    enum class Action
    {
        Ignored, // no monthly card (the buffer is emptied)
        OffShift, // the operator was told to clock in (the buffer is emptied)
        LeftToEntryField, // the entry page's card field takes Enter itself; the buffer stays
        Release, // the card's vehicle is in the lot
        Enter, // the card's vehicle is outside
    };

    struct Outcome
    {
        Action action = Action::Ignored;
        Card card;
    };

    static QString notOnShiftMessage(); // "请先进行上班登记!"
    // The one question before a release by swipe: "车辆等待放行", the plate, the
    // category, the amount due, the expiry and "请确认", each line ended by CR.
    static QString releaseQuestion(const Card &card, const QString &amountDue);

    // A character other than Enter typed anywhere in the main window.
    void typed(const QString &text);
    // Enter in the main window. `entryCardFieldFocused`: the entry page's card
    // field has the focus. Throws DbError when a lookup fails (the buffer is
    // emptied all the same).
    Outcome enterPressed(ShellContext &context, bool entryCardFieldFocused);

    const QString &buffer() const { return m_buffer; }

    // The entry road of a card whose vehicle is outside, on the entry page's form
    // (made ready for a new vehicle by the page's opening): the card into the card
    // field, the form filled from the monthly card, the card's category chosen and
    // the vehicle registered, without a question.
    static EntryRegistration::Outcome registerEntering(ShellContext &context, EntryForm &form,
                                                       const Card &card, TicketPrinter &printer,
                                                       const PhotoFiles &photos);

private:
    QString m_buffer;
};
