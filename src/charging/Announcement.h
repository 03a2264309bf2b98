#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class Prompter;
class SoundPlayer;

// Speaks the amount received at the gate: the amount in capital numerals, one
// recording per numeral that has one, then the closing thanks.
//
// The operator never waits for it: each recording starts when the one before it
// has ended, and the window keeps working in between. A release made while an
// amount is being spoken is not queued behind it: the newer amount is spoken whole
// at the next pause, and the earlier one then carries on where it stopped.
class Announcement final : public QObject
{
    Q_OBJECT

public:
    // `wavFolder` holds the recordings (the program's "wav" folder).
    Announcement(SoundPlayer &player, Prompter &prompter, const QString &wavFolder,
                 QObject *parent = nullptr);

    // Where the amount received is read when an armed announcement starts.
    void setAmountSource(std::function<QString()> amountPaid);

    // The release step: the amount is read and spoken as soon as the window
    // handles events again. Arming again before then still gives one announcement.
    void arm();
    bool isArmed() const { return m_timer.isActive(); }

    // Speaks `amountPaid` (a whole number of yuan as text). Text that is not one
    // is refused with a message before any sound.
    void announce(const QString &amountPaid);

    // True from the first recording until the last one's end is reported (the
    // closing thanks is not waited for).
    bool isSpeaking() const { return m_waiting; }

    // The recordings for an amount's capital-numeral text, in order, without the
    // closing one: "壹佰零伍元整" → 1.WAV BAI.WAV 0.WAV 5.WAV YUAN.WAV. Characters
    // without a recording (整 角 分 亿 负) are passed over.
    static QStringList recordings(QStringView amountText);
    static QString closingRecording(); // "xiexie.wav"
    static QString notAWholeNumberMessage(const QString &text);

private:
    struct Speaking
    {
        QStringList files;
        qsizetype next = 0;
    };

    void onTimer();
    void step();
    void onFinished();

    SoundPlayer &m_player;
    Prompter &m_prompter;
    QString m_wavFolder;
    std::function<QString()> m_amountPaid;
    QTimer m_timer;
    QList<Speaking> m_speaking; // the newest announcement last
    bool m_waiting = false; // a numeral is playing; the next step follows its end
};
