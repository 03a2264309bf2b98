#pragma once

#include "common/TicketPrinter.h"

// The receipt printer on this station: the port's device file receives each line
// in GB18030 followed by CR LF, without control codes, so the printer's own font
// and line width lay the ticket out.
//
// Report templates need a report engine the program does not have yet: asking
// for one says so instead of printing.
class DeviceTicketPrinter final : public TicketPrinter
{
public:
    bool printLines(const QString &port, const QStringList &lines) override;
    void previewTemplate(const QString &templateFile, const Variables &variables) override;

    // The file a port name stands for: LPTn is /dev/lp(n-1), COMn /dev/ttyS(n-1)
    // (letters in either case); any other name is a path, relative ones taken
    // from the program's folder. Empty for an empty name.
    static QString devicePath(const QString &port);

    static QString templatesUnavailableMessage();
};
