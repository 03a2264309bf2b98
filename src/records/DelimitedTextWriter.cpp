/*
 * Builds each line of a tab- or comma-separated file: begin() writes the titles, row() writes one
 * line of cells, and field() makes each cell safe for the chosen style. Finished lines collect in
 * m_text until it holds at least 32768 characters, and then flush() converts them to GB18030 and
 * writes them in one go. Whatever is left below that size is written only by finish(), so finish()
 * must come last.
 */
#include "records/DelimitedTextWriter.h"

#include "data/TextCodec.h"

DelimitedTextWriter::DelimitedTextWriter(QIODevice &out, Style style)
    : m_out(out)
    , m_style(style)
{
}

void DelimitedTextWriter::begin(const QString &, const QStringList &titles, const QList<bool> &)
{
    writeLine(titles);
}

void DelimitedTextWriter::row(const QStringList &cells, RowKind)
{
    writeLine(cells);
}

void DelimitedTextWriter::finish()
{
    flush();
}

void DelimitedTextWriter::writeLine(const QStringList &cells)
{
    const QChar separator = m_style == Style::Csv ? QLatin1Char(',') : QLatin1Char('\t');
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            m_text += separator;
        m_text += field(cells.at(i));
    }
    m_text += QStringLiteral("\r\n");
    // 1 << 15 is 32768 UTF-16 units. The check runs after each complete line, so no line is ever
    // split between chunks, and a chunk can overrun the limit by up to one line.
    if (m_text.size() >= (1 << 15))
        flush();
}

QString DelimitedTextWriter::field(const QString &text) const
{
    if (m_style == Style::Tabs) {
        if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n'))
            && !text.contains(QLatin1Char('\r')))
            return text;
        QString flat = text;
        // CR LF is replaced as a pair first, so a Windows line break becomes one blank and not
        // two. Lone CR, LF and tab are then blanked one at a time, e.g. "a\r\nb\tc" becomes "a b
        // c".
        flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (QChar &c : flat) {
            if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                c = QLatin1Char(' ');
        }
        return flat;
    }
    // A cell is quoted only when it contains a comma, a quote or a line break; the quotes inside
    // it are doubled, e.g. He said "hi" becomes "He said ""hi""".
    bool quote = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void DelimitedTextWriter::flush()
{
    if (m_text.isEmpty())
        return;
    TableWriting::writeBytes(m_out, TextCodec::toGb18030(m_text));
    m_text.clear();
}
