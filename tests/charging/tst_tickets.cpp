/*
 * Prints each kind of ticket from a fully filled station and checks either the bytes written to a
 * file-backed port or the calls recorded for template printing. The print helper dispatches on the
 * Ticket value and turns a thrown PrintError into its message, so each test compares a single
 * string for success or refusal. The print mode setting picks the route: exactly "2" writes lines
 * to the port, and any other value sends one template call with named variables. The rows also
 * cover shift checks, missing ports, the fixed line count of the charge ticket and the optional
 * fee explanation.
 */
#include "charging/BillingMode.h"
#include "charging/ChargeTicket.h"
#include "charging/EntryTicket.h"
#include "charging/FeeRules.h"
#include "charging/FeeTrail.h"
#include "charging/ReleaseForm.h"
#include "charging/SettlementTicket.h"
#include "charging/TicketMessages.h"
#include "data/TextCodec.h"
#include "shell/Session.h"
#include "support/FakeClock.h"
#include "support/RecordingTicketPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the expected bytes from the source tree named by CARPARK_TEST_SOURCE. An unreadable file
// yields placeholder text rather than empty bytes, so it can never match a paper that is empty
// because nothing printed.
QByteArray golden(const char *name)
{
    QFile file(qEnvironmentVariable("CARPARK_TEST_SOURCE") + QStringLiteral("/tests/charging/golden/")
               + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing golden file>");
    return file.readAll();
}

// A station at work: admin on shift, a receipt printer on a port that is a file
// in the test's folder, the page showing a vehicle being released.
struct Station
{
    QTemporaryDir dir;
    // This member is declared after dir, so the folder already exists when the port path is built
    // from it.
    QString port = dir.filePath(QStringLiteral("lp"));
    Session session;
    FakeClock clock; // 2024-05-03 14:07:09
    RecordingTicketPrinter printer;
    ReleaseForm form;
    ConfirmBox box;
    EntryTicket::Values entry;

    Station()
    {
        // Creates the port as an empty file, because printing needs it to exist, and paper() then
        // holds only what was printed.
        QFile(port).open(QIODevice::WriteOnly);
        session.currentOperator = QStringLiteral("admin");
        session.onShift = true;
        Settings &s = session.settings;
        // Port mode is the default here, so tickets land in the file unless a test changes the
        // mode.
        s.printMode = QStringLiteral("2");
        s.printerPort = port;
        s.ticketHeader1 = QStringLiteral("澜岫停车场");
        s.ticketHeader2 = QStringLiteral("欢迎光临");
        s.ticketFooter1 = QStringLiteral("谢谢惠顾");
        s.customFeeName = QStringLiteral("施救费");

        form.serialNo = QStringLiteral("000123");
        form.cardNo = QStringLiteral("A001");
        form.plate = QStringLiteral("京A12345");
        form.vehicleType = QStringLiteral("小车");
        form.entryTime = QStringLiteral("2024-05-03 08:00:00");
        form.hourPrice = QStringLiteral("5");
        form.dayPrice = QStringLiteral("30");
        form.hours = QStringLiteral("6");
        form.days = QStringLiteral("1");
        form.total = QStringLiteral("30");
        // Amount due and amount paid are 25 while the form total is 30, with 5 taken off, so a
        // ticket shows which of the two amounts it prints.
        box.amountDue = QStringLiteral("25");
        box.amountPaid = QStringLiteral("25");
        box.discount = QStringLiteral("5");

        // The entry values copy the release form, except the owner name, which only the entry
        // values set here; this lets a template call show which page's values it used.
        entry.serialNo = form.serialNo;
        entry.cardNo = form.cardNo;
        entry.plate = form.plate;
        entry.vehicleType = form.vehicleType;
        entry.entryTime = form.entryTime;
        entry.hourPrice = form.hourPrice;
        entry.dayPrice = form.dayPrice;
        entry.ownerName = QStringLiteral("张三");
    }

    QByteArray paper() const
    {
        QFile file(port);
        // Returns empty bytes when the file cannot be read.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// EntryPage prints from the entry values, EntryFromRelease and Charge print from the release form
// and confirm box, and Settlement prints from fixed shift figures.
enum class Ticket
{
    EntryPage,
    EntryFromRelease,
    Charge,
    Settlement
};

// Prints `ticket`; the message of a PrintError, empty when it printed.
QString print(Station &s, Ticket ticket)
{
    try {
        switch (ticket) {
        case Ticket::EntryPage:
            EntryTicket::print(s.printer, s.session, s.entry);
            break;
        case Ticket::EntryFromRelease:
            EntryTicket::printFromRelease(s.printer, s.session, s.clock, s.form, s.box);
            break;
        case Ticket::Charge:
            ChargeTicket::print(s.printer, s.session, s.clock, s.form, s.box);
            break;
        case Ticket::Settlement:
            // Settlement takes only the settings and a shift summary: the operator, the shift's
            // start and end, and a total of 130.
            SettlementTicket::print(s.printer, s.session.settings,
                                    {s.session.currentOperator, QStringLiteral("2024-05-03 08:00:00"),
                                     QStringLiteral("2024-05-03 18:00:00"), QStringLiteral("130")});
            break;
        }
    } catch (const PrintError &error) {
        // Any other exception is left uncaught and fails the test.
        return error.message();
    }
    return {};
}

} // namespace

// Registers Ticket so it can serve as a test data column type.
Q_DECLARE_METATYPE(Ticket)

class TestTickets : public QObject
{
    Q_OBJECT

private slots:
    void portBytes_data();
    void portBytes();
    void chargeTicketIsTwentyLines_data();
    void chargeTicketIsTwentyLines();
    void explanationOnTheChargeTicket();
    void modeSelection_data();
    void modeSelection();
    void refusals_data();
    void refusals();
    void templateVariables();
};

void TestTickets::portBytes_data()
{
    QTest::addColumn<Ticket>("ticket");
    QTest::addColumn<QString>("exitTime");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("entry page") << Ticket::EntryPage << QString() << golden("entry.txt");
    QTest::newRow("entry from the release page")
        << Ticket::EntryFromRelease << QString() << golden("entry.txt");
    // With no exit time the form is a vehicle released just now, and the ticket shows the fee
    // before discount.
    QTest::newRow("charge, released just now: the fee before discount")
        << Ticket::Charge << QString() << golden("charge.txt");
    // A non-empty exit time, here with a leading blank, marks a record that was already released,
    // and the ticket shows the amount due instead.
    QTest::newRow("charge, a released record reprinted: the amount due")
        << Ticket::Charge << QStringLiteral(" 2024-05-03 14:00:00") << golden("charge-reprint.txt");
    QTest::newRow("settlement") << Ticket::Settlement << QString() << golden("settlement.txt");
}

void TestTickets::portBytes()
{
    QFETCH(Ticket, ticket);
    QFETCH(QString, exitTime);

    Station s;
    s.form.exitTime = exitTime;
    QCOMPARE(print(s, ticket), QString());
    QTEST(s.paper(), "bytes");
    // Port mode records no template call.
    QVERIFY(s.printer.calls.isEmpty());
}

void TestTickets::chargeTicketIsTwentyLines_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("footer");

    QTest::newRow("headers and footers set") << QStringLiteral("顶") << QStringLiteral("底");
    QTest::newRow("all empty") << QString() << QString();
}

// Empty header and footer settings keep their lines, so the paper always feeds alike.
void TestTickets::chargeTicketIsTwentyLines()
{
    QFETCH(QString, header);
    QFETCH(QString, footer);

    Station s;
    Settings &settings = s.session.settings;
    settings.ticketHeader1 = settings.ticketHeader2 = settings.ticketHeader3 = header;
    settings.ticketFooter1 = settings.ticketFooter2 = settings.ticketFooter3 = footer;
    QCOMPARE(print(s, Ticket::Charge), QString());
    const QByteArray paper = s.paper();
    // Twenty CR LF pairs and also twenty line feeds in total mean every line feed has its carriage
    // return, and the endsWith check shows the last line is terminated too.
    QCOMPARE(paper.count("\r\n"), 20);
    QVERIFY(paper.endsWith("\r\n"));
    QCOMPARE(paper.count('\n'), 20);
}

// The fee's explanation goes under the amount when the setting asks, and only then.
void TestTickets::explanationOnTheChargeTicket()
{
    // Builds a real fee trail, billed by the hour at 5 per hour with 15 free minutes, from the
    // entry time to the fake clock's now.
    FeeSettings fee;
    fee.billingMode = BillingMode::ByHours.toString();
    fee.freeMinutes = 15;
    FeeFields fields;
    fields.entryTime = QStringLiteral("2024-05-03 08:00:00");
    fields.hourPrice = QStringLiteral("5");
    fields.customFee = QStringLiteral("0");
    FeeTrail trail;
    FeeRules::compute(fee, std::nullopt, 1, FeeRules::wallTimeOf(FakeClock().now()), fields, &trail);

    Station s;
    s.form.total = fields.total;
    // With the explanation setting off, passing a trail changes nothing, and the paper still
    // matches the plain charge golden file.
    ChargeTicket::print(s.printer, s.session, s.clock, s.form, s.box, &trail);
    QCOMPARE(s.paper(), golden("charge.txt"));

    Station on;
    on.session.settings.printFeeExplanation = true;
    on.form.total = fields.total;
    ChargeTicket::print(on.printer, on.session, on.clock, on.form, on.box, &trail);
    // The paper is decoded from GB18030 and split on CR LF so lines can be checked by position.
    const QStringList lines = TextCodec::fromGb18030(on.paper()).split(QStringLiteral("\r\n"));
    // Index 11 is the amount line, and the two explanation lines after it push the operator line
    // down to index 14.
    QCOMPARE(lines.mid(11, 4),
             (QStringList {QStringLiteral("应收总额:30 元"), QStringLiteral("按小时计算：6小时×5元=30元"),
                           QStringLiteral("已超过免费停留15分钟"), QStringLiteral("操作员:admin")}));
    QCOMPARE(lines.size(), 22 + 1); // the last CR LF leaves an empty tail

    // A template may always name it.
    Station page;
    // In template mode the explanation is offered as a variable, its lines joined by a line feed,
    // even though this station leaves the setting off.
    page.session.settings.printMode = QStringLiteral("1");
    ChargeTicket::print(page.printer, page.session, page.clock, page.form, page.box, &trail);
    QCOMPARE(page.printer.calls.size(), 1);
    QCOMPARE(page.printer.calls.first().value(ChargeTicket::explanationVariable()),
             QStringLiteral("按小时计算：6小时×5元=30元\n已超过免费停留15分钟"));
}

void TestTickets::modeSelection_data()
{
    QTest::addColumn<QString>("printMode");
    QTest::addColumn<bool>("port");

    QTest::newRow("2: the port") << QStringLiteral("2") << true;
    QTest::newRow("1: templates") << QStringLiteral("1") << false;
    QTest::newRow("empty: templates") << QString() << false;
    // The mode is compared exactly as stored and is not trimmed, so a trailing blank falls back to
    // templates.
    QTest::newRow("2 with a blank: templates") << QStringLiteral("2 ") << false;
    QTest::newRow("anything else: templates") << QStringLiteral("port") << false;
}

void TestTickets::modeSelection()
{
    QFETCH(QString, printMode);
    QFETCH(bool, port);

    // A fresh station for each ticket keeps each port file and call list separate.
    for (const Ticket ticket :
         {Ticket::EntryPage, Ticket::EntryFromRelease, Ticket::Charge, Ticket::Settlement}) {
        Station s;
        s.session.settings.printMode = printMode;
        QCOMPARE(print(s, ticket), QString());
        // Port mode writes bytes and records no call, while template mode records exactly one call
        // and leaves the file empty.
        QCOMPARE(s.paper().isEmpty(), !port);
        QCOMPARE(s.printer.calls.size(), port ? 0 : 1);
    }
}

void TestTickets::refusals_data()
{
    QTest::addColumn<Ticket>("ticket");
    QTest::addColumn<bool>("onShift");
    QTest::addColumn<QString>("printMode");
    QTest::addColumn<QString>("message");

    const QString notOnShift = TicketMessages::NotOnShift.toString();
    const QString portFailed = TicketMessages::PortFailed.toString();
    QTest::newRow("entry, off shift") << Ticket::EntryPage << false << QStringLiteral("2") << notOnShift;
    QTest::newRow("entry, off shift, template")
        << Ticket::EntryPage << false << QStringLiteral("1") << notOnShift;
    QTest::newRow("entry from release, off shift")
        << Ticket::EntryFromRelease << false << QStringLiteral("2") << notOnShift;
    QTest::newRow("charge, off shift") << Ticket::Charge << false << QStringLiteral("1") << notOnShift;
    QTest::newRow("entry, port missing") << Ticket::EntryPage << true << QStringLiteral("2") << portFailed;
    QTest::newRow("entry from release, port missing")
        << Ticket::EntryFromRelease << true << QStringLiteral("2") << portFailed;
    QTest::newRow("charge, port missing") << Ticket::Charge << true << QStringLiteral("2") << portFailed;
    // Settlement reports a failing port with its own message, not the shared one.
    QTest::newRow("settlement, port missing")
        << Ticket::Settlement << true << QStringLiteral("2") << SettlementTicket::portErrorMessage();
    // The clock-out has its own shift check; its ticket prints off shift too.
    QTest::newRow("settlement, off shift prints")
        << Ticket::Settlement << false << QStringLiteral("1") << QString();
}

// Nothing comes out: no paper, no template.
void TestTickets::refusals()
{
    QFETCH(Ticket, ticket);
    QFETCH(bool, onShift);
    QFETCH(QString, printMode);
    QFETCH(QString, message);

    Station s;
    s.session.onShift = onShift;
    s.session.settings.printMode = printMode;
    // Only the port-failure rows point the port at a file that does not exist, so in the other
    // rows only the shift check can refuse.
    if (message == TicketMessages::PortFailed || message == SettlementTicket::portErrorMessage())
        s.session.settings.printerPort = s.dir.filePath(QStringLiteral("no-such-port"));
    QCOMPARE(print(s, ticket), message);
    QVERIFY(s.paper().isEmpty());
    // A refusal leaves no template call, and the one row that succeeds leaves exactly one.
    QCOMPARE(s.printer.calls.size(), message.isEmpty() ? 1 : 0);
}

// Which template, which page's values, and whether the print dialog may show.
void TestTickets::templateVariables()
{
    // Three prints in template mode on one station collect three calls in order.
    Station s;
    s.session.settings.printMode = QStringLiteral("1");
    s.form.ownerName = QStringLiteral("李四");
    s.form.customFee = QStringLiteral("20");
    QCOMPARE(print(s, Ticket::EntryPage), QString());
    QCOMPARE(print(s, Ticket::EntryFromRelease), QString());
    QCOMPARE(print(s, Ticket::Charge), QString());
    QCOMPARE(s.printer.calls.size(), 3);

    const RecordingTicketPrinter::TemplateCall &entry = s.printer.calls.at(0);
    QCOMPARE(entry.file, QStringLiteral("登记小票.fr3"));
    // The entry page lets the template decide whether the print dialog shows, while the release
    // page turns it off.
    QCOMPARE(entry.dialog, TicketPrinter::PrintDialog::AsTemplate);
    QVERIFY(!entry.preview);
    QCOMPARE(entry.value(QStringLiteral("车主姓名")), QStringLiteral("张三")); // the entry page's
    QCOMPARE(entry.value(QStringLiteral("流水号")), QStringLiteral("000123"));
    QCOMPARE(entry.value(QStringLiteral("操作员")), QStringLiteral("admin"));
    // An exit time the entry page never has comes through as fixed placeholder text, not as an
    // empty value.
    QCOMPARE(entry.value(QStringLiteral("离开时间")), QStringLiteral("<none>"));
    // The entry ticket offers 15 variables, and the charge ticket below offers 22.
    QCOMPARE(entry.variables.size(), 15);

    const RecordingTicketPrinter::TemplateCall &fromRelease = s.printer.calls.at(1);
    QCOMPARE(fromRelease.file, QStringLiteral("登记小票.fr3"));
    QCOMPARE(fromRelease.dialog, TicketPrinter::PrintDialog::Off);
    QCOMPARE(fromRelease.value(QStringLiteral("车主姓名")), QStringLiteral("李四")); // the release page's
    // From the release page, the exit time is the fake clock's current time.
    QCOMPARE(fromRelease.value(QStringLiteral("离开时间")), QStringLiteral("2024-05-03 14:07:09"));

    const RecordingTicketPrinter::TemplateCall &charge = s.printer.calls.at(2);
    QCOMPARE(charge.file, QStringLiteral("收费小票.fr3"));
    QCOMPARE(charge.dialog, TicketPrinter::PrintDialog::AsTemplate);
    // Discount and both amounts come from the confirm box, and prices and counts come from the
    // form. The explanation is empty because the helper passes no trail.
    const QList<std::pair<const char *, QString>> expected = {
        {"流水号", QStringLiteral("000123")},
        {"卡号", QStringLiteral("A001")},
        {"车牌号", QStringLiteral("京A12345")},
        {"时长", QStringLiteral("6")},
        {"天数", QStringLiteral("1")},
        {"免收", QStringLiteral("5")},
        {"应收总额", QStringLiteral("25")},
        {"实收总额", QStringLiteral("25")},
        {"自定义费", QStringLiteral("20")},
        {"时价", QStringLiteral("5")},
        {"日价", QStringLiteral("30")},
        {"离开时间", QStringLiteral("2024-05-03 14:07:09")},
        {"计费说明", QString()},
    };
    // Each name is a UTF-8 literal, turned into a QString before the lookup.
    for (const auto &[name, value] : expected)
        QCOMPARE(charge.value(QString::fromUtf8(name)), value);
    QCOMPARE(charge.variables.size(), 22);
}

QTEST_GUILESS_MAIN(TestTickets)
#include "tst_tickets.moc"
