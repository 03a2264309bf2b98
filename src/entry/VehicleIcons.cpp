#include "entry/VehicleIcons.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace VehicleIcons {

QString folderName()
{
    return QStringLiteral("CarIco");
}

QStringList files(const QString &programFolder)
{
    const QDir folder(QDir(programFolder).filePath(folderName()));
    QStringList result;
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files)) {
        if (entry.suffix().compare(u"ico", Qt::CaseInsensitive) == 0)
            result.append(entry.fileName());
    }
    // Name order that does not depend on the file system or the locale; case
    // only decides between names that are otherwise equal.
    std::sort(result.begin(), result.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    for (QString &name : result)
        name = folder.filePath(name);
    return result;
}

QList<QIcon> load(const QString &programFolder)
{
    QList<QIcon> icons;
    for (const QString &file : files(programFolder))
        icons.append(QIcon(file));
    return icons;
}

} // namespace VehicleIcons
