#pragma once

#include "entry/Scanner.h"

#include <QThread>

#include <memory>

// The scanner through SANE: the first device SANE finds, acquired on a thread of
// its own (scanners take seconds, and looking for network scanners can too).
// SANE_CONFIG_DIR chooses the configuration as for any SANE program.
class SaneScanner final : public Scanner
{
    Q_OBJECT

public:
    using Scanner::Scanner;
    // Waits a while for a scan still running: SANE should be closed before the
    // program ends.
    ~SaneScanner() override;

    // A second call while a scan runs finishes at once as a failure.
    void scan(const ScanRequest &request) override;

    // The whole acquisition on the calling thread: open, set the request, read,
    // close. What scan() runs on its thread.
    static ScanResult acquire(const ScanRequest &request);

private:
    std::unique_ptr<QThread> m_thread;
};
