/*
 * Derives every vehicle photo path from the program folder: the pending photo images/temp.jpg, and
 * images/<plate>.jpg for any plate that passes isSafePlate. storePendingAs moves the pending file
 * onto a plate's name. releasePhoto returns the local file, or, when the local file is an empty
 * placeholder, the file of the same name in the database file's folder.
 */
#include "entry/PhotoFiles.h"

#include "data/Db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

PhotoFiles::PhotoFiles(QString programDir)
    : m_programDir(std::move(programDir))
{
}

QString PhotoFiles::imagesDir() const
{
    return QDir(m_programDir).filePath(QStringLiteral("images"));
}

QString PhotoFiles::pendingPhoto() const
{
    return QDir(imagesDir()).filePath(QStringLiteral("temp.jpg"));
}

bool PhotoFiles::isSafePlate(const QString &plate)
{
    // Both separators and ".." are refused anywhere in the text, so an accepted plate can only
    // name a file directly inside images/.
    if (plate.contains(u'/') || plate.contains(u'\\') || plate.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : plate) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    return true;
}

QString PhotoFiles::photoOf(const QString &plate) const
{
    if (!isSafePlate(plate))
        return {};
    return QDir(imagesDir()).filePath(plate + QStringLiteral(".jpg"));
}

bool PhotoFiles::storePendingAs(const QString &plate) const
{
    const QString target = photoOf(plate);
    const QString pending = pendingPhoto();
    if (target.isEmpty() || !QFileInfo::exists(pending))
        return false;
    // The older photo shows another visit of the plate: this one replaces it.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    // QFile::rename does not overwrite an existing file, which is why the older photo is removed
    // first.
    return QFile::rename(pending, target);
}

QString PhotoFiles::releasePhoto(const QString &plate, const QString &databasePath) const
{
    const QString local = photoOf(plate);
    const QFileInfo info(local);
    // A missing local file gives empty text even when a shared database folder exists.
    if (local.isEmpty() || !info.exists())
        return {};
    if (info.size() > 0)
        return local;
    // With no database path, or a server database, a zero-size local file has no folder to fall
    // back to.
    if (databasePath.isEmpty() || Db::isServerTarget(databasePath))
        return {};
    // E.g. a databasePath of …/share/park.db gives …/share/images/<plate>.jpg; a missing file
    // there also reads as size 0, so the result is empty text.
    const QString shared = QDir(QFileInfo(databasePath).absolutePath())
                               .filePath(QStringLiteral("images/") + plate + QStringLiteral(".jpg"));
    return QFileInfo(shared).size() > 0 ? shared : QString();
}
