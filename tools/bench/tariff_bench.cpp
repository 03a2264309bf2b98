// Measures carpark-tariff --jsonl over a generated batch of cases: CPU time
// (user + system) of the tool process and wall time, several runs, median.
//
//   carpark-bench-tariff [--lines N] [--runs R] [--binary path/to/carpark-tariff]

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryFile>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// RUSAGE_CHILDREN covers only children that have ended and been waited for. Reading it before and
// after a run whose process has finished therefore gives that run's user plus system CPU.
double childCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Cases spread over every billing mode, stays from minutes to days, with and
// without monthly cards and the same-day rule; every one of them computes.
QByteArray generate(int lines)
{
    // Eleven modes, the empty one included, each equally likely to be drawn below.
    static const char *const modes[] = {
        "按天数计算",
        "按时间段计时收费",
        "按时间段基价时价日价",
        "按基价+(小时*时价)收费",
        "按小时计算",
        "北湾保管场",
        "南屏雪松停车场",
        "岚川物流停车场",
        "东港停车场",
        "青岚停车场",
        "",
    };
    // A fixed seed produces the same batch on every invocation, so results from separate
    // invocations compare like with like.
    QRandomGenerator random(20240501);
    const QDateTime base(QDate(2024, 5, 1), QTime(0, 0));
    QByteArray out;
    // Reserves about 330 bytes per line, so building a large batch does not keep regrowing the
    // buffer.
    out.reserve(qsizetype(lines) * 330);
    for (int i = 0; i < lines; ++i) {
        // Entries fall within 30 days of base, and now is up to 4 days later. bounded(n) gives 0
        // to n−1 seconds, so stays range from zero seconds to just under four days.
        const QDateTime entry = base.addSecs(random.bounded(30 * 24 * 3600));
        const QDateTime now = entry.addSecs(random.bounded(4 * 24 * 3600));
        QByteArray line = "{\"billing-mode\": \"";
        line += modes[random.bounded(int(std::size(modes)))];
        line += "\", \"entry-time\": \"" + entry.toString(u"yyyy-MM-dd HH:mm:ss").toUtf8();
        line += "\", \"now\": \"" + now.toString(u"yyyy-MM-dd HH:mm:ss").toUtf8();
        line += "\", \"hour-price\": " + QByteArray::number(random.bounded(1, 10));
        line += ", \"day-price\": \"" + QByteArray::number(random.bounded(10, 60));
        line += "\", \"base-price\": \"" + QByteArray::number(random.bounded(1, 30));
        // One case in four uses a 24-hour period; the rest use 8.
        line += "\", \"period-hours\": \"" + QByteArray(random.bounded(4) == 0 ? "24" : "8");
        // Free minutes are 0, 15 or 30.
        line += "\", \"free-minutes\": " + QByteArray::number(random.bounded(3) * 15);
        line += ", \"first-tier-hours\": \"2\", \"custom-fee\": \"0\"";
        // One case in five has a card. bounded(-3, 3) gives −3 to 2, so the expiry falls from
        // three days before the entry to two days after it.
        if (random.bounded(5) == 0)
            line += ", \"card-expiry\": \""
                + entry.addDays(random.bounded(-3, 3)).date().toString(u"yyyy-MM-dd").toUtf8()
                + "\", \"card-balance\": \"100\"";
        // One case in three has the same-day rule, with a count of 1 to 3.
        if (random.bounded(3) == 0)
            line += ", \"same-day-reentry-free\": \"是\", \"same-day-count\": "
                + QByteArray::number(random.bounded(1, 4));
        line += "}\n";
        out += line;
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    int lines = 100000;
    int runs = 5;
    QString binary = QStringLiteral(CARPARK_TARIFF_BIN);
    // Flags are read in pairs. A last flag without a value is ignored, and an unknown flag is
    // skipped together with the argument after it.
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray flag = argv[i];
        if (flag == "--lines")
            lines = std::max(1, QByteArray(argv[i + 1]).toInt());
        else if (flag == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
        else if (flag == "--binary")
            binary = QString::fromLocal8Bit(argv[i + 1]);
    }

    QTemporaryFile input;
    if (!input.open()) {
        std::fprintf(stderr, "cannot create the input file\n");
        return 1;
    }
    input.write(generate(lines));
    input.close();

    // One checked run first: every case must give a result line, none an error.
    {
        QProcess check;
        check.setStandardInputFile(input.fileName());
        check.start(binary, {QStringLiteral("--jsonl")});
        // Waits with no timeout; a hanging tool blocks the benchmark.
        check.waitForFinished(-1);
        const QByteArray output = check.readAllStandardOutput();
        const qsizetype results = output.count('\n');
        // Needs exit code 0, exactly one output line per case, and no "error" key anywhere.
        // Otherwise the timings would describe a run that did not compute every case.
        if (check.exitCode() != 0 || results != lines || output.contains("\"error\"")) {
            std::fprintf(stderr, "the tool did not compute every case (exit %d, %lld lines)\n",
                         check.exitCode(), static_cast<long long>(results));
            return 1;
        }
    }

    std::vector<double> cpu, wall;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.setStandardInputFile(input.fileName());
        // Output goes to the null device, so nothing is read back and the tool never waits on a
        // full pipe.
        process.setStandardOutputFile(QProcess::nullDevice());
        const double cpuBefore = childCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        process.start(binary, {QStringLiteral("--jsonl")});
        process.waitForFinished(-1);
        // Wall time includes starting the process, which the CPU figure does not.
        wall.push_back(double(timer.nsecsElapsed()) / 1e9);
        cpu.push_back(childCpuSeconds() - cpuBefore);
        std::printf("run %d: cpu %.3f s, wall %.3f s\n", run + 1, cpu.back(), wall.back());
    }
    // Takes the vector by value, so sorting leaves the printed per-run order untouched. With an
    // even count it averages the two middle values: 1, 2, 3 and 9 give 2.5.
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    };
    // CPU time per case is the median CPU divided by lines: 0.5 s over 100000 lines prints 5.00
    // us.
    std::printf("carpark-tariff --jsonl, %d lines, %d runs: median cpu %.3f s, median wall %.3f s, %.2f us "
                "cpu per case\n",
                lines, runs, median(cpu), median(wall), median(cpu) / lines * 1e6);
    return 0;
}
