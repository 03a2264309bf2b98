/*
 * Writes a table as an HTML page. begin emits the head, the style rules and the title row into a
 * text buffer; row appends body or footer rows; finish closes the open section and the document.
 * Text gathers in m_text and is written as UTF-8 whenever it reaches 32768 characters, and once
 * more at the end, so begin must come first and finish last.
 */
#include "records/HtmlTableWriter.h"

HtmlTableWriter::HtmlTableWriter(QIODevice &out)
    : m_out(out)
{
}

void HtmlTableWriter::begin(const QString &title, const QStringList &titles, const QList<bool> &numeric)
{
    // Kept so that writeCells can give the data cells of numeric columns the right-aligned class
    // n; title cells are never aligned.
    m_numeric = numeric;
    m_text += QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\"/>\r\n<title>");
    m_text += escaped(title);
    m_text += QStringLiteral("</title>\r\n<style>\r\n"
                             "table { border-collapse: collapse; }\r\n"
                             "th, td { border: 1px solid #808080; padding: 2px 6px; }\r\n"
                             "td.n { text-align: right; }\r\n"
                             "tfoot td { font-weight: bold; }\r\n"
                             "</style>\r\n</head>\r\n<body>\r\n<table>\r\n<thead>\r\n");
    writeCells(titles, u"th");
    m_text += QStringLiteral("</thead>\r\n<tbody>\r\n");
}

void HtmlTableWriter::row(const QStringList &cells, RowKind kind)
{
    // The first footer row closes tbody and opens tfoot; later footer rows stay inside it.
    if (kind == RowKind::Footer && !m_inFooter) {
        m_text += QStringLiteral("</tbody>\r\n<tfoot>\r\n");
        m_inFooter = true;
    }
    writeCells(cells, u"td");
    // 1 << 15 is 32768 UTF-16 units, which bounds the memory held for a long export.
    if (m_text.size() >= (1 << 15))
        flush();
}

void HtmlTableWriter::finish()
{
    // Closes whichever section is open: tfoot if any footer row came, otherwise tbody.
    m_text += m_inFooter ? QStringLiteral("</tfoot>\r\n") : QStringLiteral("</tbody>\r\n");
    m_text += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    flush();
}

QString HtmlTableWriter::escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&':
            result += QStringLiteral("&amp;");
            break;
        case '<':
            result += QStringLiteral("&lt;");
            break;
        case '>':
            result += QStringLiteral("&gt;");
            break;
        case '"':
            result += QStringLiteral("&quot;");
            break;
        case '\r':
            // A CR LF pair makes a single break: the CR is skipped and the LF writes it, while a
            // lone CR writes its own, so "a\r\nb" and "a\rb" both give "a<br/>b".
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                break; // the \n that follows makes the break
            result += QStringLiteral("<br/>");
            break;
        case '\n':
            result += QStringLiteral("<br/>");
            break;
        case '\t':
            result += c;
            break;
        default:
            // Every other character below 0x20 is dropped; tab was kept above.
            if (c.unicode() >= 0x20)
                result += c;
        }
    }
    return result;
}

void HtmlTableWriter::writeCells(const QStringList &cells, QStringView tag)
{
    m_text += QStringLiteral("<tr>");
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // m_numeric.value(i) gives false past its end, so cells beyond the flags are left-aligned.
        const bool right = tag == u"td" && m_numeric.value(i);
        m_text += QLatin1Char('<');
        m_text += tag;
        m_text += right ? QStringLiteral(" class=\"n\">") : QStringLiteral(">");
        m_text += escaped(cells.at(i));
        m_text += QStringLiteral("</");
        m_text += tag;
        m_text += QLatin1Char('>');
    }
    m_text += QStringLiteral("</tr>\r\n");
}

void HtmlTableWriter::flush()
{
    TableWriting::writeBytes(m_out, m_text.toUtf8());
    m_text.clear();
}
