/*
 * Drives EntryPage and InLotPage together on one ShellFixture database, the way widgets are used:
 * text is set or typed into named children, buttons are clicked, and results are read back from
 * widgets, the fixture's prompter, the database or ShellRequests signals. init builds a fresh
 * fixture on shift with readingSettings and loaded reference lists, then tells both pages that the
 * session and lists are ready. cleanup destroys the pages before the fixture whose context they
 * were built with. Children are looked up by object name, and the tests dereference the result
 * directly, so a renamed widget yields a null pointer.
 */
#include "EntryFixture.h"
#include "entry/EntryPage.h"
#include "entry/EntryRegistration.h"
#include "records/InLotPage.h"
#include "shell/ShellFixture.h"
#include "support/RecordingTicketPrinter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace EntryFixture;
using namespace Qt::StringLiterals;

// The two pages of the vehicles coming in, on the fixture's database, as the
// main window would drive them.
class TestEntryPages : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_f = std::make_unique<ShellFixture>();
        Session &session = m_f->context.session();
        session.onShift = true;
        session.settings = readingSettings();
        session.settings.customFeeName = u"施救费"_s;
        ReferenceLists &lists = m_f->context.referenceLists();
        // Categories and units come from the fixture database; the type filter's count is later
        // checked against this list.
        lists.categories = ReferenceLists::loadCategories(m_f->db());
        lists.units = ReferenceLists::loadUnits(m_f->db());
        m_entry = std::make_unique<EntryPage>(m_f->context, m_printer);
        m_inLot = std::make_unique<InLotPage>(m_f->context);
        // Both pages are told in the same order, the session first and then the reference lists.
        for (ShellPart *part :
             {static_cast<ShellPart *>(m_entry.get()), static_cast<ShellPart *>(m_inLot.get())}) {
            part->sessionReady();
            part->referenceListsLoaded();
        }
        // Only the entry page is shown. isVisible stays false for children of a hidden widget, so
        // the province panel test needs this.
        m_entry->show();
    }
    void cleanup()
    {
        // Pages go first, since they hold references into m_f->context.
        m_entry.reset();
        m_inLot.reset();
        m_f.reset();
    }

    void f8PreparesAnEmptyCardAndPlate();
    void toolbarPutsTheDefaultPlate();
    void registeredVehicleShowsInTheLot();
    void monthlyCardPlateFillsTheCard();
    void quotesAreNotTypedIntoOwnerFields();
    void provincePanelStartsThePlate();
    void photoTakenIsFiledWithTheRegistration();
    void filtersRefillAtEveryKeystroke();
    void releaseHandsTheSerialToTheFrame();

private:
    // findChild searches recursively by object name and returns null if nothing matches or the
    // match is not a T.
    template<typename T>
    T *entryChild(const char *name)
    {
        return m_entry->findChild<T *>(QString::fromLatin1(name));
    }
    template<typename T>
    T *lotChild(const char *name)
    {
        return m_inLot->findChild<T *>(QString::fromLatin1(name));
    }
    // Item texts of the in-lot list in display order, so tests can compare whole lists of plates.
    QStringList listed()
    {
        QStringList plates;
        auto *list = lotChild<QListWidget>("vehicleList");
        for (int i = 0; i < list->count(); ++i)
            plates.append(list->item(i)->text());
        return plates;
    }

    std::unique_ptr<ShellFixture> m_f;
    RecordingTicketPrinter m_printer;
    std::unique_ptr<EntryPage> m_entry;
    std::unique_ptr<InLotPage> m_inLot;
};

// Opening by shortcut key clears card and plate even with a default plate set. The serial counts
// on from the one stored visit: ID 1 gives 000002.
void TestEntryPages::f8PreparesAnEmptyCardAndPlate()
{
    addVisit(m_f->db(), {u"1"_s, u"粤A1"_s, u"2024-05-01 08:00:00"_s, {}});
    m_f->context.session().settings.defaultPlate = u"粤"_s;
    entryChild<QLineEdit>("cardNo")->setText(u"old"_s);
    m_entry->opened(ShellPart::Opening::ShortcutKey);
    QCOMPARE(entryChild<QGroupBox>("serialGroup")->title(), u"流水号:000002"_s);
    QCOMPARE(entryChild<QLineEdit>("cardNo")->text(), QString());
    QCOMPARE(entryChild<QLineEdit>("plate")->text(), QString());
    QCOMPARE(m_entry->form().entryTime, u"2024-05-03 14:07:09"_s);
    QCOMPARE(entryChild<QLineEdit>("hourPrice")->text(), u"5"_s);
    QCOMPARE(entryChild<QLineEdit>("customFee")->text(), u"0"_s);
}

// Opening by navigation, unlike the shortcut key, puts the next serial into the card field and the
// default plate into the plate field. On an empty table the serial is 000001.
void TestEntryPages::toolbarPutsTheDefaultPlate()
{
    m_f->context.session().settings.defaultPlate = u"粤"_s;
    m_entry->opened(ShellPart::Opening::Navigation);
    QCOMPARE(entryChild<QLineEdit>("cardNo")->text(), u"000001"_s);
    QCOMPARE(entryChild<QLineEdit>("plate")->text(), u"粤"_s);
}

void TestEntryPages::registeredVehicleShowsInTheLot()
{
    m_entry->opened(ShellPart::Opening::ShortcutKey);
    entryChild<QLineEdit>("cardNo")->setText(u"C7"_s);
    entryChild<QLineEdit>("plate")->setText(u"粤B777"_s);
    auto *type = entryChild<QComboBox>("vehicleType");
    // setCurrentIndex does not emit activated; Qt emits that only on user interaction, so the test
    // emits it by hand. The category at index 1 must reprice the form, giving an hour price of 1.
    type->setCurrentIndex(1);
    emit type->activated(1);
    QCOMPARE(entryChild<QLineEdit>("hourPrice")->text(), u"1"_s); // 摩托
    entryChild<QPushButton>("confirmButton")->click();
    // An empty prompter means no check refused the entry and no popup appeared.
    QCOMPARE(m_f->prompter.texts(), QStringList());
    QCOMPARE(m_entry->windowTitle(), u"车辆进场成功,车牌号:粤B777"_s);
    QCOMPARE(entryChild<QLineEdit>("cardNo")->text(), QString());

    // The in-lot page reads the database when it is opened, so it lists the row the entry page
    // just wrote.
    m_inLot->opened(ShellPart::Opening::ShortcutKey);
    QCOMPARE(listed(), QStringList {u"粤B777"_s});
    QCOMPARE(lotChild<QLabel>("countLabel")->text(), u"停车场内共有[1]辆车"_s);

    // The same plate again is refused.
    entryChild<QLineEdit>("cardNo")->setText(u"C8"_s);
    // The card field was cleared by the first registration, so a new card number is needed. That
    // leaves the plate clash as the only reason to refuse.
    entryChild<QLineEdit>("plate")->setText(u"粤B777"_s);
    entryChild<QPushButton>("confirmButton")->click();
    QCOMPARE(m_f->prompter.lastText(), EntryRegistration::alreadyInLotMessage());
}

// Typing the final character and pressing Return on the plate field makes the page find 粤M1 in 月卡表
// and fill in card M1 and the remark. After confirm, the stored remark holds the card's expiry
// with 00:00:00 appended, and 包月 is 是.
void TestEntryPages::monthlyCardPlateFillsTheCard()
{
    addCard(m_f->db(), u"M1"_s, u"粤M1"_s, u"2024-06-01"_s);
    m_entry->opened(ShellPart::Opening::ShortcutKey);
    auto *plate = entryChild<QLineEdit>("plate");
    plate->setFocus();
    plate->setText(u"粤M"_s);
    QTest::keyClicks(plate, u"1"_s);
    QTest::keyClick(plate, Qt::Key_Return);
    QCOMPARE(entryChild<QLineEdit>("cardNo")->text(), u"M1"_s);
    QCOMPARE(entryChild<QLineEdit>("remark")->text(), u"包月用户"_s);
    entryChild<QPushButton>("confirmButton")->click();
    DbRows row = m_f->db().exec(u"select 备注, 包月 from 数据表 where ID卡号 = 'M1'"_s);
    QVERIFY(row.next());
    QCOMPARE(row.text(0), u"到期时间：2024-06-01 00:00:00"_s);
    QCOMPARE(row.text(1), u"是"_s);
}

// Typed as key events with keyClicks: quote characters are dropped from the owner name, but the
// card number keeps them.
void TestEntryPages::quotesAreNotTypedIntoOwnerFields()
{
    auto *owner = entryChild<QLineEdit>("ownerName");
    QTest::keyClicks(owner, u"O'Neil \"Jr\""_s);
    QCOMPARE(owner->text(), u"ONeil Jr"_s);
    auto *card = entryChild<QLineEdit>("cardNo");
    QTest::keyClicks(card, u"A'1"_s);
    QCOMPARE(card->text(), u"A'1"_s);
}

void TestEntryPages::provincePanelStartsThePlate()
{
    // The panel is hidden until its button is pressed; the same button hides it again.
    auto *panel = entryChild<QFrame>("provincePanel");
    QVERIFY(!panel->isVisible());
    entryChild<QPushButton>("provinceButton")->click();
    QVERIFY(panel->isVisible());
    auto *plate = entryChild<QLineEdit>("plate");
    plate->setText(u"粤B1"_s);
    const QList<QRadioButton *> buttons = panel->findChildren<QRadioButton *>();
    QCOMPARE(buttons.size(), 35);
    // Clicking a province replaces the whole plate text with that one character, not just its
    // first character, and leaves the cursor after it. The panel stays open.
    buttons.at(5)->click(); // 京
    QCOMPARE(plate->text(), u"京"_s);
    QCOMPARE(plate->cursorPosition(), 1);
    QVERIFY(panel->isVisible());
    entryChild<QPushButton>("provinceButton")->click();
    QVERIFY(!panel->isVisible());
}

// The scan button only emits scanRequested. The picture comes back through photoTaken with the
// pending-photo path, which marks the form and shows it. Registering then files the pending photo
// under the plate and clears both the picture and the flag.
void TestEntryPages::photoTakenIsFiledWithTheRegistration()
{
    QSignalSpy scans(m_entry.get(), &EntryPage::scanRequested);
    entryChild<QPushButton>("scanButton")->click();
    QCOMPARE(scans.size(), 1);

    const PhotoFiles photos(m_f->dir());
    // The images folder must exist before the JPEG can be saved into it.
    QDir().mkpath(photos.imagesDir());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(photos.pendingPhoto(), "JPG"));
    m_entry->photoTaken(photos.pendingPhoto());
    QVERIFY(m_entry->form().photoPending);
    QVERIFY(!entryChild<QLabel>("photo")->pixmap().isNull());

    // Reopening for the next vehicle keeps the pending photo, because the file is expected under
    // 粤P1 afterwards.
    m_entry->opened(ShellPart::Opening::ShortcutKey);
    entryChild<QLineEdit>("cardNo")->setText(u"C1"_s);
    entryChild<QLineEdit>("plate")->setText(u"粤P1"_s);
    entryChild<QPushButton>("confirmButton")->click();
    QVERIFY(QFile::exists(photos.photoOf(u"粤P1"_s)));
    QVERIFY(entryChild<QLabel>("photo")->pixmap().isNull());
    QVERIFY(!m_entry->form().photoPending);
}

// Three vehicles are in the lot, and one is moved to icon 2 while only one icon is loaded. An item
// whose icon number has no loaded icon gets no icon. The list is not in insertion order: it comes
// back as 京A2, 粤A0, 粤A1.
void TestEntryPages::filtersRefillAtEveryKeystroke()
{
    addVisit(m_f->db(), {u"1"_s, u"粤A1"_s, u"2024-05-01 08:00:00"_s, {}});
    const qint64 motorbike
        = addVisit(m_f->db(), {u"2"_s, u"京A2"_s, u"2024-05-01 08:00:00"_s, {}, u"摩托"_s});
    m_f->db().execute(u"update 数据表 set 图标 = '2' where ID = :id"_s, {{u":id"_s, motorbike}});
    addVisit(m_f->db(), {u"3"_s, u"粤A0"_s, u"2024-05-01 08:00:00"_s, {}});
    // A 32x32 QPixmap is not null even though it is uninitialised, so the icon made from it is not
    // null either.
    QIcon first(QPixmap(32, 32));
    m_inLot->setVehicleIcons({first});
    m_inLot->opened(ShellPart::Opening::Navigation);
    QCOMPARE(listed(), (QStringList {u"京A2"_s, u"粤A0"_s, u"粤A1"_s}));
    // Icon 2 was not loaded: no picture; icon 1 is the first.
    auto *list = lotChild<QListWidget>("vehicleList");
    QVERIFY(list->item(0)->icon().isNull());
    QVERIFY(!list->item(1)->icon().isNull());

    auto *province = lotChild<QComboBox>("provinceFilter");
    // The province box filters on each change of its edit text. Typing A1 after 粤 makes the text
    // 粤A1, which leaves one plate, and the count label follows.
    province->lineEdit()->setText(u"粤"_s);
    QCOMPARE(listed(), (QStringList {u"粤A0"_s, u"粤A1"_s}));
    QTest::keyClicks(province->lineEdit(), u"A1"_s);
    QCOMPARE(listed(), QStringList {u"粤A1"_s});
    QCOMPARE(lotChild<QLabel>("countLabel")->text(), u"停车场内共有[1]辆车"_s);

    // 全部省份 lifts the province filter before the type filter is tried.
    province->setEditText(u"全部省份"_s);
    auto *type = lotChild<QComboBox>("typeFilter");
    // One entry for each loaded category, plus one more.
    QCOMPARE(type->count(), m_f->context.referenceLists().categories.size() + 1);
    type->setCurrentIndex(type->findText(u"摩托"_s));
    QCOMPARE(listed(), QStringList {u"京A2"_s});
    // No visit here is monthly, because addVisit always stores 否 in 包月.
    lotChild<QComboBox>("monthlyFilter")->setCurrentIndex(0); // 包月
    QCOMPARE(listed(), QStringList());
    QCOMPARE(lotChild<QLabel>("countLabel")->text(), u"停车场内共有[0]辆车"_s);
}

// With nothing selected, release emits no request. With a row selected, releaseRequested carries
// that visit's ID as text, the value addVisit returned. A double click on the item sends a second
// request. The page is shown and exposed first, so the item rectangle and the mouse events refer
// to a laid-out viewport.
void TestEntryPages::releaseHandsTheSerialToTheFrame()
{
    addVisit(m_f->db(), {u"1"_s, u"粤A1"_s, u"2024-05-01 08:00:00"_s, {}});
    const qint64 id = addVisit(m_f->db(), {u"2"_s, u"京A2"_s, u"2024-05-01 08:00:00"_s, {}});
    m_inLot->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_inLot.get()));
    m_inLot->opened(ShellPart::Opening::Navigation);
    QSignalSpy requests(&m_f->context.requests(), &ShellRequests::releaseRequested);
    auto *release = lotChild<QPushButton>("releaseButton");
    release->click();
    QCOMPARE(requests.size(), 0); // nothing selected

    auto *list = lotChild<QListWidget>("vehicleList");
    QListWidgetItem *item = list->findItems(u"京A2"_s, Qt::MatchExactly).value(0);
    QVERIFY(item);
    item->setSelected(true);
    release->click();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toString(), QString::number(id));

    const QRect rect = list->visualItemRect(item);
    // A single click comes before the double click, matching the event order of a real double
    // click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(requests.size(), 2);
}

QTEST_MAIN(TestEntryPages)
#include "tst_EntryPages.moc"
