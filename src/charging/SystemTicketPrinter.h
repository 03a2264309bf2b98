#pragma once

#include "common/DeviceTicketPrinter.h"

class QPrinter;
class QWidget;
struct TicketTemplate;

// The receipt printer of a station: lines to the port, templates to the
// system's default printer (CUPS) or its print preview.
class SystemTicketPrinter final : public DeviceTicketPrinter
{
public:
    // Dialogs open over `dialogParent`; without one, over the active window.
    explicit SystemTicketPrinter(QWidget *dialogParent = nullptr);

    void printTemplate(const QString &templateFile, const Variables &variables, PrintDialog dialog) override;
    void previewTemplate(const QString &templateFile, const Variables &variables) override;

    static QString noPrinterMessage(); // the default printer cannot be opened
    static QString previewTitle(); // the preview window's caption

    // The printer set up for one ticket: the template's paper size, no margins.
    static void setUp(QPrinter &printer, const TicketTemplate &ticket);

private:
    QWidget *dialogParent() const;

    QWidget *m_dialogParent;
};
