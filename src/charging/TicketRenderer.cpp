/*
 * Converts each item's millimetre rectangle to dots at the given resolution, then draws a rule or
 * wrapped text. toImage and toPdf only prepare a page of the template's size and hand it to paint.
 * The dpi passed to paint must be the device's own, or the whole layout is scaled.
 */
#include "charging/TicketRenderer.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace {

constexpr qreal MmPerInch = 25.4;

// Millimetres to dots: at 203 dpi the factor is 203 / 25.4 ≈ 7.99, so an 80 mm width is about
// 639.4 dots.
QRectF toDots(const QRectF &mm, qreal dpi)
{
    const qreal f = dpi / MmPerInch;
    return {mm.x() * f, mm.y() * f, mm.width() * f, mm.height() * f};
}

} // namespace

namespace TicketRenderer {

void paint(QPainter &painter, const TicketTemplate &ticket, const TicketPrinter::Variables &variables,
           qreal dpi)
{
    painter.save();
    // The rule thickens with resolution but never goes below one dot: 1.5 dots at 300 dpi, 1 at
    // 96.
    painter.setPen(QPen(Qt::black, std::max<qreal>(1.0, dpi / 200.0)));
    for (const TicketTemplate::Item &item : ticket.items) {
        const QRectF area = toDots(item.mm, dpi);
        if (item.kind == TicketTemplate::Item::Kind::Line) {
            painter.drawLine(QLineF(area.topLeft(), area.topRight()));
            continue;
        }
        QFont font = painter.font();
        // Points are 1/72 inch: sized here from the page's resolution, not the
        // screen's, so a preview and the paper agree.
        font.setPixelSize(std::max(1, int(std::lround(item.pointSize * dpi / 72.0))));
        font.setBold(item.bold);
        painter.setFont(font);
        // The item's horizontal alignment is kept, and text always starts at the top of its area.
        painter.drawText(area, int(item.align | Qt::AlignTop) | Qt::TextWordWrap,
                         TicketTemplate::fill(item.text, variables));
    }
    painter.restore();
}

QImage toImage(const TicketTemplate &ticket, const TicketPrinter::Variables &variables, qreal dpi)
{
    // Rounded up so the image is never smaller than the paper: 80 mm at 203 dpi is 639.37, giving
    // 640 pixels.
    const QSize size(int(std::ceil(ticket.widthMm * dpi / MmPerInch)),
                     int(std::ceil(ticket.heightMm * dpi / MmPerInch)));
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, ticket, variables, dpi);
    painter.end();
    return image;
}

void toPdf(const TicketTemplate &ticket, const TicketPrinter::Variables &variables, const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(ticket.widthMm, ticket.heightMm), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Zero margins put the painter's origin at the paper's corner, and paint gets the writer's own
    // resolution so dots and paper agree.
    writer.setResolution(300);
    QPainter painter;
    if (!painter.begin(&writer))
        throw PrintError(QStringLiteral("无法写入 %1").arg(path));
    paint(painter, ticket, variables, writer.resolution());
    painter.end();
}

} // namespace TicketRenderer
