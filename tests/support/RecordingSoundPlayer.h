#pragma once

#include "common/SoundPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

// Records the file name of every sound started. A sound "ends" when the test says
// so: endSound() reports the end of the sound started last, as the real player
// does; a sound cut short by a newer one never ends.
class RecordingSoundPlayer final : public SoundPlayer
{
public:
    QStringList played; // file names only, in the order they were started
    QStringList folders; // the folder each one was started from

    void play(const QString &file) override
    {
        const QFileInfo info(file);
        played.append(info.fileName());
        folders.append(QDir::cleanPath(info.path()));
        m_playing = true;
    }
    // False when no sound is playing (the last one already ended).
    bool endSound()
    {
        if (!m_playing)
            return false;
        m_playing = false;
        emit finished();
        return true;
    }
    // Ends sounds until none plays any more; the whole announcement in one call.
    void endAll()
    {
        while (endSound()) { }
    }

private:
    bool m_playing = false;
};
