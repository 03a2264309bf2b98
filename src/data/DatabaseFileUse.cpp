#include "data/DatabaseFileUse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString processName(const QString &pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    const QString name
        = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
    return QStringLiteral("%1 (进程 %2)").arg(name.isEmpty() ? QStringLiteral("?") : name, pid);
}

// A process of this machine with the file or its journal among its open files.
QString openingProcess(const QString &canonical)
{
    const QStringList names = {canonical, canonical + QStringLiteral("-journal")};
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            if (names.contains(QFile::symLinkTarget(fds.filePath(fd))))
                return processName(pid);
        }
    }
    return {};
}

// A program holding one of the engine's locks: they are byte ranges from 1 GiB on
// (the pending, the reserved and the shared bytes), also across a network share.
// Only asked, never taken: closing a descriptor drops every lock this process
// holds on the file, so the caller must not have the file open itself.
QString lockingProgram(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000;
    lock.l_len = 512;
    const bool asked = ::fcntl(fd, F_GETLK, &lock) == 0;
    ::close(fd);
    if (!asked || lock.l_type == F_UNLCK)
        return {};
    return lock.l_pid > 0 ? processName(QString::number(lock.l_pid)) : QStringLiteral("另一台电脑上的程序");
}

} // namespace

namespace DatabaseFileUse {

QString holder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    const QString opened = openingProcess(info.canonicalFilePath());
    return opened.isEmpty() ? lockingProgram(path) : opened;
}

} // namespace DatabaseFileUse
