#pragma once

#include "entry/Scanner.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>

class CaptureDevice;
class Prompter;

// The entry page's "扫描": a photo of the arriving vehicle from the camera or the
// scanner, kept as images/temp.jpg beside the program until the registration
// stores it under the plate.
//
// Cameras and scanners answer in their own time; a photo is taken without
// holding up the window, and "扫描" pressed again before the last one is done is
// ignored.
class PhotoCapture final : public QObject
{
    Q_OBJECT

public:
    // `programFolder` holds the folder "images".
    PhotoCapture(Prompter &prompter, CaptureDevice &camera, Scanner &scanner, const QString &programFolder,
                 QObject *parent = nullptr);

    // The values of the capture device setting.
    static QString scannerSetting(); // "1"
    static QString cameraSetting(); // "2"

    // Reads the list of cameras once, shortly after the main window is shown.
    void prepare();
    // Every camera line found so far, one per camera and lookup.
    const QStringList &driverList() const { return m_driverList; }

    // Takes a photo with the device `captureDevice` names ("2" the camera, "1"
    // the scanner; anything else takes none and offers the photo already there).
    // False, doing nothing, while the previous photo is still being taken.
    bool take(const QString &captureDevice);
    bool isTaking() const { return m_step != Step::Idle; }

    QString photoPath() const; // images/temp.jpg
    QString bitmapPath() const; // images/temp.BMP, the camera's frame

    // How long a scan may take before the operator is told it failed and may try
    // again; a scanner that answers later is not heard any more.
    void setScannerPatience(std::chrono::milliseconds patience);
    static std::chrono::milliseconds defaultScannerPatience(); // 2 minutes

    // The part of the scanner bed a vehicle photo comes from.
    static ScanRequest scanRequest();
    static int jpegQuality();

    static QString noCameraMessage(); // "没有发现摄像头设备!"
    static QString noScannerMessage(); // "没有发现扫描仪设备!"
    static QString scanFailedMessage(); // "扫描出错了"
    static QString emptyPhotoMessage(); // "扫描图片的大小为0,打开失败!"

signals:
    // The photo frame shows `photo`: it has just been read from photoPath().
    void photoLoaded(const QImage &photo);
    // A photo waits to be stored by the registration (photoPending). Sent also when
    // the file is empty or missing: the registration then finds nothing to store.
    void photoTaken(const QString &jpgPath);
    // The take is over, whatever came of it.
    void takeFinished();

private:
    enum class Step
    {
        Idle,
        Camera,
        Scanner,
        Settling,
    };

    void onFrameGrabbed(const QImage &frame);
    void onGrabFailed();
    void onScanFinished(const ScanResult &result);
    void stop(const QString &message);
    void settle();
    void offerPhoto();
    QString imagesFolder() const;

    Prompter &m_prompter;
    CaptureDevice &m_camera;
    Scanner &m_scanner;
    QString m_programFolder;
    QStringList m_driverList;
    Step m_step = Step::Idle;
    QTimer m_scannerPatience;
};
