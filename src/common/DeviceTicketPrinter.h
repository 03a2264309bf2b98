#pragma once

#include "common/TicketPrinter.h"

// The port half of the receipt printer on this station: the port's device file
// receives each line in GB18030 followed by CR LF, without control codes, so the
// printer's own font and line width lay the ticket out. Templates go through a
// page printer, which the derived printer brings (the system's printers on a
// station, a PDF file in the tests).
//
// Port names as the settings window takes them:
//   LPT1, LPT2, ...  -> /dev/lp0, /dev/lp1, ...      (parallel port)
//   COM1, COM2, ...  -> /dev/ttyS0, /dev/ttyS1, ...  (serial port)
//   anything else    -> a path as written: /dev/usb/lp0 for a USB receipt
//                       printer, or a file; a relative one is taken from the
//                       program's folder.
class DeviceTicketPrinter : public TicketPrinter
{
public:
    bool printLines(const QString &port, const QStringList &lines) override;

    // The file a port name stands for (above), letters in either case. Empty for
    // an empty name.
    static QString devicePath(const QString &port);
};
