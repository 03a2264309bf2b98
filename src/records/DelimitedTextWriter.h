#pragma once

#include "records/TableWriter.h"

#include <QString>

// Text files for other programs: tab-separated (.txt) or comma-separated with
// RFC 4180 quoting (.csv), in GB18030 with CR LF line ends as Chinese Windows
// programs expect. A tab-separated file has no quoting, so tabs and line breaks
// inside a cell become blanks there.
class DelimitedTextWriter : public TableWriter
{
public:
    enum class Style
    {
        Tabs,
        Csv
    };

    DelimitedTextWriter(QIODevice &out, Style style);

    void begin(const QString &title, const QStringList &titles, const QList<bool> &numeric) override;
    void row(const QStringList &cells, RowKind kind) override;
    void finish() override;

private:
    void writeLine(const QStringList &cells);
    QString field(const QString &text) const;
    void flush();

    QIODevice &m_out;
    Style m_style;
    QString m_text; // converted and written in chunks: one conversion per line would be slow
};
