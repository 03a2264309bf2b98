/*
 * Takes one photo from the camera or the scanner into images/temp.jpg and hands its path on. take
 * picks the device by the setting text and sets the current step; each device handler acts only
 * while its own step is current, so a late frame, failure or scan after a stop is ignored. Every
 * attempt ends either in stop, which shows a message, or in settle, after which offerPhoto emits
 * the loaded image and the path. Both ends return to idle and emit takeFinished.
 */
#include "entry/PhotoCapture.h"

#include "common/Prompter.h"
#include "entry/CaptureDevice.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A moment for the photo file to be complete on disk before it is read back.
constexpr int SettleMilliseconds = 200;

} // namespace

PhotoCapture::PhotoCapture(Prompter &prompter, CaptureDevice &camera, Scanner &scanner,
                           const QString &programFolder, QObject *parent)
    : QObject(parent)
    , m_prompter(prompter)
    , m_camera(camera)
    , m_scanner(scanner)
    , m_programFolder(programFolder)
{
    connect(&m_camera, &CaptureDevice::frameGrabbed, this, &PhotoCapture::onFrameGrabbed);
    connect(&m_camera, &CaptureDevice::grabFailed, this, &PhotoCapture::onGrabFailed);
    connect(&m_scanner, &Scanner::scanFinished, this, &PhotoCapture::onScanFinished);
    m_scannerPatience.setSingleShot(true);
    m_scannerPatience.setInterval(defaultScannerPatience());
    // The scanner gets two minutes by default; a timeout after the scan has already ended finds
    // another step and does nothing.
    connect(&m_scannerPatience, &QTimer::timeout, this, [this] {
        if (m_step == Step::Scanner)
            stop(scanFailedMessage());
    });
}

void PhotoCapture::setScannerPatience(std::chrono::milliseconds patience)
{
    m_scannerPatience.setInterval(patience);
}

std::chrono::milliseconds PhotoCapture::defaultScannerPatience()
{
    return std::chrono::minutes(2);
}

QString PhotoCapture::scannerSetting()
{
    return QStringLiteral("1");
}

QString PhotoCapture::cameraSetting()
{
    return QStringLiteral("2");
}

void PhotoCapture::prepare()
{
    m_driverList += m_camera.drivers();
}

bool PhotoCapture::take(const QString &captureDevice)
{
    // A second take while one runs is turned away with false; every started attempt returns true,
    // even one that ends at once with a message.
    if (isTaking())
        return false;
    // A failure shows later, when the photo cannot be written.
    QDir(m_programFolder).mkpath(QStringLiteral("images"));

    if (captureDevice == cameraSetting()) {
        const QStringList drivers = m_camera.drivers();
        m_driverList += drivers;
        // No camera driver: the attempt ends at once with a message and no photo is offered.
        if (drivers.isEmpty()) {
            stop(noCameraMessage());
            return true;
        }
        m_step = Step::Camera;
        m_camera.grabFrame();
    } else if (captureDevice == scannerSetting()) {
        m_step = Step::Scanner;
        m_scannerPatience.start();
        m_scanner.scan(scanRequest());
    } else {
        settle();
    }
    return true;
}

void PhotoCapture::onFrameGrabbed(const QImage &frame)
{
    if (m_step != Step::Camera)
        return;
    // The frame is kept as a bitmap too; the JPEG is made from that file.
    if (frame.isNull() || !frame.save(bitmapPath(), "BMP")) {
        stop(scanFailedMessage());
        return;
    }
    // The bitmap is read back from disk, then written as the JPEG at quality 90.
    const QImage bitmap(bitmapPath(), "BMP");
    if (bitmap.isNull() || !bitmap.save(photoPath(), "JPG", jpegQuality())) {
        stop(scanFailedMessage());
        return;
    }
    settle();
}

void PhotoCapture::onGrabFailed()
{
    if (m_step == Step::Camera)
        stop(scanFailedMessage());
}

void PhotoCapture::onScanFinished(const ScanResult &result)
{
    if (m_step != Step::Scanner)
        return;
    // The patience timer stops first so that it cannot end a capture that is already past the
    // scanner step.
    m_scannerPatience.stop();
    switch (result.outcome) {
    case ScanResult::Outcome::NoScanner:
        stop(noScannerMessage());
        return;
    case ScanResult::Outcome::Failed:
        stop(scanFailedMessage());
        return;
    case ScanResult::Outcome::Scanned:
        break;
    }
    if (result.image.isNull() || !result.image.save(photoPath(), "JPG", jpegQuality())) {
        stop(scanFailedMessage());
        return;
    }
    settle();
}

void PhotoCapture::stop(const QString &message)
{
    m_step = Step::Idle;
    m_prompter.inform(message);
    emit takeFinished();
}

void PhotoCapture::settle()
{
    m_step = Step::Settling;
    // The single shot is bound to this object, so no call comes once the object is destroyed.
    QTimer::singleShot(SettleMilliseconds, this, &PhotoCapture::offerPhoto);
}

void PhotoCapture::offerPhoto()
{
    // A missing file shows nothing and an empty one only a message; in every case the path is
    // still emitted through photoTaken.
    const QFileInfo photo(photoPath());
    if (photo.exists()) {
        if (photo.size() == 0) {
            m_prompter.inform(emptyPhotoMessage());
        } else {
            const QImage image(photo.filePath(), "JPG");
            if (!image.isNull())
                emit photoLoaded(image);
        }
    }
    m_step = Step::Idle;
    emit photoTaken(photoPath());
    emit takeFinished();
}

QString PhotoCapture::imagesFolder() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("images"));
}

QString PhotoCapture::photoPath() const
{
    return QDir(imagesFolder()).filePath(QStringLiteral("temp.jpg"));
}

QString PhotoCapture::bitmapPath() const
{
    return QDir(imagesFolder()).filePath(QStringLiteral("temp.BMP"));
}

ScanRequest PhotoCapture::scanRequest()
{
    // Left 0, top 70, right 450, bottom 400: a 4.5 × 3.3 inch picture, 450 × 330
    // pixels at the scan's 100 dpi.
    return {100, QRectF(QPointF(0, 70), QPointF(450, 400))};
}

int PhotoCapture::jpegQuality()
{
    return 90;
}

QString PhotoCapture::noCameraMessage()
{
    return QStringLiteral("没有发现摄像头设备!");
}

QString PhotoCapture::noScannerMessage()
{
    return QStringLiteral("没有发现扫描仪设备!");
}

QString PhotoCapture::scanFailedMessage()
{
    return QStringLiteral("扫描出错了");
}

QString PhotoCapture::emptyPhotoMessage()
{
    return QStringLiteral("扫描图片的大小为0,打开失败!");
}
