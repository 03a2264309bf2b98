// Pasting rows into 月卡表: where the cells land, what is stored, where a refused
// row stops the paste, the clipboard's two forms, and emptying the table.

#include "CardFixture.h"

#include "cards/CardPasteTable.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QTest>

using namespace CardFixture;

namespace {

using Lines = QList<QStringList>;

// Splits one pasted line on tabs and keeps empty cells, so "a\t\tb" gives three cells.
QStringList line(const QString &tabbed)
{
    return tabbed.split(u'\t');
}

// 月卡表 as "卡号,车牌号,车主名,车辆类型,电话,月费,余额,到期时间" lines, sorted.
QStringList stored(Db &db)
{
    QStringList result;
    // The query has no order by, so the lines are sorted before returning and compared against
    // sorted expectations.
    DbRows rows
        = db.exec(QStringLiteral("select 卡号,车牌号,车主名,车辆类型,电话,月费,余额,到期时间 from 月卡表"));
    while (rows.next()) {
        QStringList cells;
        // The 8 matches the columns selected. NULL shows as ∅, so a column the paste never set can
        // be told apart from an empty string.
        for (int i = 0; i < 8; ++i)
            cells.append(rows.isNull(i) ? QStringLiteral("∅") : rows.text(i));
        result.append(cells.join(u','));
    }
    result.sort();
    return result;
}

} // namespace

class TestCardPaste : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void clipboardForms_data();
    void clipboardForms();
    void editAndDelete();
    void clearAll();
    void manyRows();
};

void TestCardPaste::placement_data()
{
    // row and column are the grid cell the paste starts at, storedLines is how many lines should
    // be saved before any refusal, and table is the whole of 月卡表 afterwards.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<int>("storedLines");
    QTest::addColumn<QStringList>("table");

    // The two fixture rows as stored, used where a case leaves one of them untouched.
    const QString k1 = QStringLiteral("K1,粤K1,张三,小车,138,100,10,2024-06-01 00:00:00");
    const QString k2 = QStringLiteral("K2,粤K2,张三,小车,138,100,20,2024-06-01 00:00:00");
    // Values are normalised on the way in: fee 007 is stored as 7, 2024-6-3 becomes 2024-06-03
    // 00:00:00, and a negative balance is kept. K1 and K2 vanish because their rows were
    // overwritten, card number included.
    QTest::newRow("three full lines at the first cell: overwrite two, append one")
        << 0 << 0
        << Lines {line(QStringLiteral("N1\t粤N1\t丙\t摩托\t1\t007\t5\t2024-6-3")),
                  line(QStringLiteral("N2\t粤N2\t丁\t小车\t2\t80\t-5\t2024-07-01")),
                  line(QStringLiteral("N3\t粤N3\t戊\t小车\t3\t90\t0\t2024-07-02 08:30:00"))}
        << 3
        << QStringList {QStringLiteral("N1,粤N1,丙,摩托,1,7,5,2024-06-03 00:00:00"),
                        QStringLiteral("N2,粤N2,丁,小车,2,80,-5,2024-07-01 00:00:00"),
                        QStringLiteral("N3,粤N3,戊,小车,3,90,0,2024-07-02 08:30:00")};
    // Starting at column 4 (phone), "999\t50" overwrites K2's phone and fee. The second line lands
    // in a new row at the same columns, leaving its first four columns NULL, and its fifth cell
    // "extra" falls past the last column and is dropped. The replace only turns 138 into 999 in
    // the expected K2 line.
    QTest::newRow("from the second row's phone: columns to its right, then a new row")
        << 1 << 4
        << Lines {line(QStringLiteral("999\t50")), line(QStringLiteral("888\t60\t7\t2025-01-01\textra"))} << 2
        << QStringList {k1,
                        QStringLiteral("K2,粤K2,张三,小车,138,50,20,2024-06-01 00:00:00")
                            .replace(QStringLiteral(",138,50"), QStringLiteral(",999,50")),
                        QStringLiteral("∅,∅,∅,∅,888,60,7,2025-01-01 00:00:00")};
    // Row 2 equals the row count, so the line is appended and nothing is overwritten.
    QTest::newRow("below the last row: appended only")
        << 2 << 0 << Lines {line(QStringLiteral("N9\t粤N9"))} << 1
        << QStringList {k1, k2, QStringLiteral("N9,粤N9,∅,∅,∅,∅,∅,∅")};
    // The second line's fee 12a is refused. The first line has already replaced K1's card and
    // plate while K1's other columns stay, and the third line is never applied.
    QTest::newRow("a refused fee in the middle: the line before stays, the rest is not stored")
        << 0 << 0
        << Lines {line(QStringLiteral("N1\t粤N1")), line(QStringLiteral("N2\t粤N2\t丁\t小车\t2\t12a")),
                  line(QStringLiteral("N3\t粤N3"))}
        << 1 << QStringList {QStringLiteral("N1,粤N1,张三,小车,138,100,10,2024-06-01 00:00:00"), k2};
    // Lowercase k2 is taken as the card that K2's row already holds, so the only line is refused
    // and nothing changes.
    QTest::newRow("a card that another row holds is refused")
        << 0 << 0 << Lines {line(QStringLiteral("k2\t粤X"))} << 0 << QStringList {k1, k2};
}

void TestCardPaste::placement()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(Lines, lines);
    QFETCH(int, storedLines);
    QFETCH(QStringList, table);

    // A default TestDatabase has no rows in 月卡表 until the fixture adds the two cards.
    TestDatabase database;
    Db &db = database.db();
    addCard(db, QStringLiteral("K1"), QStringLiteral("粤K1"), 10);
    addCard(db, QStringLiteral("K2"), QStringLiteral("粤K2"), 20);

    CardPasteTable grid(db);
    grid.load();
    // The grid in the order the fixture wrote it, as the test's row numbers mean.
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.rows().at(0).cells.at(0), QStringLiteral("K1"));
    const CardPasteTable::PasteResult result = grid.paste(row, column, lines);
    QCOMPARE(result.stored, storedLines);
    QCOMPARE(result.lines, int(lines.size()));
    // complete() is expected to be true exactly when every line was stored.
    QCOMPARE(result.complete(), storedLines == lines.size());
    if (!result.complete()) {
        // The stop message starts with the error text and tells how many earlier lines were saved.
        const QString message = CardPasteTable::stoppedMessage(result);
        QVERIFY(message.startsWith(result.error));
        QVERIFY(message.contains(QStringLiteral("此前的%1行已保存").arg(storedLines)));
    }
    table.sort();
    QCOMPARE(stored(db), table);
    // The grid shows what is stored.
    QStringList shown;
    // The grid shows an empty cell where the table holds NULL, so mapping both to ∅ lets one
    // expectation check both. Normalised values such as 7 for 007 must show in the grid too.
    for (const CardPasteTable::Row &r : grid.rows()) {
        QStringList cells;
        for (const QString &cell : r.cells)
            cells.append(cell.isEmpty() ? QStringLiteral("∅") : cell);
        shown.append(cells.join(u','));
    }
    shown.sort();
    QCOMPARE(shown, table);
}

void TestCardPaste::clipboardForms_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Lines>("lines");

    // The literal is split after the hex escape because C++ would otherwise read the following A1
    // as more hex digits. The trailing tab keeps an empty third cell, and the final CR LF adds no
    // empty line.
    QTest::newRow("spreadsheet text, CR LF, empty cells kept")
        << QStringLiteral("text/plain")
        << QByteArray("A1\t\xe7\xb2\xa4"
                      "A1\t\r\nA2\t\tx\r\n")
        << Lines {{QStringLiteral("A1"), QStringLiteral("粤A1"), QString()},
                  {QStringLiteral("A2"), QString(), QStringLiteral("x")}};
    QTest::newRow("plain text, LF, no final break")
        << QStringLiteral("text/plain") << QByteArray("A1\tB1\nA2\tB2")
        << Lines {{QStringLiteral("A1"), QStringLiteral("B1")}, {QStringLiteral("A2"), QStringLiteral("B2")}};
    // Cells copied by this table travel as a JSON array of arrays under its own MIME type, so a
    // tab inside a cell survives.
    QTest::newRow("our own copy: a tab inside a cell stays a tab")
        << CardPasteTable::MimeType.toString() << QByteArray(R"([["A\tB","C"],["D"]])")
        << Lines {{QStringLiteral("A\tB"), QStringLiteral("C")}, {QStringLiteral("D")}};
}

void TestCardPaste::clipboardForms()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, data);
    QFETCH(Lines, lines);
    QMimeData mime;
    mime.setData(format, data);
    QCOMPARE(CardPasteTable::cellsFrom(mime), lines);

    // A copy of those cells reads back the same, and as text for other programs.
    QMimeData copy;
    // putCells writes both forms; the text form is expected to end with CR LF.
    CardPasteTable::putCells(copy, lines);
    QCOMPARE(CardPasteTable::cellsFrom(copy), lines);
    QVERIFY(copy.text().endsWith(QStringLiteral("\r\n")));
}

void TestCardPaste::editAndDelete()
{
    TestDatabase database;
    Db &db = database.db();
    CardPasteTable grid(db);
    grid.load();
    // appendRow adds a grid row only; nothing is stored until a cell is set.
    grid.appendRow();
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(count(db, QStringLiteral("月卡表")), 0);
    grid.setCell(0, CardPasteTable::CardNo, QStringLiteral("E1"));
    grid.setCell(0, CardPasteTable::Fee, QStringLiteral("30"));
    // After the two edits the row is stored with every other column NULL.
    QCOMPARE(stored(db), QStringList {QStringLiteral("E1,∅,∅,∅,∅,30,∅,∅")});
    // A refused value leaves the row as stored.
    QVERIFY_THROWS_EXCEPTION(DbError, grid.setCell(0, CardPasteTable::Fee, QStringLiteral("3x")));
    // After the DbError the grid cell still shows 30, matching the stored row.
    QCOMPARE(grid.rows().at(0).cells.at(CardPasteTable::Fee), QStringLiteral("30"));
    // A changed card number is found by the number it was stored under.
    grid.setCell(0, CardPasteTable::CardNo, QStringLiteral("E2"));
    QCOMPARE(stored(db), QStringList {QStringLiteral("E2,∅,∅,∅,∅,30,∅,∅")});
    // deleteRow removes both the grid row and the stored row.
    grid.deleteRow(0);
    QCOMPARE(grid.rowCount(), 0);
    QCOMPARE(count(db, QStringLiteral("月卡表")), 0);
}

void TestCardPaste::clearAll()
{
    TestDatabase database;
    Db &db = database.db();
    addCard(db, QStringLiteral("K1"), QStringLiteral("粤K1"));
    addCard(db, QStringLiteral("K2"), QStringLiteral("粤K2"));
    CardPasteTable grid(db);
    grid.load();
    // The trigger lasts for the rest of this database's life, so the successful clear is tried on
    // a second database.
    refuse(db, QStringLiteral("DELETE"), QStringLiteral("月卡表"));
    // The refused delete leaves both the table and the grid with their two rows.
    QVERIFY_THROWS_EXCEPTION(DbError, grid.clearAll());
    QCOMPARE(count(db, QStringLiteral("月卡表")), 2);
    QCOMPARE(grid.rowCount(), 2);

    TestDatabase other;
    addCard(other.db(), QStringLiteral("K1"), QStringLiteral("粤K1"));
    CardPasteTable emptied(other.db());
    emptied.load();
    emptied.clearAll();
    QCOMPARE(count(other.db(), QStringLiteral("月卡表")), 0);
    QCOMPARE(emptied.rowCount(), 0);
}

void TestCardPaste::manyRows()
{
    TestDatabase database;
    CardPasteTable grid(database.db());
    grid.load();
    Lines lines;
    for (int i = 0; i < 5000; ++i)
        lines.append(line(QStringLiteral("P%1\t粤P%1\t车主\t小车\t139\t100\t0\t2024-12-31").arg(i)));
    QElapsedTimer timer;
    timer.start();
    const CardPasteTable::PasteResult result = grid.paste(0, 0, lines);
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(result.stored, 5000);
    QCOMPARE(count(database.db(), QStringLiteral("月卡表")), 5000);
    qInfo("5000 rows pasted in %lld ms", elapsed);
    // The test fails if the paste takes 30 seconds or more, and the failure message carries the
    // elapsed milliseconds.
    QVERIFY2(elapsed < 30000, qPrintable(QString::number(elapsed)));
}

// Runs without a GUI application; the moc include is needed because TestCardPaste declares
// Q_OBJECT in this .cpp file.
QTEST_GUILESS_MAIN(TestCardPaste)
#include "tst_CardPaste.moc"
