#pragma once

#include "charging/TicketTemplate.h"

#include <QImage>

class QPainter;

// Lays a filled template out on a page: the print preview, the printer, the
// designer's live preview and the tests all paint through here, so what the
// designer shows is what the printer gets.
namespace TicketRenderer {

// Paints the template at `dpi` dots per inch with its top left corner at the
// painter's origin. Fonts are the program's (the printer's resolution sizes them).
void paint(QPainter &painter, const TicketTemplate &ticket, const TicketPrinter::Variables &variables,
           qreal dpi);

// The page as an image on white, `dpi` dots per inch.
QImage toImage(const TicketTemplate &ticket, const TicketPrinter::Variables &variables, qreal dpi);

// The page as a PDF file of the template's paper size. Throws PrintError.
void toPdf(const TicketTemplate &ticket, const TicketPrinter::Variables &variables, const QString &path);

} // namespace TicketRenderer
