// What a release costs the database: the confirmation's writes (the visit row,
// the card's balance read back, the deduction row, the log line, in one
// transaction) against the cheapest write there is, one bare INSERT and its
// COMMIT. Both are timed over batches, several runs, median per operation.
//
//   carpark-bench-release [--releases 200] [--runs 5] [--target postgresql://user@host:port/db]
//
// The server's password comes from CARPARK_DB_PASSWORD; its database must be empty.

#include "BenchTarget.h"
#include "MedianTime.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "data/Schema.h"
#include "release/Release.h"
#include "shell/ShellContext.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One stream on stdout, made on the first call and shared by every report line.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Nobody reads the boxes of a benchmark; a message would mean a refusal, counted.
class CountingPrompter final : public Prompter
{
public:
    // Counts every inform or warn box and every confirmation that does not end in Released. A
    // nonzero count makes main return 1.
    int messages = 0;
    void inform(const QString &, const QString &) override { ++messages; }
    void warn(const QString &, const QString &) override { ++messages; }
    // Every question is declined and every text prompt is cancelled, so any path that needs an
    // answer stops rather than waiting.
    bool askYesNo(const QString &, Icon, const QString &) override { return false; }
    bool askOkCancel(const QString &, const QString &) override { return false; }
    std::optional<QString> askText(const QString &, const QString &, bool) override { return std::nullopt; }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption releasesOption(QStringLiteral("releases"), QStringLiteral("releases per run"),
                                      QStringLiteral("N"), QStringLiteral("200"));
    parser.addOptions({releasesOption});
    // Built before process(), so whatever options it adds are parsed along with --releases. Its
    // default is 5 runs.
    const BenchTarget target(parser, 5);
    parser.process(app);
    // At least one release, which also keeps the per-operation division below from dividing by
    // zero.
    const int releases = qMax(1, parser.value(releasesOption).toInt());
    const int runs = target.runs();

    const QString path = target.path();
    const QString password = target.password();
    CountingPrompter prompter;
    SystemClock clock;
    ShellContext context(prompter, clock);
    try {
        {
            auto db = Db::create(path, password);
            Schema::create(*db);
        }
        context.setDb(Db::open(path, password));
        Db &db = context.db();
        out() << "engine: " << db.dialect().name() << Qt::endl;
        Session &session = context.session();
        session.currentOperator = QStringLiteral("bench");
        // Administrator permission and an open shift, so confirmations are not refused for want of
        // rights.
        session.currentPermission = Session::administratorPermission();
        session.onShift = true;
        session.settings.billingMode = QStringLiteral("按小时计算");
        session.settings.hoursPerDay = 24;
        session.settings.periodHours = QStringLiteral("8");
        // The only card; every visit below uses it, so every confirmation reads back and deducts
        // from this one row.
        db.execute(QStringLiteral("insert into 月卡表(卡号,车牌号,到期时间,余额) "
                                  "values('A001','粤B1','2020-01-31 00:00:00',100000000)"));
        // Every visit entered six hours before startup, so each release has a stay of at least six
        // hours to bill.
        const QString entry = DateTimeText::fromDateTime(clock.now().addSecs(-6 * 3600));

        // The pages of one run, each loaded and past its release step, so that
        // only the confirmation is timed.
        auto prepared = [&] {
            std::vector<std::unique_ptr<Release>> pages;
            // All inserts of a batch share one transaction, so preparing 200 visits costs one
            // commit rather than 200.
            Transaction transaction = db.transaction();
            for (int i = 0; i < releases; ++i) {
                // The new row's serial becomes the form's serial number, tying each page to its
                // own visit.
                const qint64 serial
                    = db.insert(QStringLiteral("数据表"),
                                QStringLiteral("insert into 数据表(ID卡号,车牌号,进入时间,时价,日价,基价) "
                                               "values('A001','粤B1',:e,5,30,10)"),
                                {{QStringLiteral(":e"), entry}});
                auto release = std::make_unique<Release>(context);
                ReleaseForm &form = release->form();
                form.serialNo = QString::number(serial);
                form.cardNo = QStringLiteral("A001");
                form.plate = QStringLiteral("粤B1");
                form.entryTime = entry;
                form.hourPrice = QStringLiteral("5");
                form.dayPrice = QStringLiteral("30");
                form.basePrice = QStringLiteral("10");
                pages.push_back(std::move(release));
            }
            transaction.commit();
            // The release steps run after the commit, so each page works on visits that are
            // already stored.
            for (auto &page : pages)
                page->releaseStep();
            return pages;
        };

        std::vector<std::unique_ptr<Release>> pages;
        // Each run prepares its batch untimed, then times the confirmations alone
        // and as many bare writes.
        QList<double> confirmTimes;
        QList<double> bareTimes;
        for (int run = 0; run < runs; ++run) {
            // Replacing the vector destroys the previous run's pages before their memory is
            // reused.
            pages = prepared();
            // One timing of the whole batch per run. The median is taken across runs further down.
            confirmTimes.append(medianMs(1, [&] {
                for (auto &page : pages) {
                    if (page->confirm() != Release::Confirmation::Released)
                        ++prompter.messages;
                }
            }));
            bareTimes.append(medianMs(1, [&] {
                for (int i = 0; i < releases; ++i) {
                    // Each bare insert gets its own transaction and commit, matching the one
                    // commit per confirmation.
                    Transaction transaction = db.transaction();
                    db.execute(QStringLiteral("insert into 日志表(操作员,操作,时间) values(:o,:a,:t)"),
                               {{QStringLiteral(":o"), session.currentOperator},
                                {QStringLiteral(":a"), QStringLiteral("bench")},
                                {QStringLiteral(":t"), clock.now()}});
                    transaction.commit();
                }
            }));
        }
        // After sorting, runs / 2 is the middle entry: with 5 runs it is index 2, and with 4 runs
        // it is index 2, the upper of the two middle values. Dividing by releases gives the cost
        // of one operation, so 400 ms for 200 releases is 2 ms each.
        std::sort(confirmTimes.begin(), confirmTimes.end());
        std::sort(bareTimes.begin(), bareTimes.end());
        const double confirm = confirmTimes.at(runs / 2) / releases;
        const double bare = bareTimes.at(runs / 2) / releases;
        out() << "one bare INSERT + COMMIT: " << bare << " ms median" << Qt::endl;
        out() << "one confirmation (visit, balance, deduction row, log line, COMMIT): " << confirm
              << " ms median" << Qt::endl;
        out() << "ratio: " << confirm / bare << Qt::endl;
        // The timings are still printed, but any refusal makes the exit code 1.
        if (prompter.messages > 0) {
            out() << prompter.messages << " confirmations refused" << Qt::endl;
            return 1;
        }
        return 0;
    } catch (const DbError &error) {
        out() << "error: " << error.displayText() << Qt::endl;
        return 1;
    }
}
