/*
 * Tests PhotoCapture, which takes a station photo from a camera, from a scanner or, for any other
 * setting, from the photo already saved. It reports through photoLoaded with the image to show,
 * photoTaken with the file path and takeFinished when a take is over. Each test builds a Station
 * over a fake camera and either SANE's test device or a fake scanner, inside a fresh temporary
 * folder where photos go to images/temp.jpg. Problems reach the operator as prompter texts, which
 * the tests compare with PhotoCapture's message functions, and one last test runs the machine's
 * real camera.
 */
#include "entry/PhotoCapture.h"

#include "entry/FakeCaptureDevice.h"
#include "entry/FakeScanner.h"
#include "media/QtCaptureDevice.h"
#include "media/SaneScanner.h"
#include "support/SaneTestConfig.h"
#include "support/ScriptedPrompter.h"

#include <QBuffer>
#include <QCameraDevice>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestPhotoCapture : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void cameraPhoto();
    void secondPhotoReplacesTheFirst();
    void noCamera();
    void cameraGivesNoPicture();
    void photoThatCannotBeWritten();
    void pressedAgainWhileTaking();
    void withoutADeviceOffersThePhotoAlreadyThere_data();
    void withoutADeviceOffersThePhotoAlreadyThere();

    void scanner_data();
    void scanner();
    void scannerFails_data();
    void scannerFails();
    void scannerNeverAnswers();
    void cameraOfThisMachine();

private:
    struct Station;

    std::unique_ptr<QTemporaryDir> m_folder;
    SaneTestConfig m_sane;
};

// One station's photo capture over a fake camera and SANE's test device, or a
// scanner that fails as the test says.
struct TestPhotoCapture::Station
{
    // The ternary casts to Scanner& so both arms share one type. prompter, camera, scanner and
    // fake are declared before capture, so they exist before it takes references to them, and the
    // spies come after capture for the same reason.
    explicit Station(const QString &folder, bool fakeScanner = false)
        : capture(prompter, camera, fakeScanner ? static_cast<Scanner &>(fake) : scanner, folder)
        , loaded(&capture, &PhotoCapture::photoLoaded)
        , taken(&capture, &PhotoCapture::photoTaken)
        , finished(&capture, &PhotoCapture::takeFinished)
    {
    }

    // Takes a photo and waits until the take is over.
    bool take(const QString &setting)
    {
        // Counted before the call so that a take which has already ended when take() returns is
        // not waited on for twenty seconds; a refused take returns false without waiting.
        const int before = finished.size();
        if (!capture.take(setting))
            return false;
        return finished.size() > before || finished.wait(20000);
    }

    ScriptedPrompter prompter;
    FakeCaptureDevice camera;
    SaneScanner scanner;
    FakeScanner fake;
    PhotoCapture capture;
    QSignalSpy loaded;
    QSignalSpy taken;
    QSignalSpy finished;
};

namespace {

QImage filled(const QColor &colour, QSize size = {64, 48})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// JPEG keeps colours only roughly.
bool near(QRgb a, QColor b)
{
    // Each channel must be within 11 of the wanted colour.
    return qAbs(qRed(a) - b.red()) < 12 && qAbs(qGreen(a) - b.green()) < 12 && qAbs(qBlue(a) - b.blue()) < 12;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // True only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

void TestPhotoCapture::init()
{
    // A new folder for each test, so photos from one test never appear in the next; a failed check
    // here fails that test.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(m_sane.isValid());
}

void TestPhotoCapture::cameraPhoto()
{
    Station station(m_folder->path());
    station.camera.cameras = {QStringLiteral("USB Camera 0.1")};
    // One red 64×48 frame for the single grab.
    station.camera.frames = {filled(Qt::red)};
    station.capture.prepare();

    QVERIFY(station.take(PhotoCapture::cameraSetting()));

    QCOMPARE(station.camera.grabs, 1);
    QCOMPARE(station.prompter.texts(), QStringList());
    const QString jpg = m_folder->filePath(QStringLiteral("images/temp.jpg"));
    QCOMPARE(station.capture.photoPath(), jpg);
    QCOMPARE(station.taken.size(), 1);
    QCOMPARE(station.taken.first().first().toString(), jpg);
    // The frame as a bitmap, and the JPEG made from it shown in the frame.
    const QImage bitmap(m_folder->filePath(QStringLiteral("images/temp.BMP")), "BMP");
    // The BMP is the frame exactly; the shown image and the JPEG keep its size but only roughly
    // its colour.
    QCOMPARE(bitmap.convertToFormat(QImage::Format_RGB32), filled(Qt::red));
    QCOMPARE(station.loaded.size(), 1);
    const QImage shown = station.loaded.first().first().value<QImage>();
    QCOMPARE(shown.size(), QSize(64, 48));
    QVERIFY(near(shown.pixel(10, 10), Qt::red));
    QCOMPARE(QImage(jpg).size(), QSize(64, 48));
    // The camera was looked up at preparation and again for the photo.
    QCOMPARE(station.capture.driverList(), QStringList(2, QStringLiteral("USB Camera 0.1")));
}

void TestPhotoCapture::secondPhotoReplacesTheFirst()
{
    Station station(m_folder->path());
    station.camera.cameras = {QStringLiteral("camera")};
    // Two frames, one per take; the second is smaller and blue, so the kept file can be told
    // apart.
    station.camera.frames = {filled(Qt::red), filled(Qt::blue, {32, 32})};

    // Taken without prepare(), which the camera path does not require.
    QVERIFY(station.take(PhotoCapture::cameraSetting()));
    QVERIFY(station.take(PhotoCapture::cameraSetting()));

    QCOMPARE(station.taken.size(), 2);
    const QImage kept(station.capture.photoPath());
    QCOMPARE(kept.size(), QSize(32, 32));
    QVERIFY(near(kept.pixel(5, 5), Qt::blue));
}

void TestPhotoCapture::noCamera()
{
    Station station(m_folder->path());

    // With no camera listed the take is still accepted and finishes, with only the no-camera
    // message.
    QVERIFY(station.take(PhotoCapture::cameraSetting()));

    QCOMPARE(station.prompter.texts(), QStringList {PhotoCapture::noCameraMessage()});
    QCOMPARE(station.camera.grabs, 0);
    QCOMPARE(station.taken.size(), 0);
    QCOMPARE(station.loaded.size(), 0);
    QVERIFY(!station.capture.isTaking());
}

void TestPhotoCapture::cameraGivesNoPicture()
{
    Station station(m_folder->path());
    // A camera is listed but has no frames, so the grab yields nothing.
    station.camera.cameras = {QStringLiteral("camera")};
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("images")));
    QVERIFY(writeFile(station.capture.photoPath(), "earlier"));

    QVERIFY(station.take(PhotoCapture::cameraSetting()));

    QCOMPARE(station.prompter.texts(), QStringList {PhotoCapture::scanFailedMessage()});
    QCOMPARE(station.taken.size(), 0);
    // Seven bytes is the "earlier" file: a failed take leaves the previous photo in place.
    QCOMPARE(QFileInfo(station.capture.photoPath()).size(), 7);
}

void TestPhotoCapture::photoThatCannotBeWritten()
{
    Station station(m_folder->path());
    station.camera.cameras = {QStringLiteral("camera")};
    station.camera.frames = {filled(Qt::red)};
    // A file where the folder should be: nothing can be saved in it.
    QVERIFY(writeFile(m_folder->filePath(QStringLiteral("images")), "not a folder"));

    QVERIFY(station.take(PhotoCapture::cameraSetting()));

    QCOMPARE(station.prompter.texts(), QStringList {PhotoCapture::scanFailedMessage()});
    QCOMPARE(station.taken.size(), 0);
}

void TestPhotoCapture::pressedAgainWhileTaking()
{
    Station station(m_folder->path());
    station.camera.cameras = {QStringLiteral("camera")};
    station.camera.frames = {filled(Qt::red), filled(Qt::blue)};

    // The first take is still running when control comes back, so the next two, camera and scanner
    // alike, are refused.
    QVERIFY(station.capture.take(PhotoCapture::cameraSetting()));
    QVERIFY(station.capture.isTaking());
    QVERIFY(!station.capture.take(PhotoCapture::cameraSetting()));
    QVERIFY(!station.capture.take(PhotoCapture::scannerSetting()));
    QVERIFY(station.finished.wait(5000));

    // Only the first take grabbed, although two frames were waiting.
    QCOMPARE(station.camera.grabs, 1);
    QCOMPARE(station.taken.size(), 1);
    QVERIFY(!station.capture.isTaking());
}

void TestPhotoCapture::withoutADeviceOffersThePhotoAlreadyThere_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QByteArray>("existing"); // "none": no temp.jpg at all
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("shown");

    // A valid green JPEG built in memory; the braces close the buffer before the bytes are used.
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(filled(Qt::green).save(&buffer, "JPG"));
    }
    // Settings that are neither the camera nor the scanner setting: "0", empty, "3" and " 2".
    QTest::newRow("no photo") << u"0"_qs << QByteArray("none") << QStringList() << false;
    // A file of zero bytes gets the empty-photo message; an unreadable one is silently not shown.
    QTest::newRow("empty photo") << QString() << QByteArray()
                                 << QStringList {PhotoCapture::emptyPhotoMessage()} << false;
    QTest::newRow("earlier photo") << u"3"_qs << jpeg << QStringList() << true;
    QTest::newRow("unreadable photo") << u" 2"_qs << QByteArray("not a picture") << QStringList() << false;
}

void TestPhotoCapture::withoutADeviceOffersThePhotoAlreadyThere()
{
    QFETCH(QString, setting);
    QFETCH(QByteArray, existing);
    Station station(m_folder->path());
    station.camera.cameras = {QStringLiteral("camera")};
    if (existing != "none") {
        QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("images")));
        QVERIFY(writeFile(station.capture.photoPath(), existing));
    }

    QVERIFY(station.take(setting));

    // The camera is listed but never used for these settings.
    QCOMPARE(station.camera.grabs, 0);
    QTEST(station.prompter.texts(), "messages");
    QTEST(station.loaded.size() == 1, "shown");
    // The registration is told a photo waits in every case; it finds out itself
    // whether there is one to store.
    QCOMPARE(station.taken.size(), 1);
    // The images folder exists afterwards, even in the row that had none.
    QVERIFY(QFileInfo(m_folder->filePath(QStringLiteral("images"))).isDir());
}

void TestPhotoCapture::scanner_data()
{
    QTest::addColumn<bool>("device");
    QTest::addColumn<QByteArray>("testConf");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("photo");

    // The SANE test device is set to give its colour pattern picture.
    QTest::newRow("scanned") << true << QByteArray("test-picture \"Color pattern\"\n") << QStringList()
                             << true;
    // Without any SANE device the operator gets the no-scanner message and no file is written.
    QTest::newRow("no scanner") << false << QByteArray() << QStringList {PhotoCapture::noScannerMessage()}
                                << false;
}

void TestPhotoCapture::scanner()
{
    QFETCH(bool, device);
    QFETCH(QByteArray, testConf);
    QFETCH(bool, photo);
    QVERIFY(device ? m_sane.useTestDevice(testConf) : m_sane.useNoDevice());
    Station station(m_folder->path());

    QVERIFY(station.capture.take(PhotoCapture::scannerSetting()));
    // The scanner works while the window goes on.
    QVERIFY(station.capture.isTaking());
    QCOMPARE(station.taken.size(), 0);
    // Up to twenty seconds for the scan to end.
    QVERIFY(station.finished.wait(20000));

    QTEST(station.prompter.texts(), "messages");
    QCOMPARE(station.taken.size(), photo ? 1 : 0);
    QCOMPARE(station.loaded.size(), photo ? 1 : 0);
    QCOMPARE(QFileInfo::exists(station.capture.photoPath()), photo);
    if (photo) {
        // 4.5 × 3.3 inches at 100 dpi; the test device keeps whole millimetres.
        const QImage scanned(station.capture.photoPath());
        QVERIFY2(qAbs(scanned.width() - 450) <= 4 && qAbs(scanned.height() - 330) <= 4,
                 qPrintable(QStringLiteral("%1×%2").arg(scanned.width()).arg(scanned.height())));
        // The colour pattern is not all grey, which a blank scan would be.
        QVERIFY(!scanned.allGray());
    }
}

void TestPhotoCapture::scannerFails_data()
{
    QTest::addColumn<ScanResult>("result");
    // A failed scan with the device's error text, and a scan that reports success with a null
    // image; both must count as failure.
    QTest::newRow("scan fails") << ScanResult {
        ScanResult::Outcome::Failed, {}, u"Error during device I/O"_qs};
    QTest::newRow("nothing scanned") << ScanResult {ScanResult::Outcome::Scanned, {}, {}};
}

void TestPhotoCapture::scannerFails()
{
    QFETCH(ScanResult, result);
    // true selects the fake scanner, whose result the test sets.
    Station station(m_folder->path(), true);
    station.fake.result = result;
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("images")));
    QVERIFY(writeFile(station.capture.photoPath(), "earlier"));

    QVERIFY(station.take(PhotoCapture::scannerSetting()));

    QCOMPARE(station.prompter.texts(), QStringList {PhotoCapture::scanFailedMessage()});
    QCOMPARE(station.taken.size(), 0);
    QCOMPARE(QFileInfo(station.capture.photoPath()).size(), 7);
    // What the scanner is asked for: 100 dpi, the frame in hundredths of an inch.
    QCOMPARE(station.fake.requests.size(), 1);
    QCOMPARE(station.fake.requests.first().resolution, 100);
    // Width 450 and height 330 are 4.5 and 3.3 inches; the frame starts 70, that is 0.7 inch, from
    // the top edge.
    QCOMPARE(station.fake.requests.first().frame, QRectF(0, 70, 450, 330));
}

void TestPhotoCapture::scannerNeverAnswers()
{
    Station station(m_folder->path(), true);
    // The fake holds its answer until answer() is called, and capture waits only 50 ms for it.
    station.fake.silent = true;
    station.fake.result = {ScanResult::Outcome::Scanned, filled(Qt::red), {}};
    station.capture.setScannerPatience(std::chrono::milliseconds(50));

    QVERIFY(station.take(PhotoCapture::scannerSetting()));
    QCOMPARE(station.prompter.texts(), QStringList {PhotoCapture::scanFailedMessage()});
    QVERIFY(!station.capture.isTaking());

    // The late answer is not taken for a photo.
    station.fake.answer();
    // No photoTaken and no file follow the late red image.
    QCOMPARE(station.taken.size(), 0);
    QVERIFY(!QFileInfo::exists(station.capture.photoPath()));
    // And "扫描" works again.
    station.fake.silent = false;
    QVERIFY(station.take(PhotoCapture::scannerSetting()));
    QCOMPARE(station.taken.size(), 1);
}

// The real camera on whatever this machine has: without a camera the operator is
// told so; with one, the take ends with a photo or the failure message. Either
// way it ends, and nothing hangs or crashes.
void TestPhotoCapture::cameraOfThisMachine()
{
    ScriptedPrompter prompter;
    QtCaptureDevice camera;
    SaneScanner scanner;
    PhotoCapture capture(prompter, camera, scanner, m_folder->path());
    QSignalSpy finished(&capture, &PhotoCapture::takeFinished);
    QSignalSpy taken(&capture, &PhotoCapture::photoTaken);
    // A widget for the camera to show into; it needs the GUI application that QTEST_MAIN creates.
    QWidget frame;
    frame.resize(160, 120);
    camera.prepare(&frame);
    // The camera device is prepared with its frame before capture.prepare() looks up the camera.
    capture.prepare();

    QVERIFY(capture.take(PhotoCapture::cameraSetting()));
    // Waits the device's grab timeout plus five seconds, enough for a real grab to end either way.
    QVERIFY(finished.size() == 1 || finished.wait(QtCaptureDevice::grabTimeoutMilliseconds() + 5000));

    // The outcome is judged by what the machine has, as reported by QMediaDevices.
    if (QMediaDevices::videoInputs().isEmpty()) {
        QCOMPARE(prompter.texts(), QStringList {PhotoCapture::noCameraMessage()});
        QCOMPARE(taken.size(), 0);
    } else if (taken.isEmpty()) {
        QCOMPARE(prompter.texts(), QStringList {PhotoCapture::scanFailedMessage()});
    } else {
        QVERIFY(QFileInfo(capture.photoPath()).size() > 0);
    }
}

// QTEST_MAIN rather than the GUI-less form, since the last test makes a QWidget.
QTEST_MAIN(TestPhotoCapture)
#include "tst_photocapture.moc"
