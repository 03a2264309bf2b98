#include "shell/SingleInstance.h"

#include <QDir>

namespace {

QString lockPath(const QString &name, const QString &directory)
{
    const QString dir = directory.isEmpty() ? QDir::tempPath() : directory;
    return QDir(dir).filePath(name + QStringLiteral(".lock"));
}

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &directory)
    : m_path(lockPath(name, directory))
    , m_lock(m_path)
{
    // Only a dead owner makes a lock stale. The default age limit would hand the
    // lock of a copy that has run for a while to a second one.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::acquire()
{
    return m_lock.tryLock(0);
}

QString SingleInstance::defaultName()
{
    return QStringLiteral("Vexal");
}

QString SingleInstance::alreadyRunningMessage()
{
    return QStringLiteral("停车场收费系统已经运行。");
}

QString SingleInstance::alreadyRunningCaption()
{
    return QStringLiteral("提示!");
}
