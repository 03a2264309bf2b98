#include "records/XlsTableWriter.h"

#include "data/DbError.h"
#include "records/CompoundFile.h"
#include "records/LittleEndian.h"

#include <QBuffer>
#include <QHash>
#include <QtEndian>

#include <cstring>

namespace {

// Record types.
constexpr quint16 Bof = 0x0809;
constexpr quint16 Eof = 0x000A;
constexpr quint16 Codepage = 0x0042;
constexpr quint16 Window1 = 0x003D;
constexpr quint16 Font = 0x0031;
constexpr quint16 Xf = 0x00E0;
constexpr quint16 Style = 0x0293;
constexpr quint16 BoundSheet = 0x0085;
constexpr quint16 Sst = 0x00FC;
constexpr quint16 Continue = 0x003C;
constexpr quint16 ColInfo = 0x007D;
constexpr quint16 Dimensions = 0x0200;
constexpr quint16 Number = 0x0203;
constexpr quint16 LabelSst = 0x00FD;
constexpr quint16 Window2 = 0x023E;

constexpr int MaxRecordData = 8224;
constexpr int MaxCellText = 32767; // Excel's limit for a cell
constexpr quint16 PlainXf = 16; // the first cell format after the 16 style formats
constexpr quint16 BoldXf = 17;
// A cell with a line break wraps, or only one of its lines would show.
constexpr quint16 Wrapped = 2; // added to PlainXf or BoldXf

void put8(QByteArray &bytes, quint8 value)
{
    bytes.append(char(value));
}

using LittleEndian::put16;
using LittleEndian::put32;

void putDouble(QByteArray &bytes, double value)
{
    quint64 raw;
    std::memcpy(&raw, &value, sizeof raw);
    char out[8];
    qToLittleEndian(raw, out);
    bytes.append(out, 8);
}

bool fitsLatin1(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// Characters of a BIFF8 string: one byte each when every one fits, UTF-16 otherwise.
void putChars(QByteArray &bytes, QStringView text, bool wide)
{
    if (!wide) {
        for (const QChar c : text)
            bytes.append(char(c.unicode()));
        return;
    }
    const qsizetype at = bytes.size();
    bytes.resize(at + text.size() * 2);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data() + at);
}

// A string with an 8-bit length, as sheet and font names are stored.
void putShortString(QByteArray &bytes, const QString &text)
{
    const bool wide = !fitsLatin1(text);
    put8(bytes, quint8(text.size()));
    put8(bytes, wide ? 1 : 0);
    putChars(bytes, text, wide);
}

void appendRecord(QByteArray &to, quint16 type, const QByteArray &data)
{
    put16(to, type);
    put16(to, quint16(data.size()));
    to += data;
}

QByteArray bof(quint16 kind)
{
    QByteArray data;
    put16(data, 0x0600); // BIFF8
    put16(data, kind);
    put16(data, 0x0DBB); // build
    put16(data, 0x07CC); // year
    put32(data, 0); // file history
    put32(data, 0x06); // lowest version that reads every record
    return data;
}

QByteArray font(bool bold)
{
    QByteArray data;
    put16(data, 220); // 11 pt in twentieths of a point
    put16(data, bold ? 0x0001 : 0x0000);
    put16(data, 0x7FFF); // automatic colour
    put16(data, bold ? 700 : 400);
    put16(data, 0); // no super- or subscript
    put8(data, 0); // no underline
    put8(data, 0); // family
    put8(data, 134); // GB2312 character set
    put8(data, 0);
    putShortString(data, QStringLiteral("宋体"));
    return data;
}

QByteArray xf(quint16 fontIndex, bool style, bool wrap = false)
{
    QByteArray data;
    put16(data, fontIndex);
    put16(data, 0); // "General" number format
    put16(data, style ? 0xFFF5 : 0x0001); // style: locked, no parent; cell: locked, parent style 0
    put8(data, wrap ? 0x28 : 0x20); // aligned to the bottom, wrapped or not
    put8(data, 0); // not rotated
    put8(data, 0);
    put8(data, style ? 0xF4 : 0xF8); // which attribute groups this record sets
    put32(data, 0); // no borders
    put32(data, 0);
    put16(data, 0x20C0); // default pattern colours
    return data;
}

} // namespace

// The workbook's shared string table, spooled to a temporary file. Strings seen
// lately are stored once; a string that left the bounded cache may be stored
// again, which readers accept and which keeps memory flat on long exports.
class Biff8SharedStrings
{
public:
    Biff8SharedStrings()
    {
        if (!m_spool.open())
            throw DbError(QStringLiteral("无法创建临时文件"), m_spool.errorString());
        m_record.append(8, '\0'); // the two counts, filled in by finish()
    }

    quint32 indexOf(const QString &text)
    {
        ++m_total;
        const auto found = m_recent.constFind(text);
        if (found != m_recent.constEnd())
            return found.value();
        if (m_recent.size() >= RecentLimit)
            m_recent.clear();
        add(text);
        m_recent.insert(text, m_unique);
        return m_unique++;
    }

    // The complete SST record with its CONTINUE records.
    QIODevice &finish()
    {
        flushRecord();
        QByteArray counts;
        put32(counts, m_total);
        put32(counts, m_unique);
        if (!m_spool.seek(4) || m_spool.write(counts) != counts.size() || !m_spool.flush())
            throw DbError(QStringLiteral("写入临时文件失败"), m_spool.errorString());
        return m_spool;
    }

private:
    static constexpr qsizetype RecentLimit = 1 << 15;

    // A string may be split across records between characters (the next record
    // then starts with its own compression flag), but never inside its header.
    void add(QStringView text)
    {
        const bool wide = !fitsLatin1(text);
        const int charSize = wide ? 2 : 1;
        if (MaxRecordData - m_record.size() < 3 + charSize)
            flushRecord();
        put16(m_record, quint16(text.size()));
        put8(m_record, wide ? 1 : 0);
        qsizetype done = 0;
        while (done < text.size()) {
            qsizetype room = (MaxRecordData - m_record.size()) / charSize;
            if (room == 0) {
                flushRecord();
                put8(m_record, wide ? 1 : 0);
                continue;
            }
            qsizetype take = qMin(room, text.size() - done);
            if (take < text.size() - done && take > 1 && text.at(done + take - 1).isHighSurrogate())
                --take; // keep a surrogate pair together
            putChars(m_record, text.mid(done, take), wide);
            done += take;
        }
    }

    void flushRecord()
    {
        QByteArray bytes;
        appendRecord(bytes, m_firstRecord ? Sst : Continue, m_record);
        if (m_spool.write(bytes) != bytes.size())
            throw DbError(QStringLiteral("写入临时文件失败"), m_spool.errorString());
        m_firstRecord = false;
        m_record.clear();
    }

    QTemporaryFile m_spool;
    QByteArray m_record; // data of the record being filled
    bool m_firstRecord = true;
    quint32 m_total = 0;
    quint32 m_unique = 0;
    QHash<QString, quint32> m_recent;
};

XlsTableWriter::XlsTableWriter(QIODevice &out)
    : m_out(out)
{
}

XlsTableWriter::~XlsTableWriter() = default;

void XlsTableWriter::begin(const QString &title, const QStringList &titles, const QList<bool> &numeric)
{
    if (titles.size() > MaxColumns)
        throw DbError(QStringLiteral("Excel 97-2003 工作表最多 %1 列，此表有 %2 列，请另存为 xlsx 格式")
                          .arg(MaxColumns)
                          .arg(titles.size()));
    if (!m_sheets.open())
        throw DbError(QStringLiteral("无法创建临时文件"), m_sheets.errorString());
    m_strings = std::make_unique<Biff8SharedStrings>();
    m_title = title;
    m_titles = titles;
    m_numeric = numeric;
    startSheet();
}

void XlsTableWriter::row(const QStringList &cells, RowKind kind)
{
    if (m_row == MaxRowsPerSheet) {
        endSheet();
        startSheet();
    }
    if (kind == RowKind::Footer)
        writeRow(cells, BoldXf, true);
    else
        writeRow(cells, PlainXf, true);
}

void XlsTableWriter::finish()
{
    endSheet();
    flushRecords();
    if (!m_sheets.flush())
        throw DbError(QStringLiteral("写入临时文件失败"), m_sheets.errorString());
    QIODevice &strings = m_strings->finish();

    QByteArray end;
    appendRecord(end, Eof, {});
    const qint64 withoutSheetList = globals(0).size();
    QByteArray head = globals(withoutSheetList + strings.size() + end.size());
    QBuffer headBuffer(&head);
    QBuffer endBuffer(&end);
    headBuffer.open(QIODevice::ReadOnly);
    endBuffer.open(QIODevice::ReadOnly);
    CompoundFile::write(m_out, QStringLiteral("Workbook"), {&headBuffer, &strings, &endBuffer, &m_sheets});
}

void XlsTableWriter::startSheet()
{
    m_sheetStarts.append(position());
    m_row = 0;
    m_widths = QList<int>(m_titles.size(), 0);
    record(Bof, bof(0x0010));
    m_colInfoAt = position();
    for (int column = 0; column < m_titles.size(); ++column)
        record(ColInfo, colInfo(column));
    m_dimensionsAt = position();
    record(Dimensions, dimensions());
    writeRow(m_titles, BoldXf, false);
}

void XlsTableWriter::endSheet()
{
    QByteArray window;
    const bool first = m_sheetStarts.size() == 1;
    // Grid lines, headers, zeros, automatic grid colour, outline symbols; the
    // first sheet is also the selected and shown one.
    put16(window, first ? 0x06B6 : 0x00B6);
    put16(window, 0); // first visible row
    put16(window, 0); // first visible column
    put16(window, 0x40); // grid line colour
    put16(window, 0);
    put16(window, 0); // page break preview magnification: default
    put16(window, 0); // normal view magnification: default
    put32(window, 0);
    record(Window2, window);
    record(Eof, {});

    // Now that the sheet's rows and widths are known, fill in the records that
    // announce them.
    QByteArray widths;
    for (int column = 0; column < m_titles.size(); ++column)
        appendRecord(widths, ColInfo, colInfo(column));
    patch(m_colInfoAt, widths);
    QByteArray size;
    appendRecord(size, Dimensions, dimensions());
    patch(m_dimensionsAt, size);
}

void XlsTableWriter::writeRow(const QStringList &cells, quint16 xf, bool numbers)
{
    for (int column = 0; column < cells.size(); ++column) {
        QString text = cells.at(column);
        if (text.isEmpty())
            continue;
        if (text.size() > MaxCellText) {
            text.truncate(MaxCellText);
            if (text.back().isHighSurrogate())
                text.chop(1);
        }
        m_widths[column] = qMax(m_widths.at(column), TableWriting::displayWidth(text));
        QByteArray data;
        put16(data, quint16(m_row));
        put16(data, quint16(column));
        put16(data, text.contains(QLatin1Char('\n')) ? quint16(xf + Wrapped) : xf);
        const std::optional<double> value
            = numbers && m_numeric.value(column) ? TableWriting::numberIn(text) : std::nullopt;
        if (value) {
            putDouble(data, *value);
            record(Number, data);
        } else {
            put32(data, m_strings->indexOf(text));
            record(LabelSst, data);
        }
    }
    ++m_row;
}

void XlsTableWriter::record(quint16 type, const QByteArray &data)
{
    appendRecord(m_pending, type, data);
    if (m_pending.size() >= (1 << 16))
        flushRecords();
}

void XlsTableWriter::flushRecords()
{
    if (m_sheets.write(m_pending) != m_pending.size())
        throw DbError(QStringLiteral("写入临时文件失败"), m_sheets.errorString());
    m_spooled += m_pending.size();
    m_pending.clear();
}

void XlsTableWriter::patch(qint64 at, const QByteArray &bytes)
{
    flushRecords();
    if (!m_sheets.seek(at) || m_sheets.write(bytes) != bytes.size() || !m_sheets.seek(m_spooled))
        throw DbError(QStringLiteral("写入临时文件失败"), m_sheets.errorString());
}

QByteArray XlsTableWriter::globals(qint64 sheetsAt) const
{
    QByteArray bytes;
    appendRecord(bytes, Bof, bof(0x0005));
    QByteArray codepage;
    put16(codepage, 1200); // strings are UTF-16
    appendRecord(bytes, Codepage, codepage);

    QByteArray window;
    put16(window, 0); // position
    put16(window, 0);
    put16(window, 0x3A98); // size
    put16(window, 0x2328);
    put16(window, 0x0038); // scroll bars and sheet tabs shown
    put16(window, 0); // active sheet
    put16(window, 0); // first tab shown
    put16(window, 1); // selected sheets
    put16(window, 600); // tab bar width, per mille
    appendRecord(bytes, Window1, window);

    // Font 4 does not exist in the format: the fifth record is font 5, the bold one.
    for (int i = 0; i < 4; ++i)
        appendRecord(bytes, Font, font(false));
    appendRecord(bytes, Font, font(true));
    for (int i = 0; i < 16; ++i)
        appendRecord(bytes, Xf, xf(0, true));
    appendRecord(bytes, Xf, xf(0, false)); // PlainXf
    appendRecord(bytes, Xf, xf(5, false)); // BoldXf
    appendRecord(bytes, Xf, xf(0, false, true)); // PlainXf + Wrapped
    appendRecord(bytes, Xf, xf(5, false, true)); // BoldXf + Wrapped
    QByteArray normal;
    put16(normal, 0x8000); // built-in style on format 0
    put8(normal, 0); // "Normal"
    put8(normal, 0xFF);
    appendRecord(bytes, Style, normal);

    for (int sheet = 0; sheet < m_sheetStarts.size(); ++sheet) {
        QByteArray entry;
        put32(entry, quint32(sheetsAt + m_sheetStarts.at(sheet)));
        put8(entry, 0); // visible
        put8(entry, 0); // worksheet
        putShortString(entry, TableWriting::sheetName(m_title, sheet + 1));
        appendRecord(bytes, BoundSheet, entry);
    }
    return bytes;
}

QByteArray XlsTableWriter::colInfo(int column) const
{
    // Wide enough for the title and the widest text, within reason.
    const int characters
        = qBound(6, qMax(m_widths.value(column), TableWriting::displayWidth(m_titles.at(column))) + 2, 60);
    QByteArray data;
    put16(data, quint16(column));
    put16(data, quint16(column));
    put16(data, quint16(characters * 256));
    put16(data, PlainXf);
    put16(data, 0);
    put16(data, 0);
    return data;
}

QByteArray XlsTableWriter::dimensions() const
{
    QByteArray data;
    put32(data, 0);
    put32(data, quint32(m_row)); // one past the last row
    put16(data, 0);
    put16(data, quint16(m_titles.size()));
    put16(data, 0);
    return data;
}
