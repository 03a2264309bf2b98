#pragma once

#include "records/TableWriter.h"

#include <QTemporaryDir>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// An Excel 2007 workbook through libxlsxwriter, in its constant-memory mode (each
// row goes to a temporary file as it is written). The library writes to a file of
// its own; finish() copies that file into the output, so the output stays the one
// place a finished export appears. A sheet holds 1,048,576 rows: a longer table
// goes on over further sheets, as the .xls writer does.
class XlsxTableWriter : public TableWriter
{
public:
    explicit XlsxTableWriter(QIODevice &out);
    ~XlsxTableWriter() override;

    static constexpr int MaxRowsPerSheet = 1048576;

    void begin(const QString &title, const QStringList &titles, const QList<bool> &numeric) override;
    void row(const QStringList &cells, RowKind kind) override;
    void finish() override;

private:
    void startSheet();
    void endSheet();
    void writeRow(const QStringList &cells, lxw_format *format, bool numbers);
    void check(int error, const char *what) const;

    QIODevice &m_out;
    QTemporaryDir m_dir;
    QString m_path;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_wrapped = nullptr;
    lxw_format *m_boldWrapped = nullptr;
    QString m_title;
    QStringList m_titles;
    QList<bool> m_numeric;
    int m_sheets = 0;
    int m_row = 0;
    QList<int> m_widths;
};
