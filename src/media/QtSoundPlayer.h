#pragma once

#include "common/SoundPlayer.h"

#include <QList>
#include <QTimer>

#include <memory>

class QSoundEffect;

// The station's loudspeaker through Qt Multimedia. A sound that cannot be played
// (a missing file, no sound device) ends at once, so an announcement passes
// silently instead of waiting.
class QtSoundPlayer final : public SoundPlayer
{
    Q_OBJECT

public:
    explicit QtSoundPlayer(QObject *parent = nullptr);
    ~QtSoundPlayer() override;

    void play(const QString &file) override;

    // The longest a sound may take to report its end before it counts as ended:
    // a sound service that never answers must not silence the gate for good.
    static int longestSoundMilliseconds();

    // How long a wave file plays, read from its header; -1 when it cannot be read.
    static qint64 waveMilliseconds(const QString &file);

private:
    void end();

    std::unique_ptr<QSoundEffect> m_effect;
    // Sounds already counted as ended that may still be sounding their last
    // moments; they are dropped once they fall silent.
    QList<QSoundEffect *> m_fading;
    bool m_playing = false; // the newest sound has not reported its end
    QTimer m_watchdog;
    QTimer m_length; // the newest sound's own length, from its file
};
