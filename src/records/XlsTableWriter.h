#pragma once

#include "records/TableWriter.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <memory>

class Biff8SharedStrings;

// An Excel 97–2003 workbook (BIFF8 records in a compound file). Text cells are
// UTF-16 in the shared string table, so every character survives; numbers of
// numeric columns are real numbers. A sheet holds 65,536 rows at most: a longer
// table goes on over further sheets, each starting with the titles again, and the
// footer rows follow the last row wherever it ends.
//
// Rows go to temporary files as they come, so memory stays flat whatever the row
// count; the container is put together in finish(), once the sizes are known.
class XlsTableWriter : public TableWriter
{
public:
    explicit XlsTableWriter(QIODevice &out);
    ~XlsTableWriter() override;

    // The two limits of the format: a larger table is not an Excel 97–2003 sheet.
    static constexpr int MaxRowsPerSheet = 65536;
    static constexpr int MaxColumns = 256;

    void begin(const QString &title, const QStringList &titles, const QList<bool> &numeric) override;
    void row(const QStringList &cells, RowKind kind) override;
    void finish() override;

private:
    void startSheet();
    void endSheet();
    void writeRow(const QStringList &cells, quint16 xf, bool numbers);
    void record(quint16 type, const QByteArray &data);
    void flushRecords();
    qint64 position() const { return m_spooled + m_pending.size(); }
    void patch(qint64 at, const QByteArray &bytes);
    QByteArray globals(qint64 sheetsAt) const;
    QByteArray colInfo(int column) const;
    QByteArray dimensions() const;

    QIODevice &m_out;
    QTemporaryFile m_sheets;
    std::unique_ptr<Biff8SharedStrings> m_strings;
    QByteArray m_pending; // records not yet in m_sheets
    qint64 m_spooled = 0;

    QString m_title;
    QStringList m_titles;
    QList<bool> m_numeric;
    QList<qint64> m_sheetStarts; // offsets of each sheet's BOF in m_sheets
    qint64 m_colInfoAt = 0;
    qint64 m_dimensionsAt = 0;
    int m_row = 0; // next row on the current sheet
    QList<int> m_widths; // widest text of each column on the current sheet
};
