/*
 * Runs QtSoundPlayer against the wave files in the source tree's resources/wav folder, which
 * initTestCase finds through CARPARK_TEST_SOURCE. Each playback test watches SoundPlayer::finished
 * with a QSignalSpy, so the signal must come through the event loop. waveLength checks the static
 * duration reader on its own.
 */
#include "media/QtSoundPlayer.h"

#include "charging/Announcement.h"
#include "support/ScriptedPrompter.h"

#include <QSignalSpy>
#include <QTest>

// The real player on whatever sound device this machine has, or none: every
// sound reports its end, so the gate's announcement always runs to its end.
class TestSoundPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everySoundReportsItsEnd_data();
    void everySoundReportsItsEnd();
    void aSoundCutShortReportsNothing();
    void announcementRunsToItsEnd();
    void waveLength_data();
    void waveLength();

private:
    QString m_wav;
};

void TestSoundPlayer::initTestCase()
{
    m_wav = qEnvironmentVariable("CARPARK_TEST_SOURCE") + u"/resources/wav"_qs;
    // This fails the run at once if the folder cannot be found, instead of every test failing on a
    // missing file.
    QVERIFY(QFile::exists(m_wav + u"/xiexie.wav"_qs));
}

void TestSoundPlayer::everySoundReportsItsEnd_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("recording") << u"YUAN.WAV"_qs;
    QTest::newRow("missing file") << u"missing.WAV"_qs;
    // The relative path reaches an icon beside the wav folder: a file that exists but is not a
    // sound.
    QTest::newRow("not a sound") << u"../CarIco/01car.ico"_qs;
}

void TestSoundPlayer::everySoundReportsItsEnd()
{
    QFETCH(QString, file);
    QtSoundPlayer player;
    QSignalSpy finished(&player, &SoundPlayer::finished);

    player.play(m_wav + u'/' + file);
    // Nothing may be reported from inside play() itself.
    QCOMPARE(finished.size(), 0);
    // The wait is bounded by the longest sound plus a second, and the missing-file and undecodable
    // cases must also report within it.
    QVERIFY(finished.wait(QtSoundPlayer::longestSoundMilliseconds() + 1000));
    // The short extra wait would catch a second, duplicate signal.
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);
}

void TestSoundPlayer::aSoundCutShortReportsNothing()
{
    QtSoundPlayer player;
    QSignalSpy finished(&player, &SoundPlayer::finished);

    player.play(m_wav + u"/xiexie.wav"_qs);
    // The second play replaces the first sound before it ends.
    player.play(m_wav + u"/5.WAV"_qs);
    QVERIFY(finished.wait(QtSoundPlayer::longestSoundMilliseconds() + 1000));
    // Longer than the thanks would have lasted.
    QTest::qWait(1200);
    // Exactly one signal arrives: the replaced sound never reports its end.
    QCOMPARE(finished.size(), 1);
}

void TestSoundPlayer::announcementRunsToItsEnd()
{
    QtSoundPlayer player;
    ScriptedPrompter prompter;
    Announcement announcement(player, prompter, m_wav);

    announcement.announce(u"105"_qs);
    QVERIFY(announcement.isSpeaking());
    QTRY_VERIFY_WITH_TIMEOUT(!announcement.isSpeaking(), 20000);
    // An empty list of shown prompts means the announcement ran without asking the prompter
    // anything.
    QVERIFY(prompter.shown.isEmpty());
}

void TestSoundPlayer::waveLength_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("milliseconds");
    QTest::newRow("clip") << u"YUAN.WAV"_qs << qint64(556);
    QTest::newRow("closing") << u"xiexie.wav"_qs << qint64(945);
    // -1 marks any file that cannot be read as a wave file, whether it is missing or in another
    // format.
    QTest::newRow("not a wave file") << u"../CarIco/01car.ico"_qs << qint64(-1);
    QTest::newRow("missing") << u"missing.WAV"_qs << qint64(-1);
}

void TestSoundPlayer::waveLength()
{
    QFETCH(QString, file);
    QTEST(QtSoundPlayer::waveMilliseconds(m_wav + u'/' + file), "milliseconds");
}

QTEST_GUILESS_MAIN(TestSoundPlayer)
#include "tst_soundplayer.moc"
