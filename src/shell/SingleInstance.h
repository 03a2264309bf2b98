#pragma once

#include <QLockFile>
#include <QString>

// One copy of the program per machine. A lock file named after the instance in
// the system's temporary folder; a lock left behind by a copy that crashed is
// recognised by its dead process and taken over.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &name = defaultName(), const QString &directory = QString());

    // True when this process now holds the lock (and keeps it until it ends).
    bool acquire();
    QString lockFilePath() const { return m_path; }

    static QString defaultName(); // "Vexal"
    static QString alreadyRunningMessage(); // "停车场收费系统已经运行。"
    static QString alreadyRunningCaption(); // "提示!"

private:
    QString m_path;
    QLockFile m_lock;
};
