#pragma once

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QRectF>
#include <QString>

// What a scan asks of the scanner.
struct ScanRequest
{
    int resolution = 100; // dots per inch, across and down
    // The part of the bed to scan, in hundredths of an inch from the bed's top
    // left corner (pixels at 100 dpi).
    QRectF frame;
};

struct ScanResult
{
    enum class Outcome
    {
        Scanned,
        NoScanner,
        Failed,
    };
    Outcome outcome = Outcome::Failed;
    QImage image; // when Scanned
    QString detail; // when Failed: the scanner's own words, for the log
};
Q_DECLARE_METATYPE(ScanResult)

// The station's flatbed scanner. Scans always use the first scanner found.
class Scanner : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Looks for the scanners and acquires one image from the first, without a
    // dialog of the device's own. scanFinished() follows, never from inside this
    // call; the window keeps working while the scanner runs.
    virtual void scan(const ScanRequest &request) = 0;

signals:
    void scanFinished(const ScanResult &result);
};
