// The gate at a busy car park: a million visits in the history, three thousand
// vehicles in the lot. Times one registration (every check and write, one
// transaction) against one bare INSERT + COMMIT into the same table, and the
// in-lot list read again as on every keystroke in one of its filters.
//
//   carpark-bench-entry [--visits 1000000] [--in-lot 3000] [--runs 31] [--target postgresql://…] [--reuse]
//
// The server's password comes from CARPARK_DB_PASSWORD; its database must be empty.

#include "BenchTarget.h"
#include "MedianTime.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "data/InitialData.h"
#include "data/Schema.h"
#include "entry/EntryRegistration.h"
#include "entry/PhotoFiles.h"
#include "records/InLotList.h"
#include "shell/ShellContext.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// One stream over stdout serves all output so the lines stay in order; each Qt::endl flushes it.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The bench answers no question and shows nothing.
class SilentPrompter final : public Prompter
{
public:
    void inform(const QString &, const QString &) override { }
    void warn(const QString &, const QString &) override { }
    // Every yes/no and ok/cancel question is answered yes, so a registration never stops at a
    // confirmation, and askText gives no text.
    bool askYesNo(const QString &, Icon, const QString &) override { return true; }
    bool askOkCancel(const QString &, const QString &) override { return true; }
    std::optional<QString> askText(const QString &, const QString &, bool) override { return std::nullopt; }
};

class NoPrinter final : public TicketPrinter
{
public:
    // Printing reports success without output, so the registration's time holds no printer work.
    bool printLines(const QString &, const QStringList &) override { return true; }
    void printTemplate(const QString &, const Variables &, PrintDialog) override { }
    void previewTemplate(const QString &, const Variables &) override { }
};

const QStringList Provinces
    = {QStringLiteral("粤"), QStringLiteral("京"), QStringLiteral("湘"), QStringLiteral("沪")};

// Inserts the history in multi-row statements of up to 100 tuples, all inside one transaction that
// commits only at the end.
void fill(Db &db, int visits, int inLot, const QDateTime &now)
{
    constexpr int PerStatement = 100;
    // Each tuple's placeholders carry its position k as a suffix (":c0" … ":c99"), so one
    // SqlParams list binds a whole statement. The prices, base price and entering operator are
    // literals.
    const QString tuple = QStringLiteral("(:c%1,:p%1,:y%1,5,30,10,'admin',:e%1,:x%1,:t%1,:r%1,:i%1,:m%1)");
    Transaction transaction = db.transaction();
    // Three years is 94,608,000 seconds. Entries spread evenly from now − span: with 1,000,000
    // visits, consecutive entries are about 94.6 s apart, and visit i = 500,000 enters 1.5 years
    // ago.
    const qint64 span = 3LL * 365 * 24 * 3600;
    for (int start = 0; start < visits; start += PerStatement) {
        // The last batch is shorter: 250 visits give statements of 100, 100 and 50 tuples.
        const int count = qMin(PerStatement, visits - start);
        QStringList tuples;
        SqlParams params;
        for (int k = 0; k < count; ++k) {
            const int i = start + k;
            const QDateTime entry = now.addSecs(-span + span * i / visits);
            // The highest inLot indexes are the vehicles still in the lot: no exit time, total or
            // releasing operator. With the defaults, that is i = 997,000 … 999,999.
            const bool stillIn = i >= visits - inLot;
            const QString n = QString::number(k);
            tuples.append(tuple.arg(n));
            params.append(
                {QStringLiteral(":c") + n, QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'))});
            // The vehicles in the lot have plates of their own; the history repeats 200,000 plates.
            params.append({QStringLiteral(":p") + n,
                           Provinces.at(i % Provinces.size())
                               + (stillIn ? QStringLiteral("L%1").arg(i % 100000, 5, 10, QLatin1Char('0'))
                                          : QStringLiteral("B%1").arg(i % 200000, 5, 10, QLatin1Char('0')))});
            // Every index divisible by 7 gets the second type and, at the ":i" parameter, icon
            // "2"; every index divisible by 5 gets the other ":m" value.
            params.append(
                {QStringLiteral(":y") + n, i % 7 ? QStringLiteral("小车") : QStringLiteral("摩托")});
            params.append({QStringLiteral(":e") + n, DateTimeText::fromDateTime(entry)});
            // A visit that has left shows its exit 5400 s (90 min) after its entry.
            params.append({QStringLiteral(":x") + n,
                           stillIn ? QVariant() : DateTimeText::fromDateTime(entry.addSecs(5400))});
            params.append({QStringLiteral(":t") + n, stillIn ? QVariant() : QVariant(10)});
            params.append(
                {QStringLiteral(":r") + n, stillIn ? QVariant() : QVariant(QStringLiteral("admin"))});
            params.append({QStringLiteral(":i") + n, i % 7 ? QStringLiteral("1") : QStringLiteral("2")});
            params.append({QStringLiteral(":m") + n, i % 5 ? QStringLiteral("否") : QStringLiteral("是")});
        }
        db.execute(QStringLiteral(
                       "insert into 数据表(ID卡号,车牌号,车辆类型,时价,日价,基价,录入员,进入时间,离开时间,"
                       "总额,放行员,图标,包月) values ")
                       + tuples.join(QLatin1Char(',')),
                   params);
    }
    transaction.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption visitsOption(QStringLiteral("visits"), QStringLiteral("visits in the history"),
                                          QStringLiteral("N"), QStringLiteral("1000000"));
    const QCommandLineOption inLotOption(QStringLiteral("in-lot"), QStringLiteral("of them still in the lot"),
                                         QStringLiteral("N"), QStringLiteral("3000"));
    const QCommandLineOption reuseOption(QStringLiteral("reuse"),
                                         QStringLiteral("measure a target filled before"));
    parser.addOptions({visitsOption, inLotOption, reuseOption});
    // BenchTarget adds --runs (default 31) and --target to the parser, so this must happen before
    // process().
    const BenchTarget target(parser, 31);
    parser.process(app);
    const int visits = parser.value(visitsOption).toInt();
    const int inLot = parser.value(inLotOption).toInt();
    const int runs = target.runs();

    const QString path = target.path();
    const QString password = target.password();
    const QDateTime now = QDateTime::currentDateTime();
    try {
        // --reuse opens a target filled by an earlier run; otherwise the target is created, and a
        // server database must be empty.
        auto db = parser.isSet(reuseOption) ? Db::open(path, password) : Db::create(path, password);
        out() << "engine: " << db->dialect().name() << Qt::endl;
        if (!parser.isSet(reuseOption)) {
            InitialData::populate(*db, InitialContent {});
            QElapsedTimer timer;
            timer.start();
            fill(*db, visits, inLot, now);
            out() << "filled " << visits << " visits, " << inLot << " in the lot, in " << timer.elapsed()
                  << " ms" << Qt::endl;
        }
        // The indexes and ANALYZE run on both paths, so a reused target gets this version's
        // indexes and fresh statistics before anything is timed.
        Schema::createMissingIndexes(*db);
        db->execute(QStringLiteral("ANALYZE"));

        SilentPrompter prompter;
        SystemClock clock;
        ShellContext context(prompter, clock);
        // The timed work goes through a fresh connection owned by the context. The filling
        // connection is released right after, so only one stays open.
        context.setDb(Db::open(path, password));
        db.reset();
        Db &gate = context.db();
        Session &session = context.session();
        session.currentOperator = QStringLiteral("admin");
        session.onShift = true;
        // Both skip settings are turned off so that a registration takes these steps too.
        session.settings.entrySwipeSkipsHistory = false;
        session.settings.tempCardSkipsPlate = false;
        NoPrinter printer;
        // No photo waits: the folder only has to exist.
        const QTemporaryDir programDir;
        const PhotoFiles photos(programDir.path());

        // Plates and cards no earlier run used.
        int next = int(QDateTime::currentSecsSinceEpoch() % 100000) * 1000;
        // Bare insert and registration in turns, so that both meet the same disk
        // weather on a shared machine; the ratio is taken per pair.
        const auto bareInsert = [&] {
            // One single-row transaction, the least any registration must also pay.
            Transaction transaction = gate.transaction();
            gate.execute(
                QStringLiteral("insert into 数据表(ID卡号,车牌号,车辆类型,时价,日价,录入员,进入时间) "
                               "values(:str1,:str2,'小车',5,30,'admin',:str3)"),
                {{QStringLiteral(":str1"), QStringLiteral("X%1").arg(++next)},
                 {QStringLiteral(":str2"), QStringLiteral("粤X%1").arg(next)},
                 {QStringLiteral(":str3"), DateTimeText::fromDateTime(clock.now())}});
            transaction.commit();
        };
        // Counts registrations that come back unregistered, and the summary line then notes it.
        int refused = 0;
        const auto registration = [&] {
            EntryForm form;
            form.cardNo = QStringLiteral("R%1").arg(++next);
            form.plate = QStringLiteral("粤R%1").arg(next);
            form.vehicleType = QStringLiteral("小车");
            form.hourPrice = QStringLiteral("5");
            form.dayPrice = QStringLiteral("30");
            form.basePrice = QStringLiteral("10");
            form.categoryIcon = QStringLiteral("1");
            form.entryTime = DateTimeText::fromDateTime(clock.now());
            if (!EntryRegistration::registerVehicle(context, form, printer, photos).registered)
                ++refused;
        };
        QList<double> bareTimes, registrationTimes, ratios;
        for (int i = 0; i < runs; ++i) {
            // medianMs with one run is simply that run's time. Bare insert and registration
            // alternate so that each pair shares the same conditions.
            const double b = medianMs(1, bareInsert);
            const double r = medianMs(1, registration);
            bareTimes.append(b);
            registrationTimes.append(r);
            // The ratio is taken per pair, not as a ratio of medians, so a slow moment affects
            // both sides of one pair.
            ratios.append(r / b);
        }
        // Takes its list by value so sorting leaves the caller's order alone. For an even count it
        // picks the upper middle: four values give index 2.
        const auto median = [](QList<double> values) {
            std::sort(values.begin(), values.end());
            return values.at(values.size() / 2);
        };
        out() << "bare INSERT + COMMIT: " << median(bareTimes) << " ms median" << Qt::endl;
        out() << "registration (checks, visit + log in one transaction): " << median(registrationTimes)
              << " ms median; " << median(ratios) << "x the bare insert (median of " << runs << " pairs)"
              << (refused ? " (some refused!)" : "") << Qt::endl;

        struct Case
        {
            const char *name;
            InLotList::Filters filters;
        };
        // Each filter triple is province, type, and monthly item, in that order; "all" leaves
        // every filter at its default.
        const QList<Case> cases = {
            {"all", {}},
            {"province 粤", {QStringLiteral("粤"), InLotList::allTypes(), InLotList::allItem()}},
            {"type 小车", {InLotList::allProvinces(), QStringLiteral("小车"), InLotList::allItem()}},
            {"monthly 临时", {InLotList::allProvinces(), InLotList::allTypes(), InLotList::temporaryItem()}},
            {"all three", {QStringLiteral("粤"), QStringLiteral("小车"), InLotList::monthlyItem()}},
        };
        for (const Case &c : cases) {
            qsizetype rows = 0;
            // The row count comes from the last run and is printed beside the median.
            const double refill = medianMs(runs, [&] { rows = InLotList::vehicles(gate, c.filters).size(); });
            out() << "in-lot refill, " << c.name << " (" << rows << " vehicles): " << refill << " ms median"
                  << Qt::endl;
        }
    } catch (const DbError &error) {
        // Any DbError ends the bench with exit code 1 after printing its text.
        out() << error.displayText() << Qt::endl;
        return 1;
    }
    return 0;
}
