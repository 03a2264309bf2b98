/*
 * Implements CaptureDevice with Qt Multimedia. A grab connects the first video input on demand,
 * captures one still, and reports it through frameGrabbed or grabFailed. m_grabbing marks a grab
 * in progress; finish and fail both clear it, stop the timeout and emit, so each grab reports once
 * and later camera signals are dropped. The missing-camera failure and an immediate capture are
 * queued, so neither reports from inside grabFrame. prepare adds a preview widget over the photo
 * frame, shown while a camera is connected.
 */
#include "media/QtCaptureDevice.h"

#include <QCamera>
#include <QCameraDevice>
#include <QEvent>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMetaObject>
#include <QVideoWidget>

QtCaptureDevice::QtCaptureDevice(QObject *parent)
    : CaptureDevice(parent)
{
    // Single-shot: each grab restarts it and finish or fail stop it, so a timeout can only end the
    // grab it was started for.
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("the camera delivered no picture")); });
}

QtCaptureDevice::~QtCaptureDevice()
{
    disconnectCamera();
}

int QtCaptureDevice::grabTimeoutMilliseconds()
{
    return 10000;
}

void QtCaptureDevice::prepare(QWidget *photoFrame)
{
    // Runs once: a second call, or a null frame, does nothing.
    if (m_preview || !photoFrame)
        return;
    m_frame = photoFrame;
    m_preview = new QVideoWidget(photoFrame);
    m_preview->setObjectName(QStringLiteral("cameraPreview"));
    // The preview lets clicks pass through to the frame beneath it.
    m_preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_preview->setGeometry(photoFrame->rect());
    m_preview->hide();
    photoFrame->installEventFilter(this);
    // Covers a camera that was connected before prepare was called.
    if (m_session)
        m_session->setVideoOutput(m_preview.data());
}

bool QtCaptureDevice::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the preview filling the frame when the frame is resized; the event is still passed on.
    if (watched == m_frame && event->type() == QEvent::Resize && m_preview)
        m_preview->setGeometry(m_frame->rect());
    return CaptureDevice::eventFilter(watched, event);
}

QStringList QtCaptureDevice::drivers()
{
    QStringList lines;
    for (const QCameraDevice &camera : QMediaDevices::videoInputs())
        lines.append(camera.description() + u' ' + QString::fromUtf8(camera.id()));
    return lines;
}

void QtCaptureDevice::grabFrame()
{
    // A grab already running is not restarted; its one result is still reported.
    if (m_grabbing)
        return;
    m_grabbing = true;
    // Cleared so that this grab can request its capture.
    m_captureRequested = false;
    // A camera that failed (unplugged, taken by another program) is connected afresh.
    if (m_camera && m_camera->error() != QCamera::NoError)
        disconnectCamera();
    if (!m_camera) {
        if (QMediaDevices::videoInputs().isEmpty()) {
            // Queued so grabFailed reaches the caller after grabFrame has returned; m_grabbing
            // stays set until then, so grabFrame calls in between are ignored.
            QMetaObject::invokeMethod(
                this, [this] { fail(QStringLiteral("no camera")); }, Qt::QueuedConnection);
            return;
        }
        connectCamera();
    }
    m_timeout.start(grabTimeoutMilliseconds());
    // A camera that is already ready captures at once through a queued call; a freshly started one
    // captures when readyForCaptureChanged reports ready.
    if (m_imageCapture->isReadyForCapture())
        QMetaObject::invokeMethod(this, &QtCaptureDevice::capture, Qt::QueuedConnection);
}

void QtCaptureDevice::connectCamera()
{
    m_session = std::make_unique<QMediaCaptureSession>();
    // Always the first video input, the same camera drivers() lists first.
    m_camera = std::make_unique<QCamera>(QMediaDevices::videoInputs().constFirst());
    m_imageCapture = std::make_unique<QImageCapture>();
    m_session->setCamera(m_camera.get());
    m_session->setImageCapture(m_imageCapture.get());
    if (m_preview) {
        m_session->setVideoOutput(m_preview.data());
        m_preview->show();
        // Raised above the frame's other children so the live picture is visible.
        m_preview->raise();
    }
    connect(m_imageCapture.get(), &QImageCapture::readyForCaptureChanged, this, [this](bool ready) {
        if (ready)
            capture();
    });
    connect(m_imageCapture.get(), &QImageCapture::imageCaptured, this,
            [this](int, const QImage &frame) { finish(frame); });
    connect(m_imageCapture.get(), &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString &text) { fail(text); });
    connect(m_camera.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString &text) { fail(text); });
    m_camera->start();
}

void QtCaptureDevice::disconnectCamera()
{
    if (m_camera)
        m_camera->stop();
    if (m_preview) {
        m_preview->hide();
        if (m_session)
            m_session->setVideoOutput(nullptr);
    }
    // The capture and camera objects are released first, and the session last.
    m_imageCapture.reset();
    m_camera.reset();
    m_session.reset();
}

void QtCaptureDevice::capture()
{
    // Ignores a ready signal outside a grab and a second capture within the same grab.
    if (!m_grabbing || m_captureRequested || !m_imageCapture || !m_imageCapture->isReadyForCapture())
        return;
    m_captureRequested = true;
    // A refusal is reported through errorOccurred.
    m_imageCapture->capture();
}

void QtCaptureDevice::finish(const QImage &frame)
{
    // A frame that arrives after the grab has ended, by timeout or failure, is dropped.
    if (!m_grabbing)
        return;
    m_grabbing = false;
    m_timeout.stop();
    emit frameGrabbed(frame);
}

void QtCaptureDevice::fail(const QString &reason)
{
    if (!m_grabbing)
        return;
    m_grabbing = false;
    m_timeout.stop();
    emit grabFailed(reason);
}
