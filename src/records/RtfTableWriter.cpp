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
    m_numeric = numeric;

    // Column widths from the titles; the rows are not known yet, and cells wrap.
    QList<int> widths;
    int total = 0;
    for (const QString &text : titles) {
        const int width = qBound(700, (TableWriting::displayWidth(text) + 2) * 110, 3600);
        widths.append(width);
        total += width;
    }
    // Turn the page when the table is wider than a portrait page, and spread the
    // columns over the width of the page.
    const bool landscape = total > PageShort - 2 * Margin;
    const int textWidth = (landscape ? PageLong : PageShort) - 2 * Margin;
    const double stretch = total > 0 && total < textWidth ? double(textWidth) / total : 1.0;
    int right = 0;
    for (const int width : widths) {
        right += int(width * stretch);
        m_cellDefinitions += QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                            "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx%1")
                                 .arg(right);
    }

    m_text += QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\r\n"
                             "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n");
    if (landscape)
        m_text += QStringLiteral("\\landscape\\paperw%1\\paperh%2").arg(PageLong).arg(PageShort);
    else
        m_text += QStringLiteral("\\paperw%1\\paperh%2").arg(PageShort).arg(PageLong);
    m_text += QStringLiteral("\\margl%1\\margr%1\\margt%1\\margb%1\r\n").arg(Margin);
    m_text += QStringLiteral("\\pard\\qc\\f0\\fs28\\b ") + escaped(title) + QStringLiteral("\\b0\\par\r\n");
    writeRow(titles, true, true);
}

void RtfTableWriter::row(const QStringList &cells, RowKind kind)
{
    writeRow(cells, false, kind == RowKind::Footer);
    if (m_text.size() >= (1 << 15))
        flush();
}

void RtfTableWriter::finish()
{
    m_text += QStringLiteral("\\pard\\par\r\n}\r\n");
    flush();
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
            result += QStringLiteral("\\u%1?").arg(qint16(c));
        }
    }
    return result;
}

void RtfTableWriter::writeRow(const QStringList &cells, bool header, bool bold)
{
    m_text += QStringLiteral("\\trowd\\trgaph60\\trleft0");
    if (header)
        m_text += QStringLiteral("\\trhdr");
    m_text += m_cellDefinitions;
    m_text += QStringLiteral("\r\n");
    for (qsizetype i = 0; i < cells.size(); ++i) {
        m_text += QStringLiteral("\\pard\\intbl");
        m_text += header         ? QStringLiteral("\\qc")
            : m_numeric.value(i) ? QStringLiteral("\\qr")
                                 : QStringLiteral("\\ql");
        m_text += QStringLiteral("\\fs20");
        m_text += bold ? QStringLiteral("\\b ") : QStringLiteral("\\b0 ");
        m_text += escaped(cells.at(i));
        m_text += QStringLiteral("\\cell\r\n");
    }
    m_text += QStringLiteral("\\row\r\n");
}

void RtfTableWriter::flush()
{
    // Every character past ASCII is escaped, so the text is plain ASCII.
    TableWriting::writeBytes(m_out, m_text.toLatin1());
    m_text.clear();
}
