/*
 * Turns the page texts of one visit into a fee. The free functions handle the monthly card, the
 * same-day window and repeat test, and the current time. applyTariff hands the rest to a
 * TariffRun, which picks one tariff method by the billing-mode string. Each tariff measures the
 * stay from the entry text and writes hours, days and total back into the FeeFields in place. It
 * then applies some of the monthly, same-day and free-stay rules, in an order that differs per
 * tariff and decides which rule wins. An unparsable number, an invalid time or an amount outside
 * the 32-bit range throws DbError with a FeeMessages text.
 */
#include "charging/FeeRules.h"

#include "charging/BillingMode.h"
#include "charging/FeeMessages.h"
#include "charging/FeeTrail.h"
#include "charging/WholeNumber.h"
#include "data/DbError.h"

#include <algorithm>
#include <limits>

namespace {

// Totals end up in 32-bit whole-number columns; anything outside is refused here,
// where the operator can still see why, instead of when the release is saved.
constexpr qint64 MoneyMin = std::numeric_limits<qint32>::min();
constexpr qint64 MoneyMax = std::numeric_limits<qint32>::max();

// Every failure in this file leaves through here, so callers catch one exception type whatever
// value was at fault.
[[noreturn]] void fail(const QString &message)
{
    throw DbError(message);
}

// add, sub and mul check the 64-bit operation itself, where an overflow would otherwise wrap.
// setTotal separately enforces the 32-bit range, so an intermediate sum may exceed 32 bits as long
// as the final total fits.
qint64 add(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        fail(FeeMessages::totalOutOfRange());
    return result;
}

qint64 sub(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        fail(FeeMessages::totalOutOfRange());
    return result;
}

qint64 mul(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        fail(FeeMessages::totalOutOfRange());
    return result;
}

// An out-of-range run of digits gets its own message. Any other status reaches the final fail and
// is reported as not a whole number.
qint64 numberOf(const QString &text, QStringView what)
{
    const WholeNumber::Parsed parsed = WholeNumber::parse(text);
    switch (parsed.status) {
    case WholeNumber::Status::Ok:
        return parsed.value;
    case WholeNumber::Status::TooLarge:
        fail(FeeMessages::numberTooLarge(what, text));
    case WholeNumber::Status::NotANumber:
        break;
    }
    fail(FeeMessages::notWholeNumber(what, text));
}

// Throws rather than returning a default, so a bad entry text stops the computation instead of
// producing some stay length.
WallTime entryOf(const QString &text)
{
    const std::optional<WallTime> entry = WallTime::parse(text);
    if (!entry)
        fail(FeeMessages::entryTimeInvalid(text));
    return *entry;
}

qint64 elapsedMsecs(const WallTime &from, const WallTime &to)
{
    // Both lie between Julian day 0 and the largest representable day, so the
    // difference and its absolute value fit.
    const qint64 msecs = from.msecsTo(to);
    return msecs < 0 ? -msecs : msecs;
}

// Whole hours between two times, whichever comes first: an entry time in the
// future counts like one in the past.
qint64 wholeHours(const WallTime &from, const WallTime &to)
{
    // Truncates toward zero: a stay of 1 h 59 min counts as 1 hour.
    return elapsedMsecs(from, to) / WallTime::MsecsPerHour;
}

// Words of the trail. Prices are named by the texts the page holds: a copied
// price is shown exactly as it goes into the total.
QString yuan(const QString &price)
{
    // Trimmed, so spaces around a page price do not show in the trail.
    return price.trimmed() + QStringLiteral("元");
}

QString num(qint64 value)
{
    return QString::number(value);
}

// One run of one tariff over the page texts.
class TariffRun
{
public:
    // Holds references only. settings and fields must outlive the run, which applyTariff ensures
    // by using it within a single expression.
    TariffRun(const FeeSettings &settings, bool monthlyValid, bool sameDayRepeat, const WallTime &now,
              FeeFields &fields, FeeTrail *trail)
        : m_settings(settings)
        , m_monthlyValid(monthlyValid)
        , m_sameDayRepeat(sameDayRepeat)
        , m_now(now)
        , m_fields(fields)
        , m_trail(trail)
    {
    }

    // The mode is recorded before dispatch, so a tariff that throws still leaves it in the trail.
    // Any mode string not listed goes to fallback, which marks the tariff unknown again.
    void run()
    {
        const QString &mode = m_settings.billingMode;
        if (m_trail) {
            m_trail->billingMode = mode;
            m_trail->tariffKnown = true;
            m_trail->freeMinutes = m_settings.freeMinutes;
        }
        if (mode == BillingMode::ByDays)
            byDays();
        else if (mode == BillingMode::TimedPeriod)
            timedPeriod();
        else if (mode == BillingMode::PeriodTiers)
            periodTiers();
        else if (mode == BillingMode::BasePlusHours)
            basePlusHours();
        else if (mode == BillingMode::ByHours)
            byHours();
        else if (mode == BillingMode::Beiwan)
            beiwan();
        else if (mode == BillingMode::Nanping)
            nanping();
        else if (mode == BillingMode::Lanchuan)
            lanchuan();
        else if (mode == BillingMode::Donggang)
            donggang();
        else if (mode == BillingMode::Qinglan)
            qinglan();
        else
            fallback();
        // Copied after the tariff and its rules, so the trail shows the final total, including any
        // zeroing by the free-stay, same-day or monthly rule.
        if (m_trail)
            m_trail->total = m_fields.total;
    }

private:
    // The stay, always measured from the entry time the page holds at that moment.
    WallTime entry() const { return entryOf(m_fields.entryTime); }
    qint64 hoursParked() const { return wholeHours(entry(), m_now); }
    // Also truncates: 14 min 59 s counts as 14 minutes.
    qint64 minutesParked() const { return elapsedMsecs(entry(), m_now) / (60 * 1000); }
    // Counts midnights crossed, not 24-hour spans. Entry 23:00 and now 01:00 next day give 1 here,
    // while hoursParked gives 2.
    qint64 calendarDays() const { return m_now.julianDay() - entry().julianDay(); }
    qint64 hoursPerDay() const
    {
        // 0 would divide by zero and a negative value would turn every fee negative.
        if (m_settings.hoursPerDay < 1)
            fail(FeeMessages::hoursPerDayInvalid(m_settings.hoursPerDay));
        return m_settings.hoursPerDay;
    }

    qint64 hourPrice() const { return numberOf(m_fields.hourPrice, FeeMessages::HourPrice); }
    qint64 dayPrice() const { return numberOf(m_fields.dayPrice, FeeMessages::DayPrice); }
    qint64 basePrice() const { return numberOf(m_fields.basePrice, FeeMessages::BasePrice); }
    qint64 totalAmount() const { return numberOf(m_fields.total, FeeMessages::Total); }
    qint64 customFee() const
    {
        // A visit saved without a custom fee loads an empty field: nothing to add.
        if (m_fields.customFee.trimmed().isEmpty())
            return 0;
        return numberOf(m_fields.customFee, FeeMessages::CustomFee);
    }
    qint64 periodHours() const { return numberOf(m_settings.periodHours, FeeMessages::PeriodHours); }
    qint64 firstTierHours() const { return numberOf(m_settings.firstTierHours, FeeMessages::FirstTierHours); }
    // Exact text comparison, so a period written with a space or a leading zero is not treated as
    // a whole day, even where periodHours() would read it as 24.
    bool periodIsWholeDay() const { return m_settings.periodHours == u"24"; }

    void setHours(qint64 hours) { m_fields.hours = QString::number(hours); }
    void setDays(qint64 days) { m_fields.days = QString::number(days); }
    // The only write path that range-checks. copyTotal stores a page price unparsed and unchecked,
    // so the trail shows it exactly as it was entered.
    void setTotal(qint64 amount)
    {
        if (amount < MoneyMin || amount > MoneyMax)
            fail(FeeMessages::totalOutOfRange());
        m_fields.total = QString::number(amount);
    }
    void copyTotal(const QString &price) { m_fields.total = price; }

    // Overrides whatever the tariff computed and also zeroes both prices and the amount due. Rules
    // that run after it only ever set the total to 0 again.
    void monthlyRule()
    {
        if (!m_monthlyValid)
            return;
        if (m_trail)
            m_trail->monthlyFree = true;
        const QString zero = QStringLiteral("0");
        m_fields.hourPrice = zero;
        m_fields.dayPrice = zero;
        m_fields.total = zero;
        m_fields.amountDue = zero;
    }
    // Free only when the free minutes strictly exceed the minutes parked: with 15 free minutes, 14
    // minutes is free and 15 is charged. Unlike the shortcut, it leaves days and amountDue
    // unchanged.
    void freeStayRule()
    {
        const qint64 minutes = minutesParked();
        const bool free = m_settings.freeMinutes > minutes;
        if (free)
            m_fields.total = QStringLiteral("0");
        if (m_trail) {
            m_trail->minutes = minutes;
            m_trail->freeStay = free ? FeeTrail::FreeStay::Applied : FeeTrail::FreeStay::Passed;
        }
    }
    // Only the total is zeroed. Hours, days and prices keep the tariff's values.
    void sameDayRule()
    {
        if (m_sameDayRepeat)
            m_fields.total = QStringLiteral("0");
        if (m_trail && m_sameDayRepeat)
            m_trail->sameDayFree = true;
    }
    // The free stay of the two period modes: checked before anything is charged,
    // it leaves hours as the lookup put it and skips the monthly rule.
    bool freeStayShortcut()
    {
        const qint64 minutes = minutesParked();
        if (m_trail) {
            m_trail->minutes = minutes;
            m_trail->freeStayBeforeTariff = true;
            m_trail->freeStay
                = m_settings.freeMinutes > minutes ? FeeTrail::FreeStay::Applied : FeeTrail::FreeStay::Passed;
        }
        // Uses the same strict comparison as freeStayRule. Returning true makes the caller skip
        // setting hours and days and skip the monthly rule.
        if (m_settings.freeMinutes <= minutes)
            return false;
        const QString zero = QStringLiteral("0");
        m_fields.total = zero;
        m_fields.amountDue = zero;
        m_fields.days = zero;
        return true;
    }

    // H is whole hours parked, D0 = H / hoursPerDay and R = H % hoursPerDay. With hoursPerDay 24,
    // 50 hours gives D0 2 and R 2.
    struct Stay
    {
        qint64 hours; // H
        qint64 fullDays; // D0
        qint64 remainder; // R
    };
    Stay stay() const
    {
        // Throws through hoursPerDay() before any division when the setting is below 1.
        const Stay s = splitHours(hoursParked());
        measured(s);
        return s;
    }
    void measured(const Stay &s) const
    {
        if (!m_trail)
            return;
        m_trail->hours = s.hours;
        m_trail->fullDays = s.fullDays;
        m_trail->remainder = s.remainder;
    }
    // The tariff's steps in words, built only when someone keeps the trail.
    template<typename Words>
    void note(Words words) const
    {
        if (m_trail)
            m_trail->steps.append(words());
    }
    // A later step that overrides the amount of the one before.
    template<typename Words>
    void renote(Words words) const
    {
        if (!m_trail)
            return;
        if (!m_trail->steps.isEmpty())
            m_trail->steps.removeLast();
        m_trail->steps.append(words());
    }
    QString hourText() const { return yuan(m_fields.hourPrice); }
    QString dayText() const { return yuan(m_fields.dayPrice); }
    QString baseText() const { return yuan(m_fields.basePrice); }
    QString totalText() const { return yuan(m_fields.total); }
    QString periodText() const { return m_settings.periodHours.trimmed(); }
    Stay splitHours(qint64 hours) const
    {
        const qint64 perDay = hoursPerDay();
        return {hours, hours / perDay, hours % perDay};
    }

    // Days for the day and hour modes: a started day counts only when the period
    // is a whole day and the stay is over 24 hours. A stay shorter than an hour
    // shows as one hour, and at least one day is charged.
    Stay dayOrHourStay() const
    {
        Stay s = stay();
        qint64 days = s.fullDays;
        // With hoursPerDay 24 and period "24", 30 h gives D0 1 and R 6, so 2 days. Exactly 24 h
        // stays at 1 day because hours is not over 24. A 40-minute stay has H 0, so it shows 1
        // hour and 1 day.
        if (periodIsWholeDay() && s.hours > 24 && s.remainder > 0)
            days = s.fullDays + 1;
        if (s.hours == 0)
            s.hours = 1;
        if (days == 0)
            days = 1;
        s.fullDays = days;
        return s;
    }

    void byDays()
    {
        const Stay s = dayOrHourStay();
        setHours(s.hours);
        setDays(s.fullDays);
        setTotal(mul(dayPrice(), s.fullDays));
        // setTotal above has already parsed and range-checked day price × days. So a bad day price
        // throws even when the total is then replaced by the copied day price.
        if (periodIsWholeDay() && s.hours <= 24) {
            copyTotal(m_fields.dayPrice);
            note([&] {
                return QStringLiteral("%1小时，不超过24小时，按日价%2").arg(num(s.hours), dayText());
            });
        } else {
            note([&] {
                return QStringLiteral("%1小时，计%2天×日价%3=%4")
                    .arg(num(s.hours), num(s.fullDays), dayText(), totalText());
            });
        }
        // Monthly runs before same-day. Both only zero the total, so their order does not change
        // it.
        monthlyRule();
        sameDayRule();
    }

    void byHours()
    {
        const Stay s = dayOrHourStay();
        setHours(s.hours);
        setDays(s.fullDays);
        // Up to 24 h charges per hour, beyond that per day. For example, 3 h at hour price 5 gives
        // 15, and 30 h with period "24" gives 2 × day price.
        if (s.hours <= 24) {
            setTotal(mul(hourPrice(), s.hours));
            note([&] { return QStringLiteral("%1小时×%2=%3").arg(num(s.hours), hourText(), totalText()); });
        } else {
            setTotal(mul(dayPrice(), s.fullDays));
            note([&] {
                return QStringLiteral("%1小时，超过24小时，计%2天×日价%3=%4")
                    .arg(num(s.hours), num(s.fullDays), dayText(), totalText());
            });
        }
        monthlyRule();
        sameDayRule();
        // Free stay comes last here, whereas periodTiers checks it before the monthly rule.
        freeStayRule();
    }

    void timedPeriod()
    {
        const Stay s = stay();
        // One more than the full days, so a started day is always shown: 5 h gives 1 and 25 h
        // gives 2.
        const qint64 days = s.fullDays + 1;
        // stay() has already written the measured hours to the trail, so they are recorded even
        // when the shortcut makes the stay free.
        if (freeStayShortcut())
            return;
        setHours(s.hours);
        setDays(days);
        if (s.hours < 24) {
            // Below the period, the hour price and base price are charged once in total, not per
            // hour.
            if (s.hours < periodHours()) {
                const qint64 hour = hourPrice();
                setTotal(add(hour, basePrice()));
                note([&] {
                    return QStringLiteral("%1小时，不足时间段%2小时，时价%3+基价%4=%5")
                        .arg(num(s.hours), periodText(), hourText(), baseText(), totalText());
                });
            } else {
                setTotal(dayPrice());
                note([&] {
                    return QStringLiteral("%1小时，达到时间段%2小时，按日价%3")
                        .arg(num(s.hours), periodText(), totalText());
                });
            }
        } else {
            // A remainder that reaches the period charges a further day that days does not show.
            if (periodHours() > s.remainder) {
                // For example, with hoursPerDay 24 and period 6, 30 h has R 6. That is not below
                // the period, so 3 day prices are charged while days shows 2.
                setTotal(mul(dayPrice(), days));
                note([&] {
                    return QStringLiteral("%1小时，计%2天×日价%3=%4")
                        .arg(num(s.hours), num(days), dayText(), totalText());
                });
            } else {
                setTotal(mul(dayPrice(), days + 1));
                note([&] {
                    return QStringLiteral("%1小时，余%2小时达到时间段%3小时，按%4天×日价%5=%6")
                        .arg(num(s.hours), num(s.remainder), periodText(), num(days + 1), dayText(),
                             totalText());
                });
            }
        }
        // Only the shortcut's free stay applies in this tariff; no same-day rule runs.
        monthlyRule();
    }

    void periodTiers()
    {
        const Stay s = stay();
        const qint64 days = s.fullDays + 1;
        setHours(s.hours);
        setDays(days);
        // Trimmed text is used for the trail only. The comparisons below use the parsed
        // firstTierHours().
        const QString first = m_settings.firstTierHours.trimmed();
        // Tiers are tested in order: first tier, then period, then day. If the first tier is not
        // below the period, the base-price tier is never reached.
        if (s.hours <= 24) {
            if (s.hours < firstTierHours()) {
                copyTotal(m_fields.hourPrice);
                note([&] {
                    return QStringLiteral("%1小时，不足%2小时，按时价%3")
                        .arg(num(s.hours), first, hourText());
                });
            } else if (s.hours < periodHours()) {
                copyTotal(m_fields.basePrice);
                note([&] {
                    return QStringLiteral("%1小时，不足时间段%2小时，按基价%3")
                        .arg(num(s.hours), periodText(), baseText());
                });
            } else {
                copyTotal(m_fields.dayPrice);
                note([&] { return QStringLiteral("%1小时，按日价%2").arg(num(s.hours), dayText()); });
            }
        } else {
            // For stays over 24 h, R picks the add-on to days − 1 day prices. Below the first tier
            // it is one hour price, below the period the base price, otherwise a whole further
            // day.
            if (firstTierHours() > s.remainder) {
                const qint64 full = mul(dayPrice(), days - 1);
                setTotal(add(full, hourPrice()));
                note([&] {
                    return QStringLiteral("%1小时，%2天×日价%3+时价%4=%5")
                        .arg(num(s.hours), num(days - 1), dayText(), hourText(), totalText());
                });
            } else if (periodHours() > s.remainder) {
                const qint64 full = mul(dayPrice(), days - 1);
                setTotal(add(full, basePrice()));
                note([&] {
                    return QStringLiteral("%1小时，%2天×日价%3+基价%4=%5")
                        .arg(num(s.hours), num(days - 1), dayText(), baseText(), totalText());
                });
            } else {
                setTotal(mul(dayPrice(), days));
                note([&] {
                    return QStringLiteral("%1小时，%2天×日价%3=%4")
                        .arg(num(s.hours), num(days), dayText(), totalText());
                });
            }
            // A stay of whole days would otherwise pay an add-on for an R of 0. This charges the
            // day prices alone: 48 h with hoursPerDay 24 pays 2 day prices.
            if (s.remainder == 0) {
                setTotal(mul(dayPrice(), days - 1));
                renote([&] {
                    return QStringLiteral("%1小时，整%2天×日价%3=%4")
                        .arg(num(s.hours), num(days - 1), dayText(), totalText());
                });
            }
        }
        // Free stay runs before monthly here. Both zero the total, but only monthly also zeroes
        // the prices and amountDue.
        freeStayRule();
        monthlyRule();
    }

    void basePlusHours()
    {
        const Stay s = stay();
        const qint64 days = s.fullDays + 1;
        if (freeStayShortcut())
            return;
        setHours(s.hours);
        setDays(days);
        // Below the period, the base price covers the whole stay. From the period on, each hour
        // beyond it adds the hour price: base 10, period 3, hour 2 and 5 h give 10 + 2 × 2 = 14.
        if (s.hours < periodHours()) {
            setTotal(basePrice());
            note([&] {
                return QStringLiteral("%1小时，不足时间段%2小时，按基价%3")
                    .arg(num(s.hours), periodText(), totalText());
            });
        } else {
            const qint64 hour = hourPrice();
            const qint64 charged = mul(hour, sub(s.hours, periodHours()));
            setTotal(add(charged, basePrice()));
            note([&] {
                return QStringLiteral("基价%1+(%2−%3)小时×时价%4=%5")
                    .arg(baseText(), num(s.hours), periodText(), hourText(), totalText());
            });
        }
        monthlyRule();
    }

    // No amount is computed. Hours, days and total keep the lookup's provisional values unless the
    // monthly or free-stay rule zeroes the total.
    void fallback()
    {
        if (m_trail)
            m_trail->tariffKnown = false;
        monthlyRule();
        freeStayRule();
    }

    // Under 10 hours the hour price, then the day price, from 24 hours on the
    // base price whatever the number of days. Monthly cards pay here too.
    void beiwan()
    {
        const Stay s = stay();
        setHours(s.hours);
        setDays(s.fullDays);
        // With hoursPerDay 24 this covers stays under 48 h, where R is the hours past the last
        // full day.
        if (s.fullDays < 2) {
            if (s.remainder < 10) {
                copyTotal(m_fields.hourPrice);
                note([&] {
                    return QStringLiteral("%1小时，不足10小时，按时价%2").arg(num(s.hours), hourText());
                });
            } else if (s.remainder < 24) {
                copyTotal(m_fields.dayPrice);
                note([&] {
                    return QStringLiteral("%1小时，不足24小时，按日价%2").arg(num(s.hours), dayText());
                });
            }
        }
        // Takes effect whenever hours reach 24, replacing the step just noted. Only the free-stay
        // rule follows in this tariff.
        if (s.hours > 23) {
            copyTotal(m_fields.basePrice);
            renote(
                [&] { return QStringLiteral("%1小时，满24小时，按基价%2").arg(num(s.hours), baseText()); });
        }
        freeStayRule();
    }

    // Day price per calendar day, the base price as a surcharge for short stays
    // and for a last part-day, capped for overnight stays; then the custom fee.
    void nanping()
    {
        const qint64 hours = hoursParked();
        // Stays of at most 12 h start with the base price as a surcharge. A 3 h stay within one
        // day has 0 calendar days, so it is charged just the base price.
        qint64 extra = hours <= 12 ? basePrice() : 0;
        const qint64 fullDays = splitHours(hours).fullDays;
        const qint64 calendar = calendarDays();
        if (m_trail) {
            m_trail->hours = hours;
            m_trail->fullDays = fullDays;
            m_trail->calendarDays = calendar;
        }
        bool crossing = false;
        // More midnights crossed than full days parked marks an overnight stay: the surcharge is
        // dropped and the cap below applies. For example, 20:00 to 08:00 next day is 12 h, 0 full
        // days and 1 calendar day, charged one day price.
        if (fullDays < calendar) {
            extra = 0;
            crossing = true;
        }
        qint64 days = calendar;
        if (hours > 23)
            days = days + 1;
        // Compares the hour of day only, minutes ignored. A multi-day stay whose exit hour minus
        // entry hour is below 12 (negative included) pays one day fewer plus the base price.
        if (days > 1 && m_now.hour() - entry().hour() < 12) {
            extra = basePrice();
            days = days - 1;
        }
        setHours(hours);
        setDays(days);
        setTotal(add(mul(dayPrice(), days), extra));
        note([&] {
            if (extra == 0)
                return QStringLiteral("%1小时，%2天×日价%3=%4")
                    .arg(num(hours), num(days), dayText(), totalText());
            return QStringLiteral("%1小时，%2天×日价%3+基价%4=%5")
                .arg(num(hours), num(days), dayText(), yuan(num(extra)), totalText());
        });
        // A text comparison, so only a total written exactly as "0" is replaced by the base price.
        if (m_fields.total == u"0") {
            copyTotal(m_fields.basePrice);
            renote([&] { return QStringLiteral("%1小时，按基价%2").arg(num(hours), baseText()); });
        }
        // Also a text equality, so a computed total equal in value to the base price but written
        // differently is not replaced.
        if (hours > 11 && m_fields.total == m_fields.basePrice) {
            copyTotal(m_fields.dayPrice);
            renote([&] { return QStringLiteral("%1小时，超过11小时，按日价%2").arg(num(hours), dayText()); });
        }
        if (hours > 11 && crossing) {
            // Parses the total text again, because it may be a copied page price rather than a
            // computed number.
            const qint64 charged = totalAmount();
            const qint64 cap = mul(dayPrice(), days);
            if (charged > cap) {
                setTotal(cap);
                renote([&] {
                    return QStringLiteral("%1小时，过夜最多收%2天×日价%3=%4")
                        .arg(num(hours), num(days), dayText(), totalText());
                });
            }
        }
        // Free stay runs before the custom fee is added, so a free stay still pays the custom fee.
        // The monthly rule runs last and zeroes both.
        freeStayRule();
        const qint64 charged = totalAmount();
        const qint64 fee = customFee();
        setTotal(add(charged, fee));
        if (m_trail)
            m_trail->customFeeAdded = fee;
        monthlyRule();
    }

    // Hour, day or base price within the first two days; after that the base
    // price per full day plus one to three hour prices for the part-day.
    void lanchuan()
    {
        const Stay s = stay();
        setHours(s.hours);
        setDays(s.fullDays);
        if (s.fullDays < 2) {
            if (s.remainder < 2) {
                copyTotal(m_fields.hourPrice);
                note([&] {
                    return QStringLiteral("%1小时，余%2小时不足2小时，按时价%3")
                        .arg(num(s.hours), num(s.remainder), hourText());
                });
            } else if (s.remainder < 8) {
                copyTotal(m_fields.dayPrice);
                note([&] {
                    return QStringLiteral("%1小时，余%2小时不足8小时，按日价%3")
                        .arg(num(s.hours), num(s.remainder), dayText());
                });
            } else if (s.remainder < 24) {
                copyTotal(m_fields.basePrice);
                note([&] {
                    return QStringLiteral("%1小时，余%2小时，按基价%3")
                        .arg(num(s.hours), num(s.remainder), baseText());
                });
            }
        } else {
            // From two full days on, each full day costs the base price and R adds one, two or
            // three hour prices in 8-hour bands. For example, 50 h gives 2 base prices plus one
            // hour price.
            const qint64 full = mul(basePrice(), s.fullDays);
            const qint64 hour = hourPrice();
            int hourPrices = 0;
            if (s.remainder < 8) {
                setTotal(add(full, hour));
                hourPrices = 1;
            } else if (s.remainder < 16) {
                setTotal(add(full, mul(2, hour)));
                hourPrices = 2;
            } else if (s.remainder < 24) {
                setTotal(add(full, mul(3, hour)));
                hourPrices = 3;
            }
            if (hourPrices > 0) {
                note([&] {
                    return QStringLiteral("%1小时，%2天×基价%3+%4×时价%5=%6")
                        .arg(num(s.hours), num(s.fullDays), baseText(), num(hourPrices), hourText(),
                             totalText());
                });
            }
        }
        monthlyRule();
    }

    // The hour of entry is not charged: the stay counts from the next hour (an
    // entry at 23:xx stays as it is), and the hour shown is one more.
    void donggang()
    {
        const WallTime entered = entry();
        // The hour is clamped at 23, so an entry at 10:40 counts from hour 11, while one at 23:40
        // keeps its own hour.
        const WallTime counted = entered.withHour(std::min(entered.hour() + 1, 23));
        const Stay s = splitHours(wholeHours(counted, m_now));
        measured(s);
        // The shown hours add back the uncharged hour; days and the tariff use the shifted count.
        setHours(s.hours + 1);
        setDays(s.fullDays);
        const auto counting = [&] { return QStringLiteral("入场时间推后1小时计，%1小时").arg(num(s.hours)); };
        // fullDays is never negative, because hours are non-negative and hoursPerDay is at least
        // 1. So this branch means less than one full day.
        if (s.fullDays <= 0) {
            if (s.remainder < 4) {
                copyTotal(m_fields.hourPrice);
                note([&] { return QStringLiteral("%1，不足4小时，按时价%2").arg(counting(), hourText()); });
            } else if (s.remainder < 8) {
                copyTotal(m_fields.dayPrice);
                note([&] { return QStringLiteral("%1，不足8小时，按日价%2").arg(counting(), dayText()); });
            } else if (s.remainder < 24) {
                copyTotal(m_fields.basePrice);
                note([&] { return QStringLiteral("%1，按基价%2").arg(counting(), baseText()); });
            }
        } else {
            const qint64 full = mul(basePrice(), s.fullDays);
            // Built only when there is a trail, since it appears solely in the noted words. A stay
            // of exactly whole days leaves it empty.
            QString part;
            if (s.remainder == 0) {
                setTotal(full);
            } else if (s.remainder < 4) {
                setTotal(add(full, hourPrice()));
                if (m_trail)
                    part = QStringLiteral("+时价") + hourText();
            } else if (s.remainder < 8) {
                setTotal(add(full, dayPrice()));
                if (m_trail)
                    part = QStringLiteral("+日价") + dayText();
            } else if (s.remainder < 24) {
                setTotal(add(full, basePrice()));
                if (m_trail)
                    part = QStringLiteral("+基价") + baseText();
            }
            note([&] {
                return QStringLiteral("%1，%2天×基价%3%4=%5")
                    .arg(counting(), num(s.fullDays), baseText(), part, totalText());
            });
        }
        monthlyRule();
        freeStayRule();
    }

    // Base price for the first two hours, then the hour price per further hour up
    // to the day price; night entries before 04:00 pay the day price; longer stays
    // pay the day price per calendar day crossed.
    void qinglan()
    {
        const Stay s = stay();
        const qint64 calendar = calendarDays();
        if (m_trail)
            m_trail->calendarDays = calendar;
        setHours(s.hours);
        setDays(calendar);
        if (s.hours < 24) {
            // For example, 5 h with base 10 and hour 3 gives 10 + (5 − 1) × 3 = 22.
            if (s.remainder < 2) {
                copyTotal(m_fields.basePrice);
                note([&] { return QStringLiteral("%1小时，2小时内按基价%2").arg(num(s.hours), baseText()); });
            } else if (s.remainder <= 8) {
                const qint64 base = basePrice();
                setTotal(add(base, mul(hourPrice(), s.remainder - 1)));
                note([&] {
                    return QStringLiteral("%1小时，基价%2+(%3−1)小时×时价%4=%5")
                        .arg(num(s.hours), baseText(), num(s.remainder), hourText(), totalText());
                });
                // Hours over 8 while R is at most 8 is possible only with hoursPerDay below 24.
                // The day price then replaces the sum.
                if (s.hours > 8) {
                    copyTotal(m_fields.dayPrice);
                    renote([&] {
                        return QStringLiteral("%1小时，超过8小时，按日价%2").arg(num(s.hours), dayText());
                    });
                }
            } else if (s.remainder < 24) {
                copyTotal(m_fields.dayPrice);
                note([&] { return QStringLiteral("%1小时，按日价%2").arg(num(s.hours), dayText()); });
            }
            // Applied after the bands, so an entry before 04:00 with R up to 4 takes the day price
            // instead of the base-price or hourly result.
            if (entry().hour() < 4 && s.remainder <= 4) {
                copyTotal(m_fields.dayPrice);
                renote([&] {
                    return QStringLiteral("%1小时，凌晨4点前入场，按日价%2").arg(num(s.hours), dayText());
                });
            }
        } else {
            if (s.remainder < 2) {
                const qint64 full = mul(dayPrice(), calendar);
                setTotal(add(full, basePrice()));
                note([&] {
                    return QStringLiteral("%1小时，%2天×日价%3+基价%4=%5")
                        .arg(num(s.hours), num(calendar), dayText(), baseText(), totalText());
                });
            } else if (s.remainder <= 8) {
                const qint64 full = mul(dayPrice(), calendar);
                const qint64 withBase = add(full, basePrice());
                setTotal(add(withBase, mul(hourPrice(), s.remainder - 1)));
                note([&] {
                    return QStringLiteral("%1小时，%2天×日价%3+基价%4+(%5−1)小时×时价%6=%7")
                        .arg(num(s.hours), num(calendar), dayText(), baseText(), num(s.remainder), hourText(),
                             totalText());
                });
                // Leaving before 09:00 drops the base and hourly part and keeps only the
                // calendar-day prices.
                if (m_now.hour() < 9) {
                    setTotal(mul(dayPrice(), calendar));
                    renote([&] {
                        return QStringLiteral("%1小时，9点前离场，%2天×日价%3=%4")
                            .arg(num(s.hours), num(calendar), dayText(), totalText());
                    });
                }
            } else if (s.remainder < 24) {
                setTotal(mul(dayPrice(), calendar));
                note([&] {
                    return QStringLiteral("%1小时，%2天×日价%3=%4")
                        .arg(num(s.hours), num(calendar), dayText(), totalText());
                });
            }
        }
        // Monthly runs before free stay; both only zero the total, which later steps do not
        // change.
        monthlyRule();
        freeStayRule();
    }

    // Nothing is owned here. m_fields is edited in place, which is what lets a thrown error leave
    // partial results behind. m_now is a copy fixed for the whole run.
    const FeeSettings &m_settings;
    const bool m_monthlyValid;
    const bool m_sameDayRepeat;
    const WallTime m_now;
    FeeFields &m_fields;
    FeeTrail *const m_trail;
};

} // namespace

namespace FeeRules {

// No card leaves the fields untouched and returns false. Otherwise the balance is copied from the
// card whether or not the card is valid.
bool applyMonthlyCard(const std::optional<MonthlyCardRow> &card, const WallTime &now, FeeFields &fields,
                      FeeTrail *trail)
{
    if (!card)
        return false;
    fields.balance = card->balance;
    if (trail)
        trail->cardExpiry = card->expiry;
    const std::optional<WallTime> expiry = WallTime::parse(card->expiry);
    if (!expiry) {
        // A card without an expiry date never had a paid period: it pays like any
        // other vehicle, from its entry time.
        if (card->expiry.trimmed().isEmpty()) {
            if (trail)
                trail->card = FeeTrail::Card::NoExpiry;
            return false;
        }
        // Any other unparsable expiry text stops the computation.
        fail(FeeMessages::expiryInvalid(card->expiry));
    }
    // Valid through the whole expiry day, whatever time of day the row carries.
    const qint64 firstChargedDay = expiry->julianDay() + 1;
    // An expiry on the 10th makes the card valid through the 10th and expired from the 11th.
    if (firstChargedDay > now.julianDay()) {
        if (trail)
            trail->card = FeeTrail::Card::Valid;
        return true;
    }
    if (trail)
        trail->card = FeeTrail::Card::Expired;
    // An expired card pays from 00:00:01 on the day after expiry, or from its own entry time if
    // that is later. An earlier entry is moved forward in the page text, so the tariff measures
    // the shorter stay.
    const WallTime chargedFrom = WallTime::fromDate(QDate::fromJulianDay(firstChargedDay), 0, 0, 1);
    if (entryOf(fields.entryTime) <= chargedFrom) {
        fields.entryTime = chargedFrom.toText();
        if (trail)
            trail->chargedFrom = fields.entryTime;
    }
    return false;
}

SameDayWindow sameDayWindow(const QString &entryTime)
{
    // The entry is parsed and reformatted, and its leading 10 characters get the window's times
    // appended, so the window follows the reformatted text rather than the page's original form.
    const QString day = entryOf(entryTime).toText().left(10);
    return {day + QStringLiteral(" 00:00:01"), day + QStringLiteral(" 23:59:59")};
}

bool isSameDayRepeat(qint64 sameDayRows, const QString &entryTime, const WallTime &now)
{
    const qint64 hours = wholeHours(entryOf(entryTime), now);
    // Needs at least two rows, since the count includes the current visit, and at most 24 whole
    // hours parked: 24 h 59 min still qualifies because the hours are truncated.
    return sameDayRows >= 2 && hours <= 24;
}

void applyTariff(const FeeSettings &settings, bool monthlyValid, bool sameDayRepeat, const WallTime &now,
                 FeeFields &fields, FeeTrail *trail)
{
    // A temporary run; its references to settings and fields end with this full expression.
    TariffRun(settings, monthlyValid, sameDayRepeat, now, fields, trail).run();
}

// The same steps as FeeComputation::shijian, but the card row and visit count come from the
// caller, so no database is involved. The count is taken as given, whatever window it was counted
// over.
void compute(const FeeSettings &settings, const std::optional<MonthlyCardRow> &card, qint64 sameDayRows,
             const WallTime &now, FeeFields &fields, FeeTrail *trail)
{
    const bool monthlyValid = applyMonthlyCard(card, now, fields, trail);
    bool sameDayRepeat = false;
    if (settings.sameDayReentryFree)
        sameDayRepeat = isSameDayRepeat(sameDayRows, fields.entryTime, now);
    applyTariff(settings, monthlyValid, sameDayRepeat, now, fields, trail);
}

WallTime wallTimeOf(const QDateTime &now)
{
    // Throws when the clock's time has no WallTime form, so no rule ever measures against an
    // invalid now.
    const std::optional<WallTime> result = WallTime::fromDateTime(now);
    if (!result)
        fail(FeeMessages::nowInvalid());
    return *result;
}

} // namespace FeeRules
