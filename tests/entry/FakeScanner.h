#pragma once

#include "entry/Scanner.h"

#include <QMetaObject>

// A scanner whose every scan ends with `result`, or, while `silent`, only when
// the test calls answer().
class FakeScanner final : public Scanner
{
public:
    ScanResult result;
    bool silent = false;
    QList<ScanRequest> requests;

    void scan(const ScanRequest &request) override
    {
        requests.append(request);
        if (!silent)
            QMetaObject::invokeMethod(this, &FakeScanner::answer, Qt::QueuedConnection);
    }
    void answer() { emit scanFinished(result); }
};
