#pragma once

#include <QString>

// The vehicle photos beside the program: the photo being taken waits in
// images/temp.jpg until a registration files it as images/<plate>.jpg.
//
// A plate is outside input (typed, or read from the history): one that could
// name a file outside images/ (a "/", a "\", "..", a control character) is never
// used as a file name.
class PhotoFiles
{
public:
    explicit PhotoFiles(QString programDir);

    QString imagesDir() const;
    QString pendingPhoto() const; // images/temp.jpg
    QString photoOf(const QString &plate) const; // images/<plate>.jpg; empty for an unsafe plate

    static bool isSafePlate(const QString &plate);

    // Files the waiting photo under the plate, replacing an older photo of the
    // same plate so that the release shows this visit's vehicle. False when no
    // photo waits, the plate is unsafe, or the file system refused.
    bool storePendingAs(const QString &plate) const;

    // The photo the release page shows for the plate: images/<plate>.jpg when it
    // holds a picture; when it is an empty file (a station that keeps its photos
    // with the shared database), the file of the same name in the database's
    // folder. Empty text when there is none to show. `databasePath` is the
    // database file; a server database has no folder.
    QString releasePhoto(const QString &plate, const QString &databasePath) const;

private:
    QString m_programDir;
};
