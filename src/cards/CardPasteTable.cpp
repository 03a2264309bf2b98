/*
 * Keeps the eight columns of 月卡表 in memory for the paste grid and writes each edited row back at
 * once. load fills m_rows from the table. paste, setCell and storeRow each change a copy of a row,
 * hand it to store inside a transaction, and put it back into m_rows only after the write returns,
 * so a DbError leaves the grid showing what is stored. store updates a row by the card number it
 * was last stored under (or by 卡号 is null) and inserts rows not stored yet. The clipboard helpers
 * read and write either the JSON cell format or tab-separated text.
 */
#include "cards/CardPasteTable.h"

#include "data/BoundValues.h"
#include "data/DateTimeText.h"
#include "data/Db.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>

namespace {

// An empty cell is bound as a null QVariant, so the column holds NULL; this matches
// Row::storedCard, where empty means NULL.
QVariant storedValue(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

QStringList CardPasteTable::columnNames()
{
    return {QStringLiteral("卡号"),     QStringLiteral("车牌号"),  QStringLiteral("车主名"),
            QStringLiteral("车辆类型"), QStringLiteral("电话"),    QStringLiteral("月费"),
            QStringLiteral("余额"),     QStringLiteral("到期时间")};
}

QString CardPasteTable::stoppedMessage(const PasteResult &result)
{
    return QStringLiteral("%1\n粘贴在第%2行停止：此前的%3行已保存，此行及以后的%4行没有保存。")
        .arg(result.error)
        .arg(result.stored + 1)
        .arg(result.stored)
        .arg(result.lines - result.stored);
}

CardPasteTable::CardPasteTable(Db &db)
    : m_db(db)
{
}

void CardPasteTable::load()
{
    QList<Row> rows;
    // The columns are selected in columnNames order, so read.text(column) lines up with the Column
    // enum.
    DbRows read = m_db.exec(QStringLiteral("select %1 from 月卡表").arg(columnNames().join(u',')));
    while (read.next()) {
        Row row;
        for (int column = 0; column < ColumnCount; ++column)
            row.cells.append(read.text(column));
        row.stored = true;
        // The old number is kept apart from the cell, so a later edit of 卡号 still finds this row.
        row.storedCard = row.cells.at(CardNo);
        rows.append(row);
    }
    // m_rows is replaced only after the whole result has been read.
    m_rows = rows;
}

void CardPasteTable::store(Row &row)
{
    const QStringList names = columnNames();
    SqlParams params;
    for (int column = 0; column < ColumnCount; ++column)
        params.append({QStringLiteral(":c%1").arg(column), storedValue(row.cells.at(column))});
    if (row.stored) {
        QStringList assignments;
        for (int column = 0; column < ColumnCount; ++column)
            assignments.append(QStringLiteral("%1 = :c%2").arg(names.at(column)).arg(column));
        // A row stored without a card number is matched with "is null", since "= NULL" matches no
        // row in SQL.
        QString where = QStringLiteral("卡号 is null");
        if (!row.storedCard.isEmpty()) {
            where = QStringLiteral("卡号 = :key");
            params.append({QStringLiteral(":key"), row.storedCard});
        }
        // The key is the previous 卡号, so editing the number renames the stored row instead of
        // adding one.
        m_db.execute(QStringLiteral("update 月卡表 set %1 where %2").arg(assignments.join(u','), where),
                     params);
    } else {
        QStringList placeholders;
        for (int column = 0; column < ColumnCount; ++column)
            placeholders.append(QStringLiteral(":c%1").arg(column));
        m_db.execute(QStringLiteral("insert into 月卡表(%1) values(%2)")
                         .arg(names.join(u','), placeholders.join(u',')),
                     params);
    }
    // The grid shows what the database holds: "080" as 80, "2024-6-3" as its midnight.
    const TableDef &table = Schema::table(u"月卡表");
    // Empty cells are skipped and stay empty, matching the NULL that was written.
    for (int column = 0; column < ColumnCount; ++column) {
        if (!row.cells.at(column).isEmpty())
            row.cells[column] = DateTimeText::fromVariant(
                BoundValues::toStored(row.cells.at(column), *table.column(names.at(column))));
    }
    // store changes the row it is given, so callers pass a copy and keep it only once the write
    // has returned.
    row.stored = true;
    row.storedCard = row.cells.at(CardNo);
}

CardPasteTable::PasteResult CardPasteTable::paste(int currentRow, int currentColumn,
                                                  const QList<QStringList> &lines)
{
    PasteResult result;
    result.lines = int(lines.size());
    // A currentRow equal to rowCount means appending. The column is kept within 0 to 7.
    currentRow = qBound(0, currentRow, rowCount());
    currentColumn = qBound(0, currentColumn, ColumnCount - 1);
    // One transaction for the whole paste keeps thousands of rows quick; each row
    // is a savepoint of it, so a refused row is undone alone and those before it
    // are committed.
    Transaction paste = m_db.transaction();
    for (const QStringList &line : lines) {
        // stored counts the lines already placed, so line n lands on currentRow + n. Example:
        // currentRow 5, after two lines, targets row 7.
        const int target = currentRow + result.stored;
        Row row
            = target < rowCount() ? m_rows.at(target) : Row {QStringList(ColumnCount, QString()), false, {}};
        // Cells beyond the last column are dropped. Example: currentColumn 6 with a four-cell line
        // writes only columns 6 and 7.
        for (int i = 0; i < line.size() && currentColumn + i < ColumnCount; ++i)
            row.cells[currentColumn + i] = line.at(i);
        try {
            Transaction one = m_db.transaction();
            store(row);
            one.commit();
        } catch (const DbError &error) {
            result.error = error.displayText();
            // The grid keeps the refused row's old text, and stored stays at the count of good
            // lines.
            break;
        }
        if (target < rowCount())
            m_rows[target] = row;
        else
            m_rows.append(row);
        ++result.stored;
    }
    // This commits even after a break, so the lines before the refused one are kept.
    paste.commit();
    return result;
}

void CardPasteTable::appendRow()
{
    // No database write happens here; the row is inserted by its first store.
    m_rows.append(Row {QStringList(ColumnCount, QString()), false, {}});
}

void CardPasteTable::setCell(int row, int column, const QString &text)
{
    // The change is made on a copy. If store throws, m_rows[row] still holds the stored text.
    Row changed = m_rows.at(row);
    changed.cells[column] = text;
    Transaction transaction = m_db.transaction();
    store(changed);
    transaction.commit();
    m_rows[row] = changed;
}

void CardPasteTable::storeRow(int row)
{
    // This sets 卡号 to its own value only to go through setCell's store; an unstored row is
    // inserted.
    setCell(row, CardNo, m_rows.at(row).cells.at(CardNo));
}

void CardPasteTable::deleteRow(int row)
{
    const Row &victim = m_rows.at(row);
    // A row that was never stored is only removed from the grid.
    if (victim.stored) {
        Transaction transaction = m_db.transaction();
        if (victim.storedCard.isEmpty())
            m_db.execute(QStringLiteral("delete from 月卡表 where 卡号 is null"));
        else
            m_db.execute(QStringLiteral("delete from 月卡表 where 卡号 = :key"),
                         {{QStringLiteral(":key"), victim.storedCard}});
        transaction.commit();
    }
    // This is reached only after the delete committed; a throw leaves the row in the grid.
    m_rows.removeAt(row);
}

void CardPasteTable::clearAll()
{
    Transaction transaction = m_db.transaction();
    // Every row of 月卡表 is deleted, including rows added since the last load.
    m_db.execute(QStringLiteral("delete from 月卡表"));
    transaction.commit();
    m_rows.clear();
}

QList<QStringList> CardPasteTable::linesOfText(const QString &text)
{
    QString all = text;
    // CR LF and a lone CR both become LF, and one final break is dropped. Example: "a\tb\r\nc\r\n"
    // gives [[a,b],[c]].
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace(u'\r', u'\n');
    if (all.endsWith(u'\n'))
        all.chop(1);
    QList<QStringList> lines;
    // Empty text yields no lines; otherwise the split would give one line holding one empty cell.
    if (all.isEmpty())
        return lines;
    for (const QString &line : all.split(u'\n'))
        lines.append(line.split(u'\t'));
    return lines;
}

QList<QStringList> CardPasteTable::cellsFrom(const QMimeData &mime)
{
    const QString ours = MimeType.toString();
    // The own format is preferred because tabs and line breaks inside a cell survive it.
    if (mime.hasFormat(ours)) {
        QList<QStringList> lines;
        // A payload that is not a JSON array gives no lines; a cell that is not a string becomes
        // empty text.
        const QJsonArray rows = QJsonDocument::fromJson(mime.data(ours)).array();
        for (const QJsonValue &row : rows) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells.append(cell.toString());
            lines.append(cells);
        }
        return lines;
    }
    return linesOfText(mime.text());
}

void CardPasteTable::putCells(QMimeData &mime, const QList<QStringList> &cells)
{
    QJsonArray rows;
    QStringList text;
    for (const QStringList &line : cells) {
        rows.append(QJsonArray::fromStringList(line));
        text.append(line.join(u'\t'));
    }
    mime.setData(MimeType.toString(), QJsonDocument(rows).toJson(QJsonDocument::Compact));
    // The text form ends every row with CR LF, including the last; linesOfText drops that final
    // break when reading it back.
    mime.setText(text.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}
