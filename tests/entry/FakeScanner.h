#pragma once

#include "entry/Scanner.h"

#include <QMetaObject>

// A scanner whose every scan ends with `result`.
class FakeScanner final : public Scanner
{
public:
    ScanResult result;
    QList<ScanRequest> requests;

    void scan(const ScanRequest &request) override
    {
        requests.append(request);
        QMetaObject::invokeMethod(
            this, [this] { emit scanFinished(result); }, Qt::QueuedConnection);
    }
};
