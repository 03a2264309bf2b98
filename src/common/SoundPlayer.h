#pragma once

#include <QObject>
#include <QString>

// Plays the station's recorded sounds, one at a time: starting a sound stops the
// one still playing. finished() follows the sound started last once it has ended
// or could not be played at all (a missing file, no sound device), so whoever
// waits for it never waits forever; a sound cut short by a newer one reports
// nothing. finished() is never emitted from inside play().
class SoundPlayer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void play(const QString &file) = 0;

signals:
    void finished();
};
