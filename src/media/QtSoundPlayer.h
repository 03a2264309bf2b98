#pragma once

#include "common/SoundPlayer.h"

#include <QTimer>

#include <memory>

class QSoundEffect;

// The station's loudspeaker through Qt Multimedia. Without a sound device, or
// with a file that cannot be played, each sound ends at once, so an announcement
// passes silently instead of waiting.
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

private:
    void end(quint64 sound);

    std::unique_ptr<QSoundEffect> m_effect;
    quint64 m_sound = 0; // counts the sounds started; only the newest may end
    bool m_started = false; // the newest sound was loaded and set playing
    bool m_playing = false; // the newest sound has not reported its end
    QTimer m_watchdog;
};
