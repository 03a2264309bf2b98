/*
 * Writes a table as an .xlsx workbook through libxlsxwriter. begin() creates the workbook in a
 * temporary directory and starts the first sheet; row() appends data and footer rows and rolls
 * over to a new sheet at the row limit; finish() closes the workbook and copies the resulting file
 * into the output device in chunks. startSheet() and endSheet() bracket each sheet: the first
 * writes the bold title row, the second sets column widths from the widest text seen. Library
 * error codes become DbError through check().
 */
#include "records/XlsxTableWriter.h"

#include "data/DbError.h"

#include <QFile>

#include <xlsxwriter.h>

namespace {

// The most characters one cell holds; longer text is cut to it.
constexpr qsizetype MaxCellText = 32767;

} // namespace

XlsxTableWriter::XlsxTableWriter(QIODevice &out)
    : m_out(out)
{
}

XlsxTableWriter::~XlsxTableWriter()
{
    // An export that stopped early: drop the workbook without writing it.
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

void XlsxTableWriter::begin(const QString &title, const QStringList &titles, const QList<bool> &numeric)
{
    if (!m_dir.isValid())
        throw DbError(QStringLiteral("无法创建临时文件"), m_dir.errorString());
    m_path = m_dir.filePath(QStringLiteral("export.xlsx"));
    // In constant-memory mode the library writes out each row once a later row is started, so
    // cells must come in row order, as row() and startSheet() write them.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    m_workbook = workbook_new_opt(QFile::encodeName(m_path).constData(), &options);
    if (!m_workbook)
        throw DbError(QStringLiteral("无法创建 xlsx 工作簿"));
    // The formats belong to the workbook and are made once, before any sheet, for every sheet to
    // share.
    m_bold = workbook_add_format(m_workbook);
    format_set_bold(m_bold);
    // A cell with a line break wraps, or only one of its lines would show.
    m_wrapped = workbook_add_format(m_workbook);
    format_set_text_wrap(m_wrapped);
    m_boldWrapped = workbook_add_format(m_workbook);
    format_set_bold(m_boldWrapped);
    format_set_text_wrap(m_boldWrapped);
    m_title = title;
    m_titles = titles;
    m_numeric = numeric;
    startSheet();
}

void XlsxTableWriter::row(const QStringList &cells, RowKind kind)
{
    // The title row counts in m_row, so each sheet holds the titles plus 1,048,575 table rows.
    if (m_row == MaxRowsPerSheet) {
        endSheet();
        startSheet();
    }
    // Footer rows are bold. Numbers in numeric columns are written as numbers here, footers
    // included.
    writeRow(cells, kind == RowKind::Footer ? m_bold : nullptr, true);
}

void XlsxTableWriter::finish()
{
    endSheet();
    lxw_workbook *workbook = m_workbook;
    // Cleared first so the destructor cannot free the workbook a second time, even when check()
    // throws.
    m_workbook = nullptr; // closing frees it, whatever the outcome
    check(workbook_close(workbook), "保存 xlsx 文件失败");

    QFile written(m_path);
    if (!written.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("读取临时文件失败"), written.errorString());
    // Copies in 64 KiB pieces. An empty read before the end means the read failed; without that
    // check the loop would never end.
    while (!written.atEnd()) {
        const QByteArray chunk = written.read(1 << 16);
        if (chunk.isEmpty())
            throw DbError(QStringLiteral("读取临时文件失败"), written.errorString());
        TableWriting::writeBytes(m_out, chunk);
    }
}

void XlsxTableWriter::startSheet()
{
    ++m_sheets;
    m_sheet
        = workbook_add_worksheet(m_workbook, TableWriting::sheetName(m_title, m_sheets).toUtf8().constData());
    if (!m_sheet)
        throw DbError(QStringLiteral("无法创建 xlsx 工作表"));
    m_row = 0;
    // Widths are per sheet, reset with each new one.
    m_widths = QList<int>(m_titles.size(), 0);
    // Titles are never read as numbers, even in numeric columns.
    writeRow(m_titles, m_bold, false);
}

void XlsxTableWriter::endSheet()
{
    for (int column = 0; column < m_titles.size(); ++column) {
        // The width is the larger of the widest cell and the title, plus 2, held between 6 and 60.
        // For example, a widest cell of 10 and a title of 4 give 12; an empty column with a title
        // of 2 gives 4, raised to 6.
        const int characters
            = qBound(6, qMax(m_widths.at(column), TableWriting::displayWidth(m_titles.at(column))) + 2, 60);
        check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), characters, nullptr),
              "保存 xlsx 文件失败");
    }
}

void XlsxTableWriter::writeRow(const QStringList &cells, lxw_format *format, bool numbers)
{
    for (int column = 0; column < cells.size(); ++column) {
        QString text = cells.at(column);
        // An empty cell is left unwritten, so the sheet shows a blank.
        if (text.isEmpty())
            continue;
        if (text.size() > MaxCellText) {
            text.truncate(MaxCellText);
            // If the cut ends on the first half of a surrogate pair, that half is dropped too. For
            // example, 32,767 units become 32,766.
            if (text.back().isHighSurrogate())
                text.chop(1);
        }
        m_widths[column] = qMax(m_widths.at(column), TableWriting::displayWidth(text));
        const std::optional<double> value
            = numbers && m_numeric.value(column) ? TableWriting::numberIn(text) : std::nullopt;
        if (value) {
            check(worksheet_write_number(m_sheet, lxw_row_t(m_row), lxw_col_t(column), *value, format),
                  "写入 xlsx 单元格失败");
        } else {
            lxw_format *cellFormat = format;
            if (text.contains(QLatin1Char('\n')))
                cellFormat = format == m_bold ? m_boldWrapped : m_wrapped;
            check(worksheet_write_string(m_sheet, lxw_row_t(m_row), lxw_col_t(column),
                                         text.toUtf8().constData(), cellFormat),
                  "写入 xlsx 单元格失败");
        }
    }
    ++m_row;
}

void XlsxTableWriter::check(int error, const char *what) const
{
    // The library's message for the code goes into the error's detail.
    if (error != LXW_NO_ERROR)
        throw DbError(QString::fromUtf8(what), QString::fromUtf8(lxw_strerror(lxw_error(error))));
}
