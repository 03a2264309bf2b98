#include "common/DeviceTicketPrinter.h"

#include "data/AppConfig.h"
#include "data/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

bool DeviceTicketPrinter::printLines(const QString &port, const QStringList &lines)
{
    const QString path = devicePath(port);
    if (path.isEmpty())
        return false;
    QFile device(path);
    // A port is never created: a name that leads nowhere is a port error, not a
    // new file. Append, so that a plain file standing in for the printer keeps
    // every ticket, as paper would.
    if (!device.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray bytes = TextCodec::toGb18030(lines.at(i)) + QByteArrayLiteral("\r\n");
        // Unbuffered use: a full printer shows on the line that did not go out.
        if (device.write(bytes) != bytes.size() || !device.flush()) {
            if (i == 0)
                return false;
            throw PrintError(device.errorString());
        }
    }
    device.close();
    if (device.error() != QFileDevice::NoError)
        throw PrintError(device.errorString());
    return true;
}

QString DeviceTicketPrinter::devicePath(const QString &port)
{
    const QString name = port.trimmed();
    if (name.isEmpty())
        return {};
    static const QRegularExpression numbered(QStringLiteral("^(LPT|COM)([1-9][0-9]?)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = numbered.match(name);
    if (match.hasMatch()) {
        const int index = match.captured(2).toInt() - 1;
        const bool parallel = match.captured(1).compare(u"LPT", Qt::CaseInsensitive) == 0;
        return (parallel ? QStringLiteral("/dev/lp%1") : QStringLiteral("/dev/ttyS%1")).arg(index);
    }
    return QDir(AppConfig::programDir()).absoluteFilePath(name);
}
