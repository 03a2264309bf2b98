/*
 * Drives Announcement against a RecordingSoundPlayer and a ScriptedPrompter to check which wav
 * files a paid amount is spoken as, in what order, and when each one starts. The player's played
 * and folders lists record every file started. endSound ends the current sound and endAll runs
 * playback to its end, so each test steps through the speech by hand. A text that is not a whole
 * number goes to the prompter as a message and nothing plays. Further cases cover a newer amount
 * arriving mid-speech and an armed announcement that reads its amount from a source when it
 * starts.
 */
#include "charging/Announcement.h"

#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedPrompter.h"

#include <QSignalSpy>
#include <QTest>

class TestAnnouncement : public QObject
{
    Q_OBJECT

private slots:
    void spokenFiles_data();
    void spokenFiles();
    void refusesWhatIsNotAWholeNumber_data();
    void refusesWhatIsNotAWholeNumber();
    void eachNumeralWaitsForTheOneBefore();
    void aNewerAmountIsSpokenWholeAtTheNextPause();
    void aNewerAmountCutsTheThanksShort();
    void armedAnnouncementReadsTheAmountWhenItStarts();
};

namespace {

// Every sound must be requested from this folder; spokenFiles expects one copy of it in
// player.folders per played file.
const QString WavFolder = QStringLiteral("/station/wav");

// Turns a space-separated literal into the expected played list; SkipEmptyParts means doubled
// spaces add no entry.
QStringList files(const char *names)
{
    return QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

void TestAnnouncement::spokenFiles_data()
{
    QTest::addColumn<QString>("amountPaid");
    QTest::addColumn<QStringList>("played");

    // Every expected list ends with YUAN.WAV and then the thanks xiexie.wav, and zero still speaks
    // its digit.
    QTest::newRow("zero") << u"0"_qs << files("0.WAV YUAN.WAV xiexie.wav");
    QTest::newRow("one digit") << u"5"_qs << files("5.WAV YUAN.WAV xiexie.wav");
    QTest::newRow("ten") << u"10"_qs << files("1.WAV SHI.WAV YUAN.WAV xiexie.wav");
    QTest::newRow("twelve") << u"12"_qs << files("1.WAV SHI.WAV 2.WAV YUAN.WAV xiexie.wav");
    // 105 speaks one 0.WAV for the empty tens before 5, while 110 speaks nothing for its empty
    // units.
    QTest::newRow("empty tens") << u"105"_qs << files("1.WAV BAI.WAV 0.WAV 5.WAV YUAN.WAV xiexie.wav");
    QTest::newRow("empty units") << u"110"_qs << files("1.WAV BAI.WAV 1.WAV SHI.WAV YUAN.WAV xiexie.wav");
    // In 1010 the empty hundreds give a single 0.WAV, and the trailing zero gives none.
    QTest::newRow("one 零 for the empty hundreds")
        << u"1010"_qs << files("1.WAV QIAN.WAV 0.WAV 1.WAV SHI.WAV YUAN.WAV xiexie.wav");
    // In 10005 the three empty places between 1 and 5 collapse into one 0.WAV.
    QTest::newRow("empty thousands to tens")
        << u"10005"_qs << files("1.WAV WAN.WAV 0.WAV 5.WAV YUAN.WAV xiexie.wav");
    // 100000 keeps WAN.WAV after the leading group, and the four zeros after it produce no file at
    // all.
    QTest::newRow("empty groups vanish")
        << u"100000"_qs << files("1.WAV SHI.WAV WAN.WAV YUAN.WAV xiexie.wav");
    QTest::newRow("every digit and unit")
        << u"98765432"_qs
        << files("9.WAV QIAN.WAV 8.WAV BAI.WAV 7.WAV SHI.WAV 6.WAV WAN.WAV 5.WAV QIAN.WAV 4.WAV BAI.WAV "
                 "3.WAV SHI.WAV 2.WAV YUAN.WAV xiexie.wav");
    // 负 and 亿 have no recording.
    QTest::newRow("negative") << u"-5"_qs << files("5.WAV YUAN.WAV xiexie.wav");
    // The eight zeros after the leading 1 leave a single 0.WAV.
    QTest::newRow("hundred million") << u"100000000"_qs << files("1.WAV 0.WAV YUAN.WAV xiexie.wav");
    // Blanks around the digits do not make the text refused.
    QTest::newRow("blanks around") << u" 7 "_qs << files("7.WAV YUAN.WAV xiexie.wav");
}

// Runs each row to its end, then checks that no message was shown and speaking has stopped.
void TestAnnouncement::spokenFiles()
{
    QFETCH(QString, amountPaid);
    RecordingSoundPlayer player;
    ScriptedPrompter prompter;
    Announcement announcement(player, prompter, WavFolder);

    announcement.announce(amountPaid);
    // Speaking is already true after announce, before any sound has ended.
    QVERIFY(announcement.isSpeaking());
    player.endAll();

    QTEST(player.played, "played");
    // QStringList(n, value) builds n copies of WavFolder, one per played file.
    QCOMPARE(player.folders, QStringList(player.played.size(), WavFolder));
    QVERIFY(!announcement.isSpeaking());
    QVERIFY(prompter.shown.isEmpty());
}

void TestAnnouncement::refusesWhatIsNotAWholeNumber_data()
{
    QTest::addColumn<QString>("amountPaid");
    QTest::newRow("empty") << QString();
    QTest::newRow("decimal") << u"4.5"_qs;
    QTest::newRow("letters") << u"abc"_qs;
    // Twenty nines overflow 64 bits and are refused like letters, not spoken in part.
    QTest::newRow("beyond 64 bits") << u"99999999999999999999"_qs;
}

// The expected message is built by Announcement::notAWholeNumberMessage from the same input, so
// the test checks which text was refused without fixing its wording.
void TestAnnouncement::refusesWhatIsNotAWholeNumber()
{
    QFETCH(QString, amountPaid);
    RecordingSoundPlayer player;
    ScriptedPrompter prompter;
    Announcement announcement(player, prompter, WavFolder);

    announcement.announce(amountPaid);

    QCOMPARE(prompter.texts(), QStringList {Announcement::notAWholeNumberMessage(amountPaid)});
    QVERIFY(player.played.isEmpty());
    QVERIFY(!announcement.isSpeaking());
}

void TestAnnouncement::eachNumeralWaitsForTheOneBefore()
{
    RecordingSoundPlayer player;
    ScriptedPrompter prompter;
    Announcement announcement(player, prompter, WavFolder);

    announcement.announce(u"12"_qs);
    QCOMPARE(player.played, files("1.WAV"));
    // Events pass while the first numeral plays; the next one is not started early.
    QTest::qWait(20);
    // Still one file: the next numeral starts only when endSound reports the end of the current
    // one.
    QCOMPARE(player.played, files("1.WAV"));
    // Ending 1.WAV starts exactly one further file.
    player.endSound();
    QCOMPARE(player.played, files("1.WAV SHI.WAV"));
    player.endAll();
    // The thanks is started and not waited for: its end starts nothing further.
    QCOMPARE(player.played, files("1.WAV SHI.WAV 2.WAV YUAN.WAV xiexie.wav"));
}

void TestAnnouncement::aNewerAmountIsSpokenWholeAtTheNextPause()
{
    RecordingSoundPlayer player;
    ScriptedPrompter prompter;
    Announcement announcement(player, prompter, WavFolder);

    announcement.announce(u"12"_qs);
    player.endSound(); // 1.WAV done, SHI.WAV playing
    // Announcing 5 mid-speech starts nothing at once; SHI.WAV keeps playing.
    announcement.announce(u"5"_qs);
    QCOMPARE(player.played, files("1.WAV SHI.WAV"));

    player.endAll();
    // The newer amount 5 is spoken whole once SHI.WAV ends, and only after its thanks do the
    // remaining files of 12 follow.
    QCOMPARE(player.played, files("1.WAV SHI.WAV 5.WAV YUAN.WAV xiexie.wav 2.WAV YUAN.WAV xiexie.wav"));
}

void TestAnnouncement::aNewerAmountCutsTheThanksShort()
{
    RecordingSoundPlayer player;
    ScriptedPrompter prompter;
    Announcement announcement(player, prompter, WavFolder);

    announcement.announce(u"3"_qs);
    player.endSound();
    player.endSound(); // YUAN.WAV done: the thanks plays, nobody waits for it
    // Speaking counts as over once YUAN.WAV ends, even though the thanks may still be playing.
    QVERIFY(!announcement.isSpeaking());

    announcement.announce(u"4"_qs);
    // 4.WAV starts at once, without waiting for xiexie.wav to end.
    QCOMPARE(player.played, files("3.WAV YUAN.WAV xiexie.wav 4.WAV"));
    player.endAll();
    QCOMPARE(player.played, files("3.WAV YUAN.WAV xiexie.wav 4.WAV YUAN.WAV xiexie.wav"));
}

void TestAnnouncement::armedAnnouncementReadsTheAmountWhenItStarts()
{
    RecordingSoundPlayer player;
    ScriptedPrompter prompter;
    Announcement announcement(player, prompter, WavFolder);
    QString amountPaid = u"30"_qs;
    int reads = 0;
    // The lambda counts its calls and returns whatever amountPaid holds at call time, since it
    // captures by reference.
    announcement.setAmountSource([&] {
        ++reads;
        return amountPaid;
    });

    // Arming twice still leads to one read and one announcement, as reads == 1 checks at the end.
    announcement.arm();
    announcement.arm();
    QVERIFY(player.played.isEmpty());
    // The card balance paid after the release step: what is spoken is the amount
    // the page holds when the announcement starts.
    amountPaid = u"0"_qs;
    // QTRY_VERIFY spins the event loop until playback begins, so the start comes after arm()
    // returns, not inside it.
    QTRY_VERIFY(!player.played.isEmpty());
    // Starting clears the armed state.
    QVERIFY(!announcement.isArmed());
    player.endAll();
    // Extra event time shows that no second announcement follows.
    QTest::qWait(20);

    QCOMPARE(reads, 1);
    QCOMPARE(player.played, files("0.WAV YUAN.WAV xiexie.wav"));
}

QTEST_GUILESS_MAIN(TestAnnouncement)
#include "tst_announcement.moc"
