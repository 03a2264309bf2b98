/*
 * Gathers what a card reader types and, on Enter, looks the gathered number up as a monthly card.
 * typed() fills the buffer; enterPressed() empties it and queries the card and any open visit for
 * it to decide between release and entry. registerEntering() then drives the entry-page lookups
 * and registration for a card whose vehicle is outside. The message builders are static, so
 * callers can show the same texts.
 */
#include "release/CardSwipe.h"

#include "common/Prompter.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "entry/VehicleLookup.h"
#include "shell/ShellContext.h"

QString CardSwipe::notOnShiftMessage()
{
    return QStringLiteral("请先进行上班登记!");
}

QString CardSwipe::releaseQuestion(const Card &card, const QString &amountDue)
{
    // Lines are separated by a bare CR, and the text ends with one.
    const QChar cr = u'\r';
    return QStringLiteral("车辆等待放行") + cr + QStringLiteral("车 牌 号：") + card.plate + cr
        + QStringLiteral("车辆类型：") + card.vehicleType + cr + QStringLiteral("应收金额：") + amountDue
        + QStringLiteral(" 元") + cr + QStringLiteral("到期时间：") + card.expiry + cr
        + QStringLiteral("请确认") + cr;
}

void CardSwipe::typed(const QString &text)
{
    // Printable characters only: Tab, Backspace and Escape move about in a field
    // and are no part of any number a reader or a hand types.
    for (const QChar c : text) {
        // A key that types nothing, such as a bare modifier, gives empty text and adds nothing.
        if (c.isPrint())
            m_buffer.append(c);
    }
}

CardSwipe::Outcome CardSwipe::enterPressed(ShellContext &context, bool entryCardFieldFocused)
{
    // Returns before touching the buffer: the entry field reads the card itself, and the buffer
    // keeps what it had.
    if (entryCardFieldFocused)
        return {Action::LeftToEntryField, {}};
    // Emptied before any check, so an off-shift swipe, an unknown card and a failing query all
    // leave the buffer empty.
    const QString swiped = std::exchange(m_buffer, QString());
    if (!context.session().onShift) {
        context.prompter().inform(notOnShiftMessage());
        return {Action::OffShift, {}};
    }
    Db &db = context.db();
    const SqlParams card {{QStringLiteral(":card"), swiped}};
    // At most one card row is fetched, through the dialect's own form of a row limit.
    DbRows rows
        = db.exec(db.dialect().limit(
                      QStringLiteral("select 车牌号, 车辆类型, 到期时间 from 月卡表 where 卡号=:card"), 1),
                  card);
    if (!rows.next())
        return {Action::Ignored, {}};
    Outcome outcome;
    outcome.card = {swiped, rows.text(0), rows.text(1), DateTimeText::fromVariant(rows.value(2))};
    // The card result is finished before the second query runs on the same database.
    rows.finish();
    // A visit with this card and no exit time means the vehicle is in the lot. An invalid value
    // means no such visit came back, so the vehicle is outside.
    const QVariant inLot = db.scalar(
        db.dialect().limit(
            QStringLiteral("select 车牌号 from 数据表 where ID卡号=:card and 离开时间 is null"), 1),
        card);
    outcome.action = inLot.isValid() ? Action::Release : Action::Enter;
    return outcome;
}

EntryRegistration::Outcome CardSwipe::registerEntering(ShellContext &context, EntryForm &form,
                                                       const Card &card, TicketPrinter &printer,
                                                       const PhotoFiles &photos)
{
    Db &db = context.db();
    const Settings &settings = context.session().settings;
    // The swiped number goes into the form before the lookup that fills the form from the monthly
    // card.
    form.cardNo = card.cardNo;
    VehicleLookup::monthlyByEntryCard(db, settings, context.clock(), form);
    // The card's category is chosen after the lookup, so it is the one that stays in the form.
    VehicleLookup::chooseCategory(db, form, card.vehicleType);
    return EntryRegistration::registerVehicle(context, form, printer, photos);
}
