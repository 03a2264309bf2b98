#include "records/RtfTableWriter.h"

namespace {

// A4 in twips, with 2 cm margins.
constexpr int PageShort = 11906;
constexpr int PageLong = 16838;
constexpr int Margin = 1134;

} // namespace

RtfTableWriter::RtfTableWriter(QIODevice &out)
    : m_out(out)
{
}

void RtfTableWriter::begin(const QString &title, const QStringList &titles, const QList<bool> &numeric)
{
    m_title = title;
    m_titles = titles;
    m_numeric = numeric;
}

void RtfTableWriter::row(const QStringList &cells, RowKind kind)
{
    if (!m_started) {
        m_sample.append({cells, kind});
        if (m_sample.size() < SampleRows && kind == RowKind::Data)
            return;
        start();
        return;
    }
    writeRow(cells, false, kind == RowKind::Footer);
    if (m_text.size() >= (1 << 15))
        flush();
}

void RtfTableWriter::finish()
{
    if (!m_started)
        start();
    m_text += QStringLiteral("\\pard\\par\r\n}\r\n");
    flush();
}

void RtfTableWriter::start()
{
    m_started = true;
    layOut();
    m_text += QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\r\n"
                             "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n");
    if (m_landscape)
        m_text += QStringLiteral("\\landscape\\paperw%1\\paperh%2").arg(PageLong).arg(PageShort);
    else
        m_text += QStringLiteral("\\paperw%1\\paperh%2").arg(PageShort).arg(PageLong);
    m_text += QStringLiteral("\\margl%1\\margr%1\\margt%1\\margb%1\r\n").arg(Margin);
    m_text += QStringLiteral("\\pard\\qc\\f0\\fs28\\b ") + escaped(m_title) + QStringLiteral("\\b0\\par\r\n");
    writeRow(m_titles, true, true);
    for (const auto &[cells, kind] : std::as_const(m_sample))
        writeRow(cells, false, kind == RowKind::Footer);
    m_sample.clear();
}

void RtfTableWriter::layOut()
{
    // Column widths from the titles and the first rows: the widest line of each
    // column, within bounds, since cells wrap anyway.
    QList<int> widths;
    int total = 0;
    for (qsizetype column = 0; column < m_titles.size(); ++column) {
        int characters = TableWriting::displayWidth(m_titles.at(column));
        for (const auto &sampled : std::as_const(m_sample)) {
            for (const QString &line : sampled.first.at(column).split(QLatin1Char('\n')))
                characters = qMax(characters, TableWriting::displayWidth(line));
        }
        const int width = (qBound(4, characters, 30) + 1) * 110;
        widths.append(width);
        total += width;
    }
    // Turn the page when the table is wider than a portrait page, then fit the
    // columns to the width of the page.
    m_landscape = total > PageShort - 2 * Margin;
    const int textWidth = (m_landscape ? PageLong : PageShort) - 2 * Margin;
    const double scale = total > 0 ? double(textWidth) / total : 1.0;
    // Every row repeats its layout, so each cell rules only its right and bottom
    // edges: the first column adds the left edge and the title row the top.
    const QString rule = QStringLiteral("\\brdrs\\brdrw10");
    int right = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        right += int(widths.at(i) * scale);
        QString cell;
        if (i == 0)
            cell += QStringLiteral("\\clbrdrl") + rule;
        cell += QStringLiteral("\\clbrdrb") + rule + QStringLiteral("\\clbrdrr") + rule;
        cell += QStringLiteral("\\cellx%1").arg(right);
        m_rowLayout += cell;
        m_titleLayout += QStringLiteral("\\clbrdrt") + rule + cell;
    }
}

QString RtfTableWriter::escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            result += QLatin1Char('\\');
            result += QChar(c);
        } else if (c == u'\t') {
            result += QStringLiteral("\\tab ");
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                continue; // the \n that follows makes the break
            result += QStringLiteral("\\line ");
        } else if (c < 0x20) {
            continue;
        } else if (c < 0x80) {
            result += QChar(c);
        } else {
            result += QStringLiteral("\\u");
            result += QString::number(qint16(c));
            result += QLatin1Char('?');
        }
    }
    return result;
}

void RtfTableWriter::writeRow(const QStringList &cells, bool header, bool bold)
{
    m_text += QStringLiteral("\\trowd\\trgaph60\\trleft0");
    if (header)
        m_text += QStringLiteral("\\trhdr");
    m_text += header ? m_titleLayout : m_rowLayout;
    m_text += QStringLiteral("\r\n");
    // Paragraph and character settings carry over from cell to cell; only the
    // alignment changes.
    m_text += bold ? QStringLiteral("\\pard\\intbl\\fs20\\b") : QStringLiteral("\\pard\\intbl\\fs20\\b0");
    for (qsizetype i = 0; i < cells.size(); ++i) {
        m_text += header         ? QStringLiteral("\\qc ")
            : m_numeric.value(i) ? QStringLiteral("\\qr ")
                                 : QStringLiteral("\\ql ");
        m_text += escaped(cells.at(i));
        m_text += QStringLiteral("\\cell");
    }
    m_text += QStringLiteral("\\row\r\n");
}

void RtfTableWriter::flush()
{
    // Every character past ASCII is escaped, so the text is plain ASCII.
    TableWriting::writeBytes(m_out, m_text.toLatin1());
    m_text.clear();
}
