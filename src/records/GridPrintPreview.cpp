/*
 * Shows an A4 print preview of a grid, with 12 mm margins and the trimmed title as the document
 * name. The dialog asks for pages through paintRequested, and each request repaints the whole job
 * with GridPrint::print. A DbError is reported to the operator at most once per preview.
 */
#include "records/GridPrintPreview.h"

#include "common/Prompter.h"
#include "data/DbError.h"
#include "records/GridPrint.h"
#include "ui/GridView.h"

#include <QMetaObject>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace GridPrintPreview {

void show(GridView &grid, const QString &title, QDate date, Prompter &prompter)
{
    Prompter::AskingWindow asking(prompter, grid.window());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    printer.setDocName(title.trimmed());
    QPrintPreviewDialog dialog(&printer, grid.window());
    dialog.setObjectName(QStringLiteral("gridPrintPreview"));
    // Built once before exec and captured by reference in the handler; both live until show
    // returns, which is after the dialog closes.
    const GridPrint::Job job = grid.printJob(title, date);
    bool told = false;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        try {
            GridPrint::print(*target, job);
        } catch (const DbError &error) {
            // Told once, and not from inside the preview's painting.
            if (!told) {
                told = true;
                // Queued on the dialog, so the warning runs from the event loop after painting has
                // returned, and is never made if the dialog is already gone.
                QMetaObject::invokeMethod(
                    &dialog, [&prompter, text = error.displayText()] { prompter.warn(text); },
                    Qt::QueuedConnection);
            }
        }
    });
    dialog.exec();
}

} // namespace GridPrintPreview
