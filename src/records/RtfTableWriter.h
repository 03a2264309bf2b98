#pragma once

#include "records/TableWriter.h"

#include <QList>
#include <QString>

// A word-processor document: the title as a heading, then the table with ruled
// cells, the title row repeated on every page and the footer rows in bold. All
// text outside ASCII is written as \uN? escapes, so no code page can garble it.
class RtfTableWriter : public TableWriter
{
public:
    explicit RtfTableWriter(QIODevice &out);

    void begin(const QString &title, const QStringList &titles, const QList<bool> &numeric) override;
    void row(const QStringList &cells, RowKind kind) override;
    void finish() override;

    // \ { } escaped, tabs and line breaks as control words, other control
    // characters dropped, everything past ASCII as \uN? (N a signed 16-bit value).
    static QString escaped(const QString &text);

private:
    // The first rows are held back until the column widths can be chosen from them.
    static constexpr qsizetype SampleRows = 50;

    void start();
    void layOut();
    void writeRow(const QStringList &cells, bool header, bool bold);
    void flush();

    QIODevice &m_out;
    QString m_title;
    QStringList m_titles;
    QList<bool> m_numeric;
    QList<std::pair<QStringList, RowKind>> m_sample;
    bool m_started = false;
    bool m_landscape = false;
    QString m_titleLayout; // the cells of the title row
    QString m_rowLayout; // the cells of every other row
    QString m_text;
};
