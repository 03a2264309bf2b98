/*
 * Works out the fee of the vehicle on the release page by reading the database and applying the
 * fee rules to the page texts. The form and confirmation-box texts are copied into one FeeFields
 * record. FeeRules then applies the monthly card, tests for a free same-day re-entry from a count
 * of the day's visits, and applies the tariff. The database is only read, through the two lookups
 * in the anonymous namespace. A scope guard copies the record back to the form and box on every
 * exit, including a thrown DbError. The card step must run before the same-day window is built,
 * because it may move the entry time.
 */
#include "charging/FeeComputation.h"

#include "charging/FeeRules.h"
#include "charging/FeeTrail.h"
#include "common/Clock.h"
#include "data/DateTimeText.h"
#include "data/Db.h"

#include <QScopeGuard>
#include <QSqlRecord>

namespace {

// Collects exactly the texts the rules read or write. store is its inverse, so both must list the
// same fields, or a rule's result would be dropped or a stale text written back to the page.
FeeFields fieldsOf(const ReleaseForm &form, const ConfirmBox &box)
{
    FeeFields fields;
    fields.entryTime = form.entryTime;
    fields.hourPrice = form.hourPrice;
    fields.dayPrice = form.dayPrice;
    fields.basePrice = form.basePrice;
    fields.customFee = form.customFee;
    fields.hours = form.hours;
    fields.days = form.days;
    fields.total = form.total;
    fields.amountDue = box.amountDue;
    fields.balance = box.balance;
    return fields;
}

void store(const FeeFields &fields, ReleaseForm &form, ConfirmBox &box)
{
    form.entryTime = fields.entryTime;
    form.hourPrice = fields.hourPrice;
    form.dayPrice = fields.dayPrice;
    form.basePrice = fields.basePrice;
    form.customFee = fields.customFee;
    form.hours = fields.hours;
    form.days = fields.days;
    form.total = fields.total;
    box.amountDue = fields.amountDue;
    box.balance = fields.balance;
}

// Only the first matching row is used. A card number with no row gives nullopt, which the card
// step treats as no monthly card at all.
std::optional<MonthlyCardRow> monthlyCard(Db &db, const QString &cardNo)
{
    DbRows query = db.exec(QStringLiteral("select * from 月卡表 where 卡号=:str1"),
                           {{QStringLiteral(":str1"), cardNo}});
    if (!query.next())
        return std::nullopt;
    const QSqlRecord record = query.record();
    return MonthlyCardRow {
        DateTimeText::fromVariant(record.value(QStringLiteral("到期时间"))),
        textOf(record.value(QStringLiteral("余额"))),
    };
}

// Visits of the plate that entered on the entry day, this one included.
qint64 sameDayVisits(Db &db, const QString &plate, const FeeRules::SameDayWindow &window)
{
    // Both window bounds are passed as given and compared inclusively. A null result converts to 0
    // through toLongLong, which the repeat test treats as no earlier visit.
    const QVariant rows = db.scalar(
        QStringLiteral(
            "select count(*) from 数据表 where 车牌号=:str3 and 进入时间>=:str1 and 进入时间<=:str2"),
        {{QStringLiteral(":str1"), window.from},
         {QStringLiteral(":str2"), window.to},
         {QStringLiteral(":str3"), plate}});
    return rows.toLongLong();
}

} // namespace

void FeeComputation::shijian(Db &db, const Settings &settings, const Clock &clock, ReleaseForm &form,
                             ConfirmBox &box, FeeTrail *trail)
{
    // Builds the fee settings from the saved settings and delegates, so both overloads run the
    // same computation.
    shijian(db, FeeSettings::from(settings), clock, form, box, trail);
}

void FeeComputation::shijian(Db &db, const FeeSettings &settings, const Clock &clock, ReleaseForm &form,
                             ConfirmBox &box, FeeTrail *trail)
{
    // Cleared first, so a trail reused for another vehicle carries nothing over, even when this
    // run throws.
    if (trail)
        *trail = FeeTrail();
    // Read once, so every step measures the stay to the same moment. It throws before the guard
    // exists, so an invalid clock time leaves the page untouched.
    const WallTime now = FeeRules::wallTimeOf(clock.now());
    FeeFields fields = fieldsOf(form, box);
    // Whatever was written before a failure stays on the page.
    const auto writeBack = qScopeGuard([&] { store(fields, form, box); });

    // May replace the balance and, for an expired card, move entryTime forward to the first
    // charged second. The result says whether the card makes this stay free.
    const bool monthlyValid = FeeRules::applyMonthlyCard(monthlyCard(db, form.cardNo), now, fields, trail);
    bool sameDayRepeat = false;
    // Without this setting no visit count is queried, and the stay is never treated as a same-day
    // repeat.
    if (settings.sameDayReentryFree) {
        // The window follows the entry time as the card step left it.
        const FeeRules::SameDayWindow window = FeeRules::sameDayWindow(fields.entryTime);
        sameDayRepeat
            = FeeRules::isSameDayRepeat(sameDayVisits(db, form.plate, window), fields.entryTime, now);
    }
    // Gets the card result and the repeat flag as plain booleans. Every amount the page shows
    // comes out of this call.
    FeeRules::applyTariff(settings, monthlyValid, sameDayRepeat, now, fields, trail);
}
