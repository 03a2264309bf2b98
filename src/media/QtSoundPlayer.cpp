#include "media/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QSoundEffect>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer(QObject *parent)
    : SoundPlayer(parent)
{
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] { end(m_sound); });
}

QtSoundPlayer::~QtSoundPlayer() = default;

int QtSoundPlayer::longestSoundMilliseconds()
{
    return 15000;
}

void QtSoundPlayer::play(const QString &file)
{
    const quint64 sound = ++m_sound;
    // Dropping the effect stops the sound still playing; its signals go with it.
    m_effect.reset();
    m_started = false;
    m_playing = true;
    m_watchdog.start(longestSoundMilliseconds());

    if (QMediaDevices::audioOutputs().isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, sound] { end(sound); }, Qt::QueuedConnection);
        return;
    }
    m_effect = std::make_unique<QSoundEffect>(QMediaDevices::defaultAudioOutput());
    QSoundEffect *effect = m_effect.get();
    connect(effect, &QSoundEffect::statusChanged, this, [this, effect, sound] {
        switch (effect->status()) {
        case QSoundEffect::Ready:
            if (!m_started) {
                m_started = true;
                effect->play();
            }
            break;
        case QSoundEffect::Error:
            end(sound);
            break;
        case QSoundEffect::Null:
        case QSoundEffect::Loading:
            break;
        }
    });
    connect(effect, &QSoundEffect::playingChanged, this, [this, effect, sound] {
        if (m_started && !effect->isPlaying())
            end(sound);
    });
    effect->setSource(QUrl::fromLocalFile(file));
}

void QtSoundPlayer::end(quint64 sound)
{
    if (sound != m_sound || !m_playing)
        return;
    m_playing = false;
    m_watchdog.stop();
    // Not from inside play(): a file read at once reports its error straight away.
    QMetaObject::invokeMethod(this, &SoundPlayer::finished, Qt::QueuedConnection);
}
