/*
 * Checks how the device printer maps a configured port name to a path, and what the recording
 * printer writes to a port. Each devicePath row sets a program-folder override and then clears it,
 * so relative names resolve inside a temporary folder. The write tests read back the bytes from a
 * file that stands in for the port, or expect printLines to return false on ports that cannot be
 * written.
 */
#include "data/AppConfig.h"
#include "support/RecordingTicketPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_TicketPrinter : public QObject
{
    Q_OBJECT

private slots:
    void devicePath_data();
    void devicePath();
    void linesInGb18030WithCrLf();
    void portThatLeadsNowhere_data();
    void portThatLeadsNowhere();
};

void tst_TicketPrinter::devicePath_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path"); // "~/" stands for the program's folder

    // Printer ports count from one and devices from zero, so LPT1 maps to lp0 and COM10 maps to
    // ttyS9.
    QTest::newRow("LPT1") << QStringLiteral("LPT1") << QStringLiteral("/dev/lp0");
    // The name is trimmed and matched without regard to case.
    QTest::newRow("lpt2, blanks around") << QStringLiteral(" lpt2 ") << QStringLiteral("/dev/lp1");
    QTest::newRow("COM1") << QStringLiteral("COM1") << QStringLiteral("/dev/ttyS0");
    QTest::newRow("com10") << QStringLiteral("com10") << QStringLiteral("/dev/ttyS9");
    // An absolute path passes through unchanged.
    QTest::newRow("a device") << QStringLiteral("/dev/usb/lp0") << QStringLiteral("/dev/usb/lp0");
    QTest::newRow("a file beside the program") << QStringLiteral("小票.txt") << QStringLiteral("~/小票.txt");
    // A port number of zero is not a port, so LPT0 is taken as a file name in the program folder.
    QTest::newRow("LPT0 is a name") << QStringLiteral("LPT0") << QStringLiteral("~/LPT0");
    // Blank input gives a null string, not the program folder.
    QTest::newRow("empty") << QStringLiteral("  ") << QString();
}

void tst_TicketPrinter::devicePath()
{
    QFETCH(QString, port);
    QFETCH(QString, path);

    QTemporaryDir dir;
    // The override makes relative names resolve in the temporary folder, and the next line puts
    // that same folder in place of the expected path's marker.
    AppConfig::setProgramDirOverride(dir.path());
    path.replace(QStringLiteral("~/"), dir.path() + QLatin1Char('/'));
    QCOMPARE(DeviceTicketPrinter::devicePath(port), path);
    // Clearing the override keeps later rows and tests on the real program folder.
    AppConfig::setProgramDirOverride(QString());
}

// Each ticket follows the last one, as on the printer's paper roll.
void tst_TicketPrinter::linesInGb18030WithCrLf()
{
    QTemporaryDir dir;
    const QString port = dir.filePath(QStringLiteral("lp"));
    // The port has to exist before printing, and this empty file stands in for a device.
    QVERIFY(QFile(port).open(QIODevice::WriteOnly));
    RecordingTicketPrinter printer;

    QVERIFY(printer.printLines(port, {QStringLiteral("收费"), QStringLiteral(" ")}));
    QVERIFY(printer.printLines(port, {QStringLiteral("A1")}));

    QFile written(port);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The blank line is kept as its own line, every line ends with CR LF, and the second call's
    // bytes follow the first call's bytes.
    QCOMPARE(written.readAll(), QByteArray("\xca\xd5\xb7\xd1\r\n \r\nA1\r\n"));
}

void tst_TicketPrinter::portThatLeadsNowhere_data()
{
    QTest::addColumn<QString>("port");

    QTest::newRow("no port set") << QString();
    QTest::newRow("missing device") << QStringLiteral("/dev/carpark-no-such-printer");
    // This device exists but refuses writes, so opening it is not enough to count as success.
    QTest::newRow("full device") << QStringLiteral("/dev/full");
}

// Nothing came out and nothing was created: the ticket says so in its own words.
void tst_TicketPrinter::portThatLeadsNowhere()
{
    QFETCH(QString, port);

    RecordingTicketPrinter printer;
    QVERIFY(!printer.printLines(port, {QStringLiteral("收费"), QStringLiteral("A1")}));
    // Only the missing-device row can be checked for a created file, because the null port has no
    // path and the full device always exists.
    if (port.startsWith(u"/dev/carpark"))
        QVERIFY(!QFile::exists(port));
}

QTEST_GUILESS_MAIN(tst_TicketPrinter)
#include "tst_ticketprinter.moc"
