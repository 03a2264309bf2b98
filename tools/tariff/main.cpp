// carpark-tariff: the release page's fee computation from the command line, for
// administrators checking a tariff and for scripts running many cases at once.

#include "FlatJson.h"

#include "charging/BillingMode.h"
#include "charging/ChineseAmount.h"
#include "charging/FeeRules.h"
#include "charging/FeeTrail.h"
#include "charging/WholeNumber.h"
#include "data/DbError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Indexes both KeyNames and a Case; the order here must match KeyNames entry for entry, and
// KeyCount stays last as the array size.
enum Key
{
    BillingModeKey,
    EntryTimeKey,
    NowKey,
    HourPriceKey,
    DayPriceKey,
    BasePriceKey,
    CustomFeeKey,
    HoursPerDayKey,
    PeriodHoursKey,
    FreeMinutesKey,
    FirstTierHoursKey,
    SameDayReentryFreeKey,
    SameDayCountKey,
    CardExpiryKey,
    CardBalanceKey,
    HoursKey,
    DaysKey,
    TotalKey,
    AmountDueKey,
    BalanceKey,
    KeyCount
};

// Flag names without their leading dashes; also the keys of a --jsonl line.
constexpr std::array<QStringView, KeyCount> KeyNames = {
    u"billing-mode",
    u"entry-time",
    u"now",
    u"hour-price",
    u"day-price",
    u"base-price",
    u"custom-fee",
    u"hours-per-day",
    u"period-hours",
    u"free-minutes",
    u"first-tier-hours",
    u"same-day-reentry-free",
    u"same-day-count",
    u"card-expiry",
    u"card-balance",
    u"hours",
    u"days",
    u"total",
    u"amount-due",
    u"balance",
};

// The only two values that --same-day-reentry-free accepts.
constexpr QStringView Yes = u"是";
constexpr QStringView No = u"否";

// One case: the value of each key, unset where it was not given.
using Case = std::array<std::optional<QString>, KeyCount>;

// Linear search over the names, used for command-line flags, which arrive as QString.
std::optional<Key> keyNamed(QStringView name)
{
    for (int i = 0; i < KeyCount; ++i) {
        if (KeyNames[i] == name)
            return Key(i);
    }
    return std::nullopt;
}

// The names are ASCII, so a UTF-8 key compares byte for byte.
std::optional<Key> keyNamed(QByteArrayView name)
{
    // Length is checked first, so "hour" never matches "hour-price". Then each byte must equal the
    // name's UTF-16 unit, so any non-ASCII byte fails to match.
    for (int i = 0; i < KeyCount; ++i) {
        const QStringView known = KeyNames[i];
        if (known.size() != name.size())
            continue;
        qsizetype j = 0;
        while (j < name.size() && known[j].unicode() == static_cast<unsigned char>(name[j]))
            ++j;
        if (j == name.size())
            return Key(i);
    }
    return std::nullopt;
}

QString flagName(Key key)
{
    return QStringLiteral("--") + KeyNames[key].toString();
}

[[noreturn]] void fail(const QString &message)
{
    throw DbError(message);
}

// An empty fallback, written {}, yields an empty QString.
QString valueOr(const Case &c, Key key, QStringView fallback)
{
    return c[key] ? *c[key] : fallback.toString();
}

// Parsing goes through WholeNumber; any status other than Ok fails with the flag name and the text
// as given.
qint64 wholeNumberOf(const Case &c, Key key, qint64 fallback)
{
    if (!c[key])
        return fallback;
    const WholeNumber::Parsed parsed = WholeNumber::parse(*c[key]);
    if (parsed.status != WholeNumber::Status::Ok)
        fail(QStringLiteral("%1 的值“%2”不是整数").arg(flagName(key), *c[key]));
    return parsed.value;
}

// The caller must have checked that the key is set, because it is dereferenced without a check.
WallTime timeOf(const Case &c, Key key)
{
    const std::optional<WallTime> time = WallTime::parse(*c[key]);
    if (!time)
        fail(QStringLiteral("%1 的值“%2”不是有效的日期时间").arg(flagName(key), *c[key]));
    return *time;
}

struct Outcome
{
    FeeFields fields;
    QString error; // empty when the fee was computed
    std::optional<FeeTrail> trail; // with --explain
};

// Every DbError raised while reading the case or computing becomes outcome.error, so one bad case
// never stops a batch; fields already filled before the failure are not printed.
Outcome evaluate(const Case &c, const WallTime &startTime, bool explain)
{
    Outcome outcome;
    try {
        // entry-time is the only key without a default.
        if (!c[EntryTimeKey])
            fail(QStringLiteral("缺少参数 %1").arg(flagName(EntryTimeKey)));
        FeeSettings settings;
        settings.billingMode = valueOr(c, BillingModeKey, BillingMode::ByDays);
        // Defaults when a key is absent: billing mode ByDays, 24 hours per day, period "0" and no
        // free minutes.
        settings.hoursPerDay = wholeNumberOf(c, HoursPerDayKey, 24);
        settings.periodHours = valueOr(c, PeriodHoursKey, u"0");
        settings.freeMinutes = wholeNumberOf(c, FreeMinutesKey, 0);
        // The settings window shows the free-stay minutes in this box unless edited.
        settings.firstTierHours
            = c[FirstTierHoursKey] ? *c[FirstTierHoursKey] : QString::number(settings.freeMinutes);
        const QString reentry = valueOr(c, SameDayReentryFreeKey, No);
        if (reentry != Yes && reentry != No)
            fail(QStringLiteral("%1 的值应为“是”或“否”，而不是“%2”")
                     .arg(flagName(SameDayReentryFreeKey), reentry));
        settings.sameDayReentryFree = reentry == Yes;
        // With no same-day-count given, one same-day row is assumed.
        const qint64 sameDayRows = wholeNumberOf(c, SameDayCountKey, 1);
        // Without --now every case uses startTime, taken once in runMain, so all lines of a batch
        // are computed against the same moment.
        const WallTime now = c[NowKey] ? timeOf(c, NowKey) : startTime;

        std::optional<MonthlyCardRow> card;
        // A monthly card is passed only when at least one of its two keys is given; the missing
        // one is empty.
        if (c[CardExpiryKey] || c[CardBalanceKey])
            card = MonthlyCardRow {valueOr(c, CardExpiryKey, {}), valueOr(c, CardBalanceKey, {})};

        FeeFields &f = outcome.fields;
        f.entryTime = *c[EntryTimeKey];
        f.hourPrice = valueOr(c, HourPriceKey, u"0");
        f.dayPrice = valueOr(c, DayPriceKey, u"0");
        f.basePrice = valueOr(c, BasePriceKey, u"0");
        f.customFee = valueOr(c, CustomFeeKey, u"0");
        // hours, days and total default to empty and the other fee fields to "0". f is passed to
        // FeeRules::compute by reference and is what gets printed afterwards.
        f.hours = valueOr(c, HoursKey, {});
        f.days = valueOr(c, DaysKey, {});
        f.total = valueOr(c, TotalKey, {});
        f.amountDue = valueOr(c, AmountDueKey, u"0");
        f.balance = valueOr(c, BalanceKey, u"0");

        // The trail exists only with --explain; otherwise compute receives null.
        if (explain)
            outcome.trail.emplace();
        FeeRules::compute(settings, card, sameDayRows, now, f, outcome.trail ? &*outcome.trail : nullptr);
    } catch (const DbError &error) {
        outcome.error = error.message();
    }
    return outcome;
}

// Output goes through std::string: appending single characters to it is far
// cheaper than to QByteArray, and every result line appends a few hundred.
void appendJsonString(std::string &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : std::as_const(utf8)) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        } else {
            out += ch;
        }
    }
    out += '"';
}

void appendOutcome(std::string &out, const Outcome &outcome)
{
    // A failed case prints only {"error": ...}, with no fee fields mixed in.
    if (!outcome.error.isEmpty()) {
        out += "{\"error\": ";
        appendJsonString(out, outcome.error);
        out += "}\n";
        return;
    }
    const FeeFields &f = outcome.fields;
    // Output keys are camelCase and in this fixed order, whatever the input key names were.
    const std::pair<const char *, const QString *> fields[] = {
        {"hours", &f.hours},         {"days", &f.days},           {"total", &f.total},
        {"entryTime", &f.entryTime}, {"hourPrice", &f.hourPrice}, {"dayPrice", &f.dayPrice},
        {"amountDue", &f.amountDue}, {"balance", &f.balance},
    };
    out += '{';
    bool first = true;
    for (const auto &[name, value] : fields) {
        if (!first)
            out += ", ";
        first = false;
        out += '"';
        out += name;
        out += "\": ";
        appendJsonString(out, *value);
    }
    // explanation appears only if the trail was kept; for a single case runMain removes it first
    // so that it can print the trail as plain lines instead.
    if (outcome.trail) {
        out += ", \"explanation\": ";
        appendJsonString(out, outcome.trail->oneLine());
    }
    out += "}\n";
}

void writeOut(std::string_view bytes)
{
    // Writes raw bytes to stdout with no conversion; main flushes at the end.
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void writeOut(const QByteArray &bytes)
{
    writeOut(std::string_view(bytes.constData(), size_t(bytes.size())));
}

Case caseOfLine(QByteArrayView line, const Case &defaults)
{
    // Starts from the command-line values, so each JSON member overrides its flag for this line
    // only.
    Case c = defaults;
    FlatJson::readObject(line, [&c](QByteArrayView name, const QString &value) {
        const std::optional<Key> key = keyNamed(name);
        // An unknown key aborts the line; runJsonLines catches the error for that line alone.
        if (!key)
            fail(QStringLiteral("未知参数：%1").arg(QString::fromUtf8(name)));
        c[*key] = value;
    });
    return c;
}

int runJsonLines(const Case &defaults, const WallTime &startTime, bool explain)
{
    bool anyError = false;
    std::string out;
    // Output is buffered and written once it passes 64 KiB, so a batch of millions of lines makes
    // few writes.
    out.reserve(1 << 17);
    QByteArray pending;
    char buffer[1 << 16];
    bool atEnd = false;
    while (!atEnd) {
        const size_t read = std::fread(buffer, 1, sizeof buffer, stdin);
        if (read == 0) {
            atEnd = true;
            // A last line without its newline still counts.
            if (pending.isEmpty())
                break;
            // Adding a newline lets the loop below handle the leftover line; atEnd then ends the
            // outer loop.
            pending += '\n';
        } else {
            pending.append(buffer, qsizetype(read));
        }
        qsizetype start = 0;
        // Handles each complete line in pending; start moves past that line's newline, so the next
        // search resumes there.
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', start)) {
            QByteArrayView line(pending.constData() + start, end - start);
            start = end + 1;
            // Windows line endings are accepted.
            if (line.endsWith('\r'))
                line.chop(1);
            Outcome outcome;
            try {
                // A blank line still produces one output line, {"error": "空行"}, so output lines
                // stay aligned with input lines.
                if (line.trimmed().isEmpty())
                    fail(QStringLiteral("空行"));
                outcome = evaluate(caseOfLine(line, defaults), startTime, explain);
            } catch (const DbError &error) {
                outcome.error = error.message();
            }
            // Any failed line makes the exit status 1, but every line is still processed.
            anyError = anyError || !outcome.error.isEmpty();
            appendOutcome(out, outcome);
            if (out.size() > (1 << 16)) {
                writeOut(out);
                out.clear();
            }
        }
        // Bytes after the last newline stay in pending until the next read completes them.
        pending.remove(0, start);
    }
    writeOut(out);
    return anyError ? 1 : 0;
}

void printUsage()
{
    QString text = QStringLiteral(
        "用法: carpark-tariff [--名称 值 ...]            计算一辆车的费用，输出一个JSON对象\n"
        "      carpark-tariff --jsonl [--名称 值 ...]    从标准输入逐行读取JSON对象，逐行输出结果\n"
        "      carpark-tariff --amount 金额              输出金额的中文大写\n"
        "      --explain                                 另附计费说明：单个计算在JSON后逐行输出，\n"
        "                                                --jsonl 时作为每行的 explanation 字段\n"
        "参数:");
    // The parameter list is built from KeyNames, so it matches the accepted flags.
    for (int i = 0; i < KeyCount; ++i)
        text += u' ' + flagName(Key(i));
    text += u'\n';
    writeOut(text.toUtf8());
}

int runMain(const QStringList &args)
{
    // Flags that are not given stay unset; in --jsonl mode the given ones serve as defaults for
    // every line.
    Case flags;
    bool jsonLines = false;
    bool explain = false;
    std::optional<QString> amount;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // --help stops parsing at once and exits with 0, whatever arguments came before it.
        if (arg == u"--help" || arg == u"-h") {
            printUsage();
            return 0;
        }
        if (arg == u"--jsonl") {
            jsonLines = true;
            continue;
        }
        if (arg == u"--explain") {
            explain = true;
            continue;
        }
        // Anything not starting with "--" is refused, including single-dash options other than -h.
        if (!arg.startsWith(u"--"))
            fail(QStringLiteral("无法识别的参数：%1").arg(arg));
        QString name = arg.mid(2);
        std::optional<QString> value;
        // Both "--name=value" and "--name value" are accepted; with "=" the value may be empty, so
        // "--total=" sets total to "".
        const qsizetype equals = name.indexOf(u'=');
        if (equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        const std::optional<Key> key = keyNamed(name);
        // amount is the only accepted name that is not in KeyNames.
        if (!key && name != u"amount")
            fail(QStringLiteral("未知参数：--%1").arg(name));
        if (!value) {
            // The next argument is the value even when it starts with "-": prices may be negative.
            if (i + 1 >= args.size())
                fail(QStringLiteral("参数 --%1 缺少值").arg(name));
            value = args[++i];
        }
        // If a flag is given twice, the last value wins.
        if (key)
            flags[*key] = *value;
        else
            amount = *value;
    }

    // --amount takes precedence over every other flag, --jsonl included, and only prints the
    // amount in Chinese capital form.
    if (amount) {
        bool ok = false;
        const double number = amount->trimmed().toDouble(&ok);
        // NaN and infinity convert with ok set, but they are refused here.
        if (!ok || !std::isfinite(number))
            fail(QStringLiteral("--amount 的值“%1”不是数字").arg(*amount));
        writeOut(ChineseAmount::MaxtoMin(number).toUtf8() + '\n');
        return 0;
    }

    // Taken once here and shared by every case, including all lines of a --jsonl batch.
    const WallTime startTime = FeeRules::wallTimeOf(QDateTime::currentDateTime());
    if (jsonLines)
        return runJsonLines(flags, startTime, explain);

    Outcome outcome = evaluate(flags, startTime, explain);
    // On its own the explanation follows the object as plain lines, for reading.
    std::optional<FeeTrail> trail = std::move(outcome.trail);
    outcome.trail.reset();
    std::string out;
    appendOutcome(out, outcome);
    // Explanation lines follow the object only when the fee was computed.
    if (trail && outcome.error.isEmpty()) {
        for (const QString &line : trail->explanation())
            out += line.toStdString() + '\n';
    }
    writeOut(out);
    return outcome.error.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Arguments are decoded from the local 8-bit encoding.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    int status = 0;
    try {
        status = runMain(args);
    } catch (const DbError &error) {
        std::string out;
        out += "{\"error\": ";
        appendJsonString(out, error.message());
        out += "}\n";
        writeOut(out);
        status = 1;
    }
    std::fflush(stdout);
    return status;
}
