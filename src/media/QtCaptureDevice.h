#pragma once

#include "entry/CaptureDevice.h"

#include <QPointer>
#include <QTimer>

#include <memory>

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QVideoWidget;
class QWidget;

// The camera through Qt Multimedia. Its live picture lies over the entry page's
// photo frame once a camera is connected; until then the frame shows through.
class QtCaptureDevice final : public CaptureDevice
{
    Q_OBJECT

public:
    explicit QtCaptureDevice(QObject *parent = nullptr);
    ~QtCaptureDevice() override;

    // Places the live picture over `photoFrame`, following its size. Clicks go
    // through to the frame, so a double click still opens the photo.
    void prepare(QWidget *photoFrame);

    QStringList drivers() override;
    void grabFrame() override;

    // How long a grab may take before it counts as failed.
    static int grabTimeoutMilliseconds();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectCamera();
    void disconnectCamera();
    void capture();
    void finish(const QImage &frame);
    void fail(const QString &reason);

    QPointer<QWidget> m_frame;
    QPointer<QVideoWidget> m_preview;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_imageCapture;
    QTimer m_timeout;
    bool m_grabbing = false;
    bool m_captureRequested = false;
};
