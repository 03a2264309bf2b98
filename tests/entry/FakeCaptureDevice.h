#pragma once

#include "entry/CaptureDevice.h"

#include <QMetaObject>

// A camera that hands out the frames the test gives it. With no frame left, a
// grab fails.
class FakeCaptureDevice final : public CaptureDevice
{
public:
    QStringList cameras; // what drivers() reports
    QList<QImage> frames; // one taken per grab
    int grabs = 0;

    QStringList drivers() override { return cameras; }
    void grabFrame() override
    {
        ++grabs;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (frames.isEmpty())
                    emit grabFailed(QStringLiteral("no picture"));
                else
                    emit frameGrabbed(frames.takeFirst());
            },
            Qt::QueuedConnection);
    }
};
