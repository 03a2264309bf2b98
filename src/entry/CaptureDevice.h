#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

// The station's video camera. Photos always come from the first camera found.
class CaptureDevice : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // One line per camera found on the machine now: its name and its version or
    // identifier text. Empty when there is none.
    virtual QStringList drivers() = 0;

    // Connects to the first camera, if it is not yet, and grabs one frame. The
    // camera stays connected with its preview on. frameGrabbed() or grabFailed()
    // follows, never from inside this call.
    virtual void grabFrame() = 0;

signals:
    void frameGrabbed(const QImage &frame);
    void grabFailed(const QString &reason);
};
