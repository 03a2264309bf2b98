#include "charging/Announcement.h"

#include "charging/ChineseAmount.h"
#include "charging/WholeNumber.h"
#include "common/Prompter.h"
#include "common/SoundPlayer.h"

#include <QDir>

namespace {

// The recorded numerals and units; file names as they lie in the wav folder.
constexpr std::pair<char16_t, const char *> Recordings[] = {
    {u'零', "0.WAV"},   {u'壹', "1.WAV"},   {u'贰', "2.WAV"},    {u'叁', "3.WAV"},   {u'肆', "4.WAV"},
    {u'伍', "5.WAV"},   {u'陆', "6.WAV"},   {u'柒', "7.WAV"},    {u'捌', "8.WAV"},   {u'玖', "9.WAV"},
    {u'拾', "SHI.WAV"}, {u'佰', "BAI.WAV"}, {u'仟', "QIAN.WAV"}, {u'万', "WAN.WAV"}, {u'元', "YUAN.WAV"},
};

} // namespace

Announcement::Announcement(SoundPlayer &player, Prompter &prompter, const QString &wavFolder, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_prompter(prompter)
    , m_wavFolder(wavFolder)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Announcement::onTimer);
    connect(&m_player, &SoundPlayer::finished, this, &Announcement::onFinished);
}

void Announcement::setAmountSource(std::function<QString()> amountPaid)
{
    m_amountPaid = std::move(amountPaid);
}

void Announcement::arm()
{
    m_timer.start(1);
}

void Announcement::onTimer()
{
    announce(m_amountPaid ? m_amountPaid() : QString());
}

void Announcement::announce(const QString &amountPaid)
{
    const WholeNumber::Parsed amount = WholeNumber::parse(amountPaid);
    if (amount.status != WholeNumber::Status::Ok) {
        m_prompter.warn(notAWholeNumberMessage(amountPaid));
        return;
    }
    m_speaking.append({recordings(ChineseAmount::MaxtoMin(double(amount.value))), 0});
    if (!m_waiting)
        step();
}

// A pause between two sounds: the newest announcement plays its next numeral. One
// that has none left starts its thanks and gives way to the one it interrupted,
// whose next numeral then cuts the thanks short, as any newer sound does.
void Announcement::step()
{
    while (!m_speaking.isEmpty()) {
        Speaking &newest = m_speaking.last();
        if (newest.next < newest.files.size()) {
            m_waiting = true;
            m_player.play(QDir(m_wavFolder).filePath(newest.files.at(newest.next++)));
            return;
        }
        m_speaking.removeLast();
        m_player.play(QDir(m_wavFolder).filePath(closingRecording()));
    }
    m_waiting = false;
}

void Announcement::onFinished()
{
    // The end of the thanks, which nothing waits for.
    if (!m_waiting)
        return;
    m_waiting = false;
    step();
}

QStringList Announcement::recordings(QStringView amountText)
{
    QStringList files;
    for (const QChar c : amountText) {
        for (const auto &[numeral, file] : Recordings) {
            if (c == numeral) {
                files.append(QString::fromLatin1(file));
                break;
            }
        }
    }
    return files;
}

QString Announcement::closingRecording()
{
    return QStringLiteral("xiexie.wav");
}

QString Announcement::notAWholeNumberMessage(const QString &text)
{
    return QStringLiteral("“%1”不是有效的整数。").arg(text);
}
