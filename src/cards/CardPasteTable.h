#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class Db;
class QMimeData;

// The rows of 月卡表 as the paste window edits them: the eight columns below, each
// row remembering the card number it is stored under so that an overwrite updates
// that row. Pasting writes the clipboard's cells from the current cell rightward
// and downward, overwriting rows and then appending new ones, and stores each row
// at once; a row the database refuses stops the paste there and the rows stored
// before it stay.
class CardPasteTable
{
public:
    enum Column
    {
        CardNo,
        Plate,
        Owner,
        Category,
        Phone,
        Fee,
        Balance,
        Expiry,
        ColumnCount
    };

    struct Row
    {
        QStringList cells; // ColumnCount texts; an empty text is stored as NULL
        bool stored = false; // a row of 月卡表, found by storedCard
        QString storedCard; // 卡号 as stored; empty for NULL
    };

    struct PasteResult
    {
        int stored = 0; // rows stored, in order from the first line
        int lines = 0; // lines on the clipboard
        QString error; // the database's text for the row that stopped the paste
        bool complete() const { return error.isEmpty(); }
    };

    static inline constexpr QStringView ClearQuestion = u"确定要清空所有数据吗，建议先备份数据库。";
    static inline constexpr QStringView ClearDone = u"清空操作完毕";
    static inline constexpr QStringView StatusText
        = u"提示：请在第一个单元格按右键再选择粘贴，确保列顺序一致。";
    // Our own grid's copy: rows of cells, kept exact (tabs and line breaks inside a cell too).
    static inline constexpr QStringView MimeType = u"application/x-carpark-cells";

    static QStringList columnNames();
    // What a stopped paste tells: the database's text, then how far it got.
    static QString stoppedMessage(const PasteResult &result);

    explicit CardPasteTable(Db &db);

    // Reads every card again.
    void load();
    const QList<Row> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }

    PasteResult paste(int currentRow, int currentColumn, const QList<QStringList> &lines);

    // "新增一行": an empty row at the end, stored once it is saved.
    void appendRow();
    // A typed value; the row is stored at once. Throws DbError, after which the
    // cell shows what is stored again.
    void setCell(int row, int column, const QString &text);
    // "保存": stores the row (a new one is inserted). Throws DbError.
    void storeRow(int row);
    // "删除": removes the row from 月卡表 (and the grid). Throws DbError.
    void deleteRow(int row);
    // "清空": empties 月卡表 in one transaction. Throws DbError.
    void clearAll();

    // The cells on the clipboard: our own format when it is there, else plain
    // text with one row per line and tab-separated cells (as spreadsheets put it,
    // with CR LF or LF; the line break after the last row ends it).
    static QList<QStringList> cellsFrom(const QMimeData &mime);
    // Selected cells for the clipboard, in both forms.
    static void putCells(QMimeData &mime, const QList<QStringList> &cells);
    static QList<QStringList> linesOfText(const QString &text);

private:
    void store(Row &row);

    Db &m_db;
    QList<Row> m_rows;
};
