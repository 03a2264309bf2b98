/*
 * Plays one sound at a time through QSoundEffect and reports its end through the queued finished
 * signal. Each play() restarts a watchdog and, once the file is loaded, a timer set to the length
 * read from the wave header. An error, the effect falling silent, either timer, or having no audio
 * output all lead to end(). m_playing lets end() run once per play(), so a sound cut short by a
 * newer one reports no end of its own.
 */
#include "media/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QMetaObject>
#include <QSoundEffect>
#include <QUrl>
#include <QtEndian>

#include <cstring>

namespace {

// What the audio system holds back before the loudspeaker has played it.
constexpr int OutputDelayMilliseconds = 150;

// memcpy copes with a pointer at any alignment inside the header bytes.
quint32 littleEndian32(const char *p)
{
    quint32 value;
    std::memcpy(&value, p, sizeof value);
    return qFromLittleEndian(value);
}

} // namespace

QtSoundPlayer::QtSoundPlayer(QObject *parent)
    : SoundPlayer(parent)
{
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &QtSoundPlayer::end);
    m_length.setSingleShot(true);
    connect(&m_length, &QTimer::timeout, this, &QtSoundPlayer::end);
}

QtSoundPlayer::~QtSoundPlayer()
{
    qDeleteAll(m_fading);
}

int QtSoundPlayer::longestSoundMilliseconds()
{
    return 15000;
}

qint64 QtSoundPlayer::waveMilliseconds(const QString &file)
{
    QFile wave(file);
    if (!wave.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = wave.read(4096);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return -1;
    quint32 bytesPerSecond = 0;
    // Walks the RIFF chunks found in the first 4096 bytes; a data chunk further on yields -1.
    for (qsizetype at = 12; at + 8 <= head.size();) {
        const quint32 size = littleEndian32(head.constData() + at + 4);
        // Bytes per second sits 8 bytes into the fmt chunk's body, after format, channels and
        // sample rate.
        if (head.mid(at, 4) == "fmt " && at + 16 <= head.size())
            bytesPerSecond = littleEndian32(head.constData() + at + 8 + 8);
        else if (head.mid(at, 4) == "data")
            return bytesPerSecond ? qint64(size) * 1000 / bytesPerSecond : -1;
        // Chunks of odd size carry one padding byte, so size 7 advances 8 + 7 + 1 = 16.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return -1;
}

void QtSoundPlayer::play(const QString &file)
{
    // A sound still playing is cut short; one already counted as ended may
    // finish its last moments.
    if (m_effect) {
        QSoundEffect *previous = m_effect.release();
        // A sound whose end has not been reported yet, or one already silent, is dropped at once.
        if (m_playing || !previous->isPlaying()) {
            previous->deleteLater();
        } else {
            m_fading.append(previous);
            connect(previous, &QSoundEffect::playingChanged, this, [this, previous] {
                // removeOne guards against deleting twice; fading sounds still held at destruction
                // are deleted there.
                if (!previous->isPlaying() && m_fading.removeOne(previous))
                    previous->deleteLater();
            });
        }
    }
    m_playing = true;
    m_length.stop();
    m_watchdog.start(longestSoundMilliseconds());

    // Ended through the event loop, so finished arrives after play() has returned.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        QMetaObject::invokeMethod(this, &QtSoundPlayer::end, Qt::QueuedConnection);
        return;
    }
    const qint64 length = waveMilliseconds(file);
    m_effect = std::make_unique<QSoundEffect>(QMediaDevices::defaultAudioOutput());
    QSoundEffect *effect = m_effect.get();
    connect(effect, &QSoundEffect::statusChanged, this, [this, effect, length] {
        // Signals from an effect replaced by a newer play() are ignored.
        if (effect != m_effect.get())
            return;
        if (effect->status() == QSoundEffect::Error) {
            end();
        } else if (effect->status() == QSoundEffect::Ready && !effect->isPlaying() && !m_length.isActive()) {
            effect->play();
            // The audio system reports the end of a sound late (seconds, on
            // PulseAudio); the file says how long it is.
            if (length >= 0)
                m_length.start(int(length) + OutputDelayMilliseconds);
        }
    });
    connect(effect, &QSoundEffect::playingChanged, this, [this, effect] {
        if (effect == m_effect.get() && !effect->isPlaying() && effect->status() == QSoundEffect::Ready)
            end();
    });
    effect->setSource(QUrl::fromLocalFile(file));
}

void QtSoundPlayer::end()
{
    if (!m_playing)
        return;
    m_playing = false;
    m_watchdog.stop();
    m_length.stop();
    // Not from inside play(): a file that cannot be read reports it straight away.
    QMetaObject::invokeMethod(this, &SoundPlayer::finished, Qt::QueuedConnection);
}
