#pragma once

#include "data/Db.h"
#include "data/Schema.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QTemporaryDir>

// Where a benchmark measures: --target names a file or a server database (whose
// password comes from CARPARK_DB_PASSWORD); without it, a new file in a folder
// of the run's own. --runs is how often each figure is taken.
class BenchTarget
{
public:
    explicit BenchTarget(QCommandLineParser &parser, int defaultRuns,
                         const QString &targetText
                         = QStringLiteral("an empty server database, or a file to create"))
        : m_parser(parser)
        , m_runs(QStringLiteral("runs"), QStringLiteral("runs per measurement"), QStringLiteral("N"),
                 QString::number(defaultRuns))
        , m_target(QStringLiteral("target"), targetText, QStringLiteral("URI"))
    {
        parser.addOptions({m_runs, m_target});
    }

    int runs() const { return qMax(1, m_parser.value(m_runs).toInt()); }
    QString path() const
    {
        return m_parser.isSet(m_target) ? m_parser.value(m_target)
                                        : m_dir.filePath(QStringLiteral("bench.fdm"));
    }
    QString password() const
    {
        return m_parser.isSet(m_target) && Db::isServerTarget(m_parser.value(m_target))
            ? qEnvironmentVariable("CARPARK_DB_PASSWORD")
            : QStringLiteral("bench");
    }

private:
    QCommandLineParser &m_parser;
    QCommandLineOption m_runs;
    QCommandLineOption m_target;
    QTemporaryDir m_dir;
};

// A database a benchmark reuses gets the indexes of this version first, as the
// upgrade gives them to an older one; the time it took is printed when it did work.
inline void upgradeIndexes(Db &db)
{
    QElapsedTimer timer;
    timer.start();
    Schema::createMissingIndexes(db);
    db.execute(QStringLiteral("ANALYZE"));
    if (timer.elapsed() > 1000)
        QTextStream(stdout) << "indexes brought up to date in " << timer.elapsed() << " ms" << Qt::endl;
}
