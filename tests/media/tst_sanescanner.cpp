#include "media/SaneScanner.h"

#include "support/SaneTestConfig.h"

#include <QSignalSpy>
#include <QTest>

// The scanner through SANE's virtual test device, whose configuration the test
// writes: the picture formats a scanner may send, the frame, no scanner.
//
// The device can also fail in the middle of a scan, but its reader thread is then
// stopped by asynchronous cancellation, which now and then leaves the C library's
// allocator locked; that case is not run here (the capture's own test covers a
// failed scan).
class TestSaneScanner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureFormats_data();
    void pictureFormats();
    void sixteenBitSamples();
    void blackAndWhite_data();
    void blackAndWhite();
    void noScanner();
    void secondScanWhileOneRuns();

private:
    SaneTestConfig m_sane;
};

namespace {

ScanRequest vehicleFrame()
{
    return {100, QRectF(QPointF(0, 70), QPointF(450, 400))};
}

// Every pixel one colour.
bool uniform(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

} // namespace

void TestSaneScanner::initTestCase()
{
    QVERIFY(m_sane.isValid());
}

void TestSaneScanner::pictureFormats_data()
{
    QTest::addColumn<QByteArray>("depth");

    QTest::newRow("8 bits") << QByteArray("depth 8\n");
    QTest::newRow("16 bits") << QByteArray("depth 16\n");
}

// The device's colour pattern comes out the same whether the device sends the
// colours together or one after the other.
void TestSaneScanner::pictureFormats()
{
    QFETCH(QByteArray, depth);
    const QByteArray pattern = "test-picture \"Color pattern\"\n" + depth;
    QVERIFY(m_sane.useTestDevice(pattern));
    const ScanResult together = SaneScanner::acquire(vehicleFrame());
    QVERIFY(m_sane.useTestDevice(pattern + "three-pass true\n"));
    const ScanResult oneByOne = SaneScanner::acquire(vehicleFrame());

    QCOMPARE(together.outcome, ScanResult::Outcome::Scanned);
    QCOMPARE(oneByOne.outcome, ScanResult::Outcome::Scanned);
    QVERIFY(!together.image.allGray());
    QCOMPARE(oneByOne.image, together.image);
    // 100 dpi, so the frame in hundredths of an inch is the size in pixels; the
    // test device keeps whole millimetres.
    QVERIFY2(qAbs(together.image.width() - 450) <= 4, QByteArray::number(together.image.width()));
    QVERIFY2(qAbs(together.image.height() - 330) <= 4, QByteArray::number(together.image.height()));
    QCOMPARE(together.image.dotsPerMeterX(), 3937);
}

// At 16 bits the test device draws colour ramps: red rising one step a pixel.
void TestSaneScanner::sixteenBitSamples()
{
    QVERIFY(m_sane.useTestDevice("test-picture \"Color pattern\"\ndepth 16\n"));
    const ScanResult result = SaneScanner::acquire(vehicleFrame());
    QCOMPARE(result.outcome, ScanResult::Outcome::Scanned);

    for (int x = 10; x < 240; ++x) {
        const QRgb left = result.image.pixel(x, 5);
        const QRgb right = result.image.pixel(x + 1, 5);
        QVERIFY2(qRed(right) == qRed(left) + 1 && qGreen(left) == 0 && qBlue(left) == 0,
                 qPrintable(QStringLiteral("x %1: %2 then %3").arg(x).arg(qRed(left)).arg(qRed(right))));
    }
}

void TestSaneScanner::blackAndWhite_data()
{
    QTest::addColumn<QByteArray>("testConf");
    QTest::addColumn<QRgb>("colour");

    QTest::newRow("white") << QByteArray("test-picture \"Solid white\"\n") << qRgb(255, 255, 255);
    QTest::newRow("black") << QByteArray("test-picture \"Solid black\"\n") << qRgb(0, 0, 0);
    QTest::newRow("white, 16 bits") << QByteArray("test-picture \"Solid white\"\ndepth 16\n")
                                    << qRgb(255, 255, 255);
    // A hand scanner does not know the height beforehand.
    QTest::newRow("white, height known only at the end")
        << QByteArray("test-picture \"Solid white\"\nhand-scanner true\n") << qRgb(255, 255, 255);
}

void TestSaneScanner::blackAndWhite()
{
    QFETCH(QByteArray, testConf);
    QFETCH(QRgb, colour);
    QVERIFY(m_sane.useTestDevice(testConf));

    const ScanResult result = SaneScanner::acquire(vehicleFrame());

    QCOMPARE(result.outcome, ScanResult::Outcome::Scanned);
    QVERIFY(result.image.height() > 0);
    QVERIFY(uniform(result.image, colour));
}

void TestSaneScanner::noScanner()
{
    QVERIFY(m_sane.useNoDevice());

    const ScanResult result = SaneScanner::acquire(vehicleFrame());

    QCOMPARE(result.outcome, ScanResult::Outcome::NoScanner);
    QVERIFY(result.image.isNull());
}

void TestSaneScanner::secondScanWhileOneRuns()
{
    QVERIFY(m_sane.useTestDevice());
    SaneScanner scanner;
    QSignalSpy finished(&scanner, &Scanner::scanFinished);

    scanner.scan(vehicleFrame());
    scanner.scan(vehicleFrame());
    // Reported later, never from inside scan().
    QCOMPARE(finished.size(), 0);
    QVERIFY(finished.wait(20000));
    // The second request, made while the first ran, is refused.
    QCOMPARE(finished.first().first().value<ScanResult>().outcome, ScanResult::Outcome::Failed);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
    QCOMPARE(finished.last().first().value<ScanResult>().outcome, ScanResult::Outcome::Scanned);
}

QTEST_GUILESS_MAIN(TestSaneScanner)
#include "tst_sanescanner.moc"
