/*
 * Names the two photo work files under images in the program folder and deletes them. The result
 * says whether every one that was there is gone.
 */
#include "shell/WorkFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QStringList WorkFiles::photoWorkFiles()
{
    return {QStringLiteral("images/temp.jpg"), QStringLiteral("images/temp.BMP")};
}

bool WorkFiles::removePhotoWorkFiles(const QString &programDir)
{
    // Stays true when neither file exists, and a single failed removal makes it false for the rest
    // of the loop.
    bool allGone = true;
    const QDir dir(programDir);
    for (const QString &name : photoWorkFiles()) {
        const QString path = dir.filePath(name);
        // exists() is false for a dangling link, which is a file all the same.
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            continue;
        if (!QFile::remove(path))
            allGone = false;
    }
    return allGone;
}

QString WorkFiles::closeFailedMessage()
{
    return QStringLiteral("111");
}
