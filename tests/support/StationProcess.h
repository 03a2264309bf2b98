#pragma once

#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>

// A second station: this test program started again with "--station" and the
// role it plays, on the same database. The test's main() hands such a run to its
// own station code; the station writes one line, "ok …" or "error …", and ends.
class StationProcess
{
public:
    static constexpr char Option[] = "--station";

    StationProcess(const QString &role, const QString &target, int rows, const QString &name)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(Option), role, target, TestDatabase::password(),
                         QString::number(rows), name});
    }
    ~StationProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    StationProcess(const StationProcess &) = delete;
    StationProcess &operator=(const StationProcess &) = delete;

    // The station's line once the process has ended.
    QString result(int timeoutMs)
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
            return QStringLiteral("error: still running");
        return QString::fromUtf8(m_process.readAllStandardOutput()).trimmed();
    }

private:
    QProcess m_process;
};
