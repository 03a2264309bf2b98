/*
 * Tests EntryRegistration's free functions without widgets. registerVehicle takes a filled
 * EntryForm, runs the refusal checks, writes the visit and a log line, can print a ticket, pop up
 * a message and file the pending photo, and clears the form for the next vehicle. Each test gets a
 * fresh ShellFixture on shift, print mode 2 to port LPT1, and an images folder. Results are read
 * from the Outcome, the changed form, the tables, the prompter and a recording printer. makedanhao
 * and lookUpUnitFreeTime are also checked on their own.
 */
#include "EntryFixture.h"
#include "charging/TicketMessages.h"
#include "entry/EntryRegistration.h"
#include "entry/PhotoFiles.h"
#include "shell/ShellFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace EntryFixture;
using namespace Qt::StringLiterals;
namespace ER = EntryRegistration;

namespace {

// Keeps the last call's arguments instead of printing. printLines returns portWorks, so a failing
// port can be simulated. Template print and preview fill the same two fields, so a test cannot
// tell them apart.
class RecordingPrinter final : public TicketPrinter
{
public:
    bool portWorks = true;
    QString port;
    QStringList lines;
    QString templateFile;
    Variables variables;

    bool printLines(const QString &p, const QStringList &l) override
    {
        port = p;
        lines = l;
        return portWorks;
    }
    void printTemplate(const QString &file, const Variables &v, PrintDialog) override
    {
        templateFile = file;
        variables = v;
    }
    void previewTemplate(const QString &file, const Variables &v) override
    {
        templateFile = file;
        variables = v;
    }
};

// The page as an attendant fills it for an ordinary car.
EntryForm filledForm()
{
    EntryForm form;
    form.cardNo = u"000001"_s;
    form.plate = u"粤B12345"_s;
    form.vehicleType = u"小车"_s;
    form.hourPrice = u"5"_s;
    form.dayPrice = u"30"_s;
    form.basePrice = u"10"_s;
    form.categoryIcon = u"1"_s;
    form.ownerName = u"张三"_s;
    form.ownerId = u"证"_s;
    form.ownerUnit = u"本单位"_s;
    // Must be stored in 免费时长 as 30 and drop to 0 once the form is cleared.
    form.unitFreeTime = 30;
    form.ownerPhone = u"123"_s;
    form.remark = u"typed remark"_s;
    form.spaceInfo = u"A区02"_s;
    form.customFee = u"7"_s;
    form.entryTime = u"2024-05-03 14:00:00"_s;
    return form;
}

// Row count of a table, used to show that a refused or failed registration adds no row.
qint64 count(Db &db, const QString &table)
{
    return db.scalar(u"select count(*) from "_s + table).toLongLong();
}

} // namespace

class TestEntryRegistration : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_f = std::make_unique<ShellFixture>();
        Session &session = m_f->context.session();
        session.onShift = true;
        session.settings = readingSettings();
        // Mode 2 sends lines to printerPort; the ticket test switches to mode 1 for template
        // printing.
        session.settings.printMode = u"2"_s;
        session.settings.printerPort = u"LPT1"_s;
        // Photos are filed in images/ under the fixture folder; the photo test writes there
        // without creating it.
        QDir(m_f->dir()).mkpath(u"images"_s);
    }
    void cleanup() { m_f.reset(); }

    void checksRefuseInOrder_data();
    void checksRefuseInOrder();
    void registersTheVisit_data();
    void registersTheVisit();
    void plateCheckTakesThePlateAsTyped_data();
    void plateCheckTakesThePlateAsTyped();
    void arrivalMessage_data();
    void arrivalMessage();
    void ticketCarriesTheSerialTheVisitGot();
    void ticketThatFailsLeavesTheVisitStored();
    void photoIsFiledUnderThePlate();
    void failingInsertStoresNothing();
    void makedanhao_data();
    void makedanhao();
    void unitFreeTime();

private:
    Db &db() { return m_f->db(); }
    // Builds a new PhotoFiles on the fixture folder each time. The form is changed in place, and
    // the tests then inspect it.
    ER::Outcome registerForm(EntryForm &form)
    {
        return ER::registerVehicle(m_f->context, form, m_printer, PhotoFiles(m_f->dir()));
    }
    std::unique_ptr<ShellFixture> m_f;
    RecordingPrinter m_printer;
};

// Rows follow the order in which the checks run, and each row expects the single message for the
// field it breaks.
void TestEntryRegistration::checksRefuseInOrder_data()
{
    QTest::addColumn<bool>("onShift");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    // This row also blanks the vehicle type, so getting notOnShift shows the shift check runs
    // before the type check.
    QTest::newRow("off shift") << false << u"vehicleType"_s << QString() << ER::notOnShiftMessage();
    QTest::newRow("no vehicle type") << true << u"vehicleType"_s << QString() << ER::noVehicleTypeMessage();
    QTest::newRow("no hour price") << true << u"hourPrice"_s << QString() << ER::noPriceMessage();
    QTest::newRow("no day price") << true << u"dayPrice"_s << QString() << ER::noPriceMessage();
    QTest::newRow("no card") << true << u"cardNo"_s << QString() << ER::noCardMessage();
    QTest::newRow("short entry time") << true << u"entryTime"_s << u"2024-5-3"_s << ER::badEntryTimeMessage();
    QTest::newRow("plate in the lot") << true << u"plate"_s << u"粤A00001"_s << ER::alreadyInLotMessage();
    // A lowercase letter still matches the stored 粤A00001, so the in-lot check ignores letter
    // case.
    QTest::newRow("plate in the lot, other case")
        << true << u"plate"_s << u"粤a00001"_s << ER::alreadyInLotMessage();
}

void TestEntryRegistration::checksRefuseInOrder()
{
    QFETCH(bool, onShift);
    QFETCH(QString, field);
    QFETCH(QString, value);
    // A visit still in the lot with plate 粤A00001, which the plate rows clash with.
    addVisit(db(), {u"9"_s, u"粤A00001"_s, u"2024-05-03 08:00:00"_s, {}});
    m_f->context.session().onShift = onShift;
    EntryForm form = filledForm();
    // Each row breaks one field; the checks after it would refuse the card too.
    form.cardNo = field == u"cardNo" || field == u"plate" || field == u"entryTime" ? form.cardNo : QString();
    // For example, the no-hour-price row has both hourPrice and cardNo empty. Getting
    // noPriceMessage rather than noCardMessage shows the price check comes first.
    if (field == u"vehicleType")
        form.vehicleType = value;
    else if (field == u"hourPrice")
        form.hourPrice = value;
    else if (field == u"dayPrice")
        form.dayPrice = value;
    else if (field == u"cardNo")
        form.cardNo = value;
    else if (field == u"entryTime")
        form.entryTime = value;
    else if (field == u"plate")
        form.plate = value;
    // A refusal must leave card and plate as they were, unlike a success, which clears them.
    const EntryForm before = form;
    const qint64 visits = count(db(), u"数据表"_s);
    const qint64 logLines = count(db(), u"日志表"_s);

    const ER::Outcome outcome = registerForm(form);
    QVERIFY(!outcome.registered);
    QTEST(m_f->prompter.lastText(), "message");
    // Only one prompt appears: checking stops at the first failure.
    QCOMPARE(m_f->prompter.texts().size(), 1);
    QCOMPARE(count(db(), u"数据表"_s), visits);
    QCOMPARE(count(db(), u"日志表"_s), logLines);
    QCOMPARE(form.cardNo, before.cardNo);
    QCOMPARE(form.plate, before.plate);
}

void TestEntryRegistration::registersTheVisit_data()
{
    QTest::addColumn<QString>("cardExpiry"); // of card 000001; empty: no card
    QTest::addColumn<QString>("defaultPlate");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("monthly");
    QTest::addColumn<QString>("plateAfter");

    QTest::newRow("temporary vehicle") << QString() << QString() << u"typed remark"_s << u"否"_s << QString();
    // The whole expiry day counts at entry.
    QTest::newRow("card expiring today")
        << u"2024-05-03"_s << QString() << u"到期时间：2024-05-03 00:00:00"_s << u"是"_s << QString();
    // Expiry at 23:59:59 on the day before entry counts as expired, so the typed remark stays and
    // 包月 is 否.
    QTest::newRow("card expired yesterday")
        << u"2024-05-02 23:59:59"_s << QString() << u"typed remark"_s << u"否"_s << QString();
    QTest::newRow("default plate comes back")
        << QString() << u"粤B"_s << u"typed remark"_s << u"否"_s << u"粤B"_s;
    // A default plate of blanks only counts as none, so the plate ends up empty.
    QTest::newRow("blank default plate does not")
        << QString() << u"  "_s << u"typed remark"_s << u"否"_s << QString();
}

void TestEntryRegistration::registersTheVisit()
{
    QFETCH(QString, cardExpiry);
    QFETCH(QString, defaultPlate);
    if (!cardExpiry.isEmpty())
        addCard(db(), u"000001"_s, u"粤B12345"_s, cardExpiry);
    m_f->context.session().settings.defaultPlate = defaultPlate;
    // The clock says 14:07:09, yet the stored entry time is 14:00:00, because the time is taken
    // from the form.
    m_f->clock.set(QDateTime(QDate(2024, 5, 3), QTime(14, 7, 9)));
    EntryForm form = filledForm();

    const ER::Outcome outcome = registerForm(form);
    QVERIFY(outcome.registered);
    // The first row in an empty table gets serial 1.
    QCOMPARE(outcome.serial, 1);
    QCOMPARE(outcome.windowTitle, u"车辆进场成功,车牌号:粤B12345"_s);
    QCOMPARE(m_f->prompter.texts(), QStringList());

    DbRows row
        = db().exec(u"select ID卡号,车牌号,车辆类型,车主名字,车主证件,车属单位,车主电话,备注,时价,日价,"
                    "录入员,进入时间,免费时长,基价,车位信息,图标,包月,自定义费,离开时间 from 数据表"_s);
    QVERIFY(row.next());
    QStringList stored;
    // The 19 columns come in select order. The last one, 离开时间, is null and reads as an empty
    // string.
    for (int i = 0; i < 19; ++i)
        stored.append(row.text(i));
    QFETCH(QString, remark);
    QFETCH(QString, monthly);
    QCOMPARE(stored,
             (QStringList {u"000001"_s, u"粤B12345"_s, u"小车"_s, u"张三"_s, u"证"_s, u"本单位"_s, u"123"_s,
                           remark, u"5"_s, u"30"_s, u"admin"_s, u"2024-05-03 14:00:00"_s, u"30"_s, u"10"_s,
                           u"A区02"_s, u"1"_s, monthly, u"7"_s, QString()}));
    // Exactly one visit row was written.
    QVERIFY(!row.next());
    QCOMPARE(db().scalar(u"select 操作 from 日志表 where 操作 like '车辆进入%'"_s).toString(),
             u"车辆进入 车牌号: 粤B12345"_s);

    // Cleared for the next vehicle; category, space, time and serial stay.
    QCOMPARE(form.cardNo, QString());
    QTEST(form.plate, "plateAfter");
    // The concatenation checks all five owner and remark fields are empty in one comparison.
    QCOMPARE(form.ownerName + form.ownerId + form.ownerUnit + form.ownerPhone + form.remark, QString());
    QCOMPARE(form.unitFreeTime, 0);
    // After registration the tip reads 0, whereas lookUpUnitFreeTime leaves it empty for an
    // unknown unit.
    QCOMPARE(form.unitFreeTimeTip, u"0"_s);
    QCOMPARE(form.customFee, u"0"_s);
    QCOMPARE(form.vehicleType, u"小车"_s);
    QCOMPARE(form.hourPrice, u"5"_s);
    QCOMPARE(form.spaceInfo, u"A区02"_s);
    QCOMPARE(form.entryTime, u"2024-05-03 14:00:00"_s);
    QCOMPARE(form.serialCaption, u"流水号:000001"_s);

    // Pressed again at once: the card number is gone.
    QVERIFY(!registerForm(form).registered);
    QCOMPARE(m_f->prompter.lastText(), ER::noCardMessage());
}

// The plate is matched exactly as typed. Empty and all-blank plates register even though visits
// with exactly those plates are in the lot, a trailing blank makes a different plate, and a quote
// registers with no error.
void TestEntryRegistration::plateCheckTakesThePlateAsTyped_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<bool>("registered");
    QTest::newRow("empty plate") << QString() << true;
    QTest::newRow("blanks only") << u"   "_s << true;
    QTest::newRow("trailing blank is another plate") << u"粤A00001 "_s << true;
    QTest::newRow("the plate in the lot") << u"粤A00001"_s << false;
    QTest::newRow("a quote is data") << u"粤A'0"_s << true;
}

void TestEntryRegistration::plateCheckTakesThePlateAsTyped()
{
    QFETCH(QString, plate);
    addVisit(db(), {u"9"_s, u"粤A00001"_s, u"2024-05-03 08:00:00"_s, {}});
    addVisit(db(), {u"8"_s, QString(), u"2024-05-03 08:00:00"_s, {}});
    addVisit(db(), {u"7"_s, u"   "_s, u"2024-05-03 08:00:00"_s, {}});
    EntryForm form = filledForm();
    form.plate = plate;
    QTEST(registerForm(form).registered, "registered");
}

void TestEntryRegistration::arrivalMessage_data()
{
    QTest::addColumn<bool>("card");
    QTest::addColumn<QString>("message");
    QTest::newRow("monthly card") << true << u"车辆进场：粤B12345，到期时间：2024-06-01 00:00:00"_s;
    QTest::newRow("no card: nothing after the colon") << false << u"车辆进场：粤B12345，到期时间："_s;
}

void TestEntryRegistration::arrivalMessage()
{
    QFETCH(bool, card);
    if (card)
        addCard(db(), u"000001"_s, u"粤B12345"_s, u"2024-06-01"_s);
    m_f->context.session().settings.popupOnInOut = true;
    EntryForm form = filledForm();
    QVERIFY(registerForm(form).registered);
    QTEST(m_f->prompter.texts().value(0), "message");
    QCOMPARE(m_f->prompter.texts().size(), 1);
}

void TestEntryRegistration::ticketCarriesTheSerialTheVisitGot()
{
    // The finished visit takes ID 1 without being in the lot. The new visit therefore gets serial
    // 2 and nothing is refused.
    addVisit(db(), {u"9"_s, u"粤A00001"_s, u"2024-05-03 08:00:00"_s, u"2024-05-03 09:00:00"_s});
    m_f->context.session().settings.autoPrint = true;
    EntryForm form = filledForm();
    const ER::Outcome outcome = registerForm(form);
    QCOMPARE(outcome.serial, 2);
    QCOMPARE(outcome.printError, QString());
    QCOMPARE(m_printer.port, u"LPT1"_s);
    // Mode 2 prints the serial padded to six digits, then card, plate, type, entry time, hour
    // price and operator between rule lines, followed by blank padding lines.
    QCOMPARE(m_printer.lines,
             (QStringList {u"  "_s, u"      进场登记信息"_s, u"========================="_s,
                           u"流水号:000002"_s, u"ID卡号:000001"_s, u"车牌号:粤B12345"_s, u"车辆类型:小车"_s,
                           u"进入时间:2024-05-03 14:00:00"_s, u"时    价：5 元"_s, u"操作员:admin"_s,
                           u"========================="_s, u"  "_s, u"  "_s, u"  "_s, u"  "_s}));

    // Template mode: the template with the page's variables.
    m_f->context.session().settings.printMode = u"1"_s;
    // A fresh form with another plate: the first registration cleared card and plate, and 粤B12345
    // is now in the lot.
    form = filledForm();
    form.plate = u"粤B2"_s;
    registerForm(form);
    QCOMPARE(m_printer.templateFile, u"登记小票.fr3"_s);
    // The third row, after IDs 1 and 2, so the serial is 000003.
    QVERIFY(m_printer.variables.contains({u"流水号"_s, u"000003"_s}));
    QVERIFY(m_printer.variables.contains({u"车牌号"_s, u"粤B2"_s}));
}

// A print failure does not undo the stored visit. registered stays true, and printError carries
// the port-failed text.
void TestEntryRegistration::ticketThatFailsLeavesTheVisitStored()
{
    m_f->context.session().settings.autoPrint = true;
    m_printer.portWorks = false;
    EntryForm form = filledForm();
    const ER::Outcome outcome = registerForm(form);
    QVERIFY(outcome.registered);
    QCOMPARE(outcome.printError, TicketMessages::PortFailed.toString());
    QCOMPARE(count(db(), u"数据表"_s), 1);
}

// The pending file replaces an older photo under the same plate, the pending file disappears, and
// photoPending turns false.
void TestEntryRegistration::photoIsFiledUnderThePlate()
{
    const PhotoFiles photos(m_f->dir());
    QFile older(photos.photoOf(u"粤B12345"_s));
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older visit");
    older.close();
    QFile pending(photos.pendingPhoto());
    QVERIFY(pending.open(QIODevice::WriteOnly));
    pending.write("this visit");
    pending.close();

    EntryForm form = filledForm();
    form.photoPending = true;
    QVERIFY(registerForm(form).registered);
    QVERIFY(!form.photoPending);
    QFile stored(photos.photoOf(u"粤B12345"_s));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), "this visit"_ba);
    QVERIFY(!QFile::exists(photos.pendingPhoto()));
}

// A non-numeric hour price passes the empty-price check, but the insert throws DbError, which
// reaches the caller. No visit or log line is stored, and the form is not cleared.
void TestEntryRegistration::failingInsertStoresNothing()
{
    EntryForm form = filledForm();
    form.hourPrice = u"five"_s;
    QVERIFY_THROWS_EXCEPTION(DbError, registerForm(form));
    QCOMPARE(count(db(), u"数据表"_s), 0);
    QCOMPARE(db().scalar(u"select count(*) from 日志表 where 操作 like '车辆进入%'"_s).toLongLong(), 0);
    QCOMPARE(form.cardNo, u"000001"_s);
}

// The serial is the highest ID plus one, zero-padded to six digits, and it grows to seven after
// 999999 (999999 gives 1000000). With prefill, the card number gets the serial. The plate also
// gets it when no default plate is set; any default plate, even a single blank, or no prefill
// leaves the typed plate.
void TestEntryRegistration::makedanhao_data()
{
    QTest::addColumn<int>("highestId"); // 0: no visit
    QTest::addColumn<QString>("defaultPlate");
    QTest::addColumn<bool>("prefill");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("plate");

    QTest::newRow("first visit") << 0 << QString() << true << u"000001"_s << u"000001"_s;
    QTest::newRow("seven digits") << 999999 << QString() << true << u"1000000"_s << u"1000000"_s;
    QTest::newRow("default plate set") << 41 << u"粤"_s << true << u"000042"_s << u"typed"_s;
    QTest::newRow("blank default plate is set") << 41 << u" "_s << true << u"000042"_s << u"typed"_s;
    QTest::newRow("no prefill") << 41 << QString() << false << u"000042"_s << u"typed"_s;
}

void TestEntryRegistration::makedanhao()
{
    QFETCH(int, highestId);
    QFETCH(QString, defaultPlate);
    QFETCH(bool, prefill);
    if (highestId > 0) {
        // One row at the chosen ID sets the highest ID the serial counts on from.
        db().execute(u"insert into 数据表(ID,车牌号) values(:id,'x')"_s, {{u":id"_s, highestId}});
    }
    Settings settings = readingSettings();
    settings.defaultPlate = defaultPlate;
    EntryForm form;
    form.cardNo = u"typed"_s;
    form.plate = u"typed"_s;
    // The serial is returned and also stored in nextSerial, with the caption built from it.
    QTEST(ER::makedanhao(db(), settings, form, prefill), "serial");
    QTEST(form.nextSerial, "serial");
    QCOMPARE(form.serialCaption, u"流水号:"_s + form.nextSerial);
    QCOMPARE(form.cardNo, prefill ? form.nextSerial : u"typed"_s);
    QTEST(form.plate, "plate");
}

// 本单位 exists in the fixture database's units and gives 30 with tip 30; an unknown unit gives 0 and
// an empty tip.
void TestEntryRegistration::unitFreeTime()
{
    EntryForm form;
    form.ownerUnit = u"本单位"_s;
    ER::lookUpUnitFreeTime(db(), form);
    QCOMPARE(form.unitFreeTime, 30);
    QCOMPARE(form.unitFreeTimeTip, u"30"_s);
    form.ownerUnit = u"无此单位"_s;
    ER::lookUpUnitFreeTime(db(), form);
    QCOMPARE(form.unitFreeTime, 0);
    QCOMPARE(form.unitFreeTimeTip, QString());
}

QTEST_GUILESS_MAIN(TestEntryRegistration)
#include "tst_EntryRegistration.moc"
