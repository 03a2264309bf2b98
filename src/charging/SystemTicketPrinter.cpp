/*
 * Prints ticket templates on the system printer through Qt: the template file is loaded, a
 * QPrinter is sized to its paper, and TicketRenderer paints the filled-in template either straight
 * onto the printer or inside a print-preview dialog. setUp runs before any painting so the page
 * matches the template. A template that cannot be loaded ends the call without printing or
 * throwing; a printer that cannot be opened throws PrintError.
 */
#include "charging/SystemTicketPrinter.h"

#include "charging/TicketRenderer.h"
#include "charging/TicketTemplate.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

void paintOn(QPrinter &printer, const TicketTemplate &ticket, const TicketPrinter::Variables &variables)
{
    QPainter painter;
    // QPainter::begin fails when the printer cannot be opened; nothing is painted and the
    // operator's message goes up as a PrintError.
    if (!painter.begin(&printer))
        throw PrintError(SystemTicketPrinter::noPrinterMessage());
    // The printer's resolution lets the renderer turn the template's millimetres into device
    // pixels.
    TicketRenderer::paint(painter, ticket, variables, printer.resolution());
    painter.end();
}

} // namespace

SystemTicketPrinter::SystemTicketPrinter(QWidget *dialogParent)
    : m_dialogParent(dialogParent)
{
}

QWidget *SystemTicketPrinter::dialogParent() const
{
    // activeWindow() may also be null, and the dialog then opens without a parent.
    return m_dialogParent ? m_dialogParent : QApplication::activeWindow();
}

QString SystemTicketPrinter::noPrinterMessage()
{
    return QStringLiteral("无法打开默认打印机，小票没有打印。请检查打印机设置。");
}

QString SystemTicketPrinter::previewTitle()
{
    return QStringLiteral("打印预览");
}

void SystemTicketPrinter::setUp(QPrinter &printer, const TicketTemplate &ticket)
{
    printer.setFullPage(true);
    // A full page with zero margins puts the template's origin at the paper's corner.
    printer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(ticket.widthMm, ticket.heightMm), QPageSize::Millimeter),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

void SystemTicketPrinter::printTemplate(const QString &templateFile, const Variables &variables,
                                        PrintDialog dialog)
{
    const std::optional<TicketTemplate> ticket = TicketTemplate::load(TicketTemplate::pathOf(templateFile));
    // No template, no ticket: the call returns without an error.
    if (!ticket)
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, *ticket);
    // Only PrintDialog::AsTemplate follows the template's own choice; cancelling the dialog prints
    // nothing.
    if (dialog == PrintDialog::AsTemplate && ticket->printDialog) {
        QPrintDialog ask(&printer, dialogParent());
        if (ask.exec() != QDialog::Accepted)
            return;
    }
    paintOn(printer, *ticket, variables);
}

void SystemTicketPrinter::previewTemplate(const QString &templateFile, const Variables &variables)
{
    const std::optional<TicketTemplate> ticket = TicketTemplate::load(TicketTemplate::pathOf(templateFile));
    if (!ticket)
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, *ticket);
    QPrintPreviewDialog preview(&printer, dialogParent());
    preview.setObjectName(QStringLiteral("ticketPreview"));
    preview.setWindowTitle(previewTitle());
    // The lambda holds references to ticket and variables; they stay valid because exec() below is
    // modal and returns only once the preview closes, and the preview may call it again each time
    // it redraws its pages.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *target) {
        QPainter painter(target);
        TicketRenderer::paint(painter, *ticket, variables, target->resolution());
    });
    preview.exec();
}
