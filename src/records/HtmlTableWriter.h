#pragma once

#include "records/TableWriter.h"

#include <QList>
#include <QString>

// A web page holding the table, in UTF-8 with the charset declared so that a
// browser never guesses GBK. The markup is also well-formed XML: an XML tool can
// read the file as well as a browser.
class HtmlTableWriter : public TableWriter
{
public:
    explicit HtmlTableWriter(QIODevice &out);

    void begin(const QString &title, const QStringList &titles, const QList<bool> &numeric) override;
    void row(const QStringList &cells, RowKind kind) override;
    void finish() override;

    // & < > " as entities, line breaks as <br/>, and the control characters XML
    // does not allow dropped.
    static QString escaped(const QString &text);

private:
    void writeCells(const QStringList &cells, QStringView tag);
    void flush();

    QIODevice &m_out;
    QList<bool> m_numeric;
    bool m_inFooter = false;
    QString m_text;
};
