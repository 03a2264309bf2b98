/*
 * Prints a GridExportSource as a paged table. metricsFor() derives the fonts, the padding and the
 * column widths, scaled from the screen to the page. rowHeight() measures a row by laying out its
 * wrapped cells, and Pagination places rows on pages below a heading row repeated on each page.
 * print() reads two sources made by job.rows(): the first only to count the pages for the footer,
 * the second to measure again and paint. Each page gets the centred title, the heading row and the
 * footer text with its number.
 */
#include "records/GridPrint.h"

#include "data/DbError.h"
#include "records/GridExportSource.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <numeric>

namespace {

// Families with Chinese glyphs, best first: 黑体 under either name, then the common
// CJK sans faces of Linux machines.
const QStringList SansFamilies = {QStringLiteral("黑体"),
                                  QStringLiteral("SimHei"),
                                  QStringLiteral("WenQuanYi Micro Hei"),
                                  QStringLiteral("Noto Sans CJK SC"),
                                  QStringLiteral("Source Han Sans SC"),
                                  QStringLiteral("WenQuanYi Zen Hei"),
                                  QStringLiteral("Droid Sans Fallback")};

// Lines break between words where they can ("2024-06-03 08:05:00" before the
// time), anywhere else where a word is wider than its column, and after every
// Chinese character as the language allows.
QTextOption cellOption(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Line breaks in a cell are kept; the layout needs them as line separators.
QString laidOut(QString text)
{
    // CR LF is replaced as a pair first, so it gives one break and not two; e.g. "a\r\nb" becomes
    // "a", a line separator, and "b".
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

double textHeight(const QString &text, const QFont &font, QPaintDevice &device, double width)
{
    // Only the height is used, so the alignment does not matter. Each line is set to the given
    // width and the line heights are summed.
    QTextLayout layout(laidOut(text), font, &device);
    layout.setTextOption(cellOption(Qt::AlignLeft));
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// All sizes are in the units of the device being printed on.
struct Metrics
{
    QFont body;
    QFont bold;
    QFont title;
    QFont footer;
    double padding = 0;
    double titleHeight = 0;
    double footerHeight = 0;
    double pageWidth = 0;
    double pageHeight = 0;
    QList<double> columnWidths;
};

Metrics metricsFor(QPaintDevice &device, const QList<int> &screenWidths, qsizetype columns)
{
    Metrics m;
    m.body = GridPrint::bodyFont();
    m.bold = m.body;
    m.bold.setBold(true);
    m.title = GridPrint::titleFont();
    m.footer = m.body;
    m.pageWidth = device.width();
    m.pageHeight = device.height();
    const QFontMetricsF body(m.body, &device);
    // The padding is a quarter of a body line, applied on each side of the text in a cell.
    m.padding = body.height() / 4;
    // The title band and the page footer band are each two lines of their font tall.
    m.titleHeight = QFontMetricsF(m.title, &device).height() * 2;
    m.footerHeight = QFontMetricsF(m.footer, &device).height() * 2;

    // The screen's proportions, stretched or shrunk to the page's width.
    QList<int> widths = screenWidths.mid(0, columns);
    while (widths.size() < columns)
        widths.append(100);
    for (int &width : widths)
        width = qMax(width, 1);
    const double total = std::accumulate(widths.cbegin(), widths.cend(), 0.0);
    for (int width : std::as_const(widths))
        m.columnWidths.append(m.pageWidth * width / total);
    return m;
}

double rowHeight(const Metrics &m, QPaintDevice &device, const QStringList &cells, const QFont &font)
{
    // A row is at least one line of its font tall, even when all its cells are empty. The wrap
    // width never falls below 1, even when the padding is wider than the column.
    double height = QFontMetricsF(font, &device).height();
    for (qsizetype i = 0; i < cells.size() && i < m.columnWidths.size(); ++i) {
        if (!cells.at(i).isEmpty())
            height = qMax(
                height,
                textHeight(cells.at(i), font, device, qMax(1.0, m.columnWidths.at(i) - 2 * m.padding)));
    }
    return height + 2 * m.padding;
}

void paintRow(QPainter &painter, const Metrics &m, double top, double height, const QStringList &cells,
              const QList<bool> &numeric, bool heading)
{
    // A row taller than the page is cut above the page footer.
    const double shown = qMin(top + height, m.pageHeight - m.footerHeight) - top;
    if (heading)
        painter.fillRect(QRectF(0, top, m.pageWidth, shown), QColor(0xe8, 0xe8, 0xe8));
    double left = 0;
    for (qsizetype i = 0; i < m.columnWidths.size(); ++i) {
        const QRectF cell(left, top, m.columnWidths.at(i), shown);
        Qt::Alignment align = Qt::AlignVCenter;
        if (heading)
            align |= Qt::AlignHCenter;
        else
            align |= numeric.value(i) ? Qt::AlignRight : Qt::AlignLeft;
        // The text stays inside its cell; the rules are drawn unclipped, so that a
        // preview scaled down to the screen still shows the last one.
        painter.save();
        painter.setClipRect(cell);
        // The text is laid out over the full row height and only clipped to the shown part, so a
        // cut row shows its upper lines.
        painter.drawText(QRectF(cell.left(), top, cell.width(), height)
                             .adjusted(m.padding, m.padding, -m.padding, -m.padding),
                         laidOut(cells.value(i)), cellOption(align));
        painter.restore();
        painter.drawRect(cell);
        left += m.columnWidths.at(i);
    }
}

} // namespace

namespace GridPrint {

QString pageFooter(int page, int pages, QDate date)
{
    // Every occurrence of each placeholder is replaced, and the date is written as yyyy-MM-dd.
    QString text = PageFooter.toString();
    text.replace(QStringLiteral("&[page]"), QString::number(page));
    text.replace(QStringLiteral("&[pages]"), QString::number(pages));
    text.replace(QStringLiteral("&[date]"), date.toString(QStringLiteral("yyyy-MM-dd")));
    return text;
}

QString titleFamily()
{
    // The preferred families are matched without regard to case. Failing those, the first
    // Simplified Chinese family whose name has no "Serif", "Ming" or "Song" is used, and otherwise
    // the system's general font.
    const QStringList installed = QFontDatabase::families();
    for (const QString &family : SansFamilies) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    for (const QString &family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        if (!family.contains(u"Serif", Qt::CaseInsensitive) && !family.contains(u"Ming", Qt::CaseInsensitive)
            && !family.contains(u"Song", Qt::CaseInsensitive))
            return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont titleFont()
{
    QFont font(titleFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(14);
    font.setBold(true);
    return font;
}

QFont bodyFont()
{
    QFont font(titleFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9);
    return font;
}

// The body height is what remains under the heading row, kept at 1 or more so the limit stays
// positive even when the heading is taller than the page area.
Pagination::Pagination(double headerHeight, double bodyHeight)
    : m_headerHeight(headerHeight)
    , m_bodyHeight(qMax(bodyHeight - headerHeight, 1.0))
{
}

// The very first row is placed without a check. After that, a row that would take m_used past
// m_bodyHeight starts the next page at offset 0. Trace: body 100, rows 60 and 60 → the first goes
// on page 0 at 0–60; for the second, 60 + 60 > 100, so it goes on page 1 at offset 0. m_lastTop
// counts the heading too.
int Pagination::place(double height)
{
    if (!m_empty && m_used + height > m_bodyHeight) {
        ++m_page;
        m_used = 0;
    }
    m_lastTop = m_headerHeight + m_used;
    m_used += height;
    m_empty = false;
    return m_page;
}

int print(QPagedPaintDevice &device, const Job &job)
{
    // job.rows() is called again for painting, so both sources must give the same rows for the
    // counted pages to match the printed ones.
    std::unique_ptr<GridExportSource> source = job.rows();
    const QStringList titles = source->titles();
    QList<bool> numeric;
    for (int i = 0; i < titles.size(); ++i)
        numeric.append(source->isNumeric(i));
    const Metrics m = metricsFor(device, job.widths, titles.size());
    const double headerHeight = rowHeight(m, device, titles, m.bold);
    const double bodyHeight = m.pageHeight - m.titleHeight - m.footerHeight;

    // First pass: how many pages there are, for "共 M 页" on the first one.
    Pagination counting(headerHeight, bodyHeight);
    QStringList cells;
    while (source->nextRow(cells))
        counting.place(rowHeight(m, device, cells, m.body));
    // The footer rows are read once and reused for painting.
    const QList<QStringList> footers = source->footerRows();
    for (const QStringList &footer : footers)
        counting.place(rowHeight(m, device, footer, m.bold));
    const int pages = counting.pages();

    QPainter painter(&device);
    if (!painter.isActive())
        throw DbError(QStringLiteral("无法打印"));
    // A pen width of 0 draws cosmetic lines one device pixel wide at any resolution.
    painter.setPen(QPen(Qt::black, 0));
    // Page numbers start at 0 here and are shown from 1. A new device page is begun for every page
    // except the first.
    auto startPage = [&](int page) {
        if (page > 0)
            device.newPage();
        painter.setFont(m.title);
        painter.drawText(QRectF(0, 0, m.pageWidth, m.titleHeight), Qt::AlignCenter, job.title);
        painter.setFont(m.footer);
        painter.drawText(QRectF(0, m.pageHeight - m.footerHeight, m.pageWidth, m.footerHeight),
                         Qt::AlignCenter, pageFooter(page + 1, pages, job.date));
        painter.setFont(m.bold);
        paintRow(painter, m, m.titleHeight, headerHeight, titles, numeric, true);
    };

    Pagination placing(headerHeight, bodyHeight);
    int page = 0;
    startPage(page);
    auto paint = [&](const QStringList &row, const QFont &font) {
        const double height = rowHeight(m, device, row, font);
        const int on = placing.place(height);
        // Each page reached is started in turn, so the calls to newPage() keep pace with the page
        // numbers.
        while (page < on)
            startPage(++page);
        painter.setFont(font);
        // placing.top() is measured from below the title band, so titleHeight is added to it.
        paintRow(painter, m, m.titleHeight + placing.top(), height, row, numeric, false);
    };
    source = job.rows();
    while (source->nextRow(cells))
        paint(cells, m.body);
    for (const QStringList &footer : footers)
        paint(footer, m.bold);
    return pages;
}

} // namespace GridPrint
