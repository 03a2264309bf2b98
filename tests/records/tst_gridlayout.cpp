/*
 * Tests how GridLayout saves and reads per-column grid layouts in an INI-style text file. Each
 * test writes with GridLayout::write into a temporary directory, then checks what GridLayout::read
 * returns and, where needed, the raw bytes on disk. The expected file is GB18030 with CR LF line
 * ends and case-insensitive section names. Writing one section replaces only that section, and
 * malformed entries are dropped on reading.
 */
#include "data/DbError.h"
#include "data/TextCodec.h"
#include "records/GridLayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened gives an empty array, so a missing file looks like an empty one to
// the checks.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure QVERIFY returns from this helper only, after recording the failure for the
    // calling test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class tst_GridLayout : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void sectionReplacedOthersKept();
    void missingOrBrokenReadsAsNothing();
};

void tst_GridLayout::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbgirdset.ini"));
    // The layout includes a name with a comma, a column with the flag set and a width of 0, so the
    // round trip must keep a separator inside a name and a zero width.
    const QList<GridColumnLayout> layout = {{QStringLiteral("车牌号"), 120, false},
                                            {QStringLiteral("ID"), 60, true},
                                            {QStringLiteral("收费,次数"), 85, false},
                                            {QStringLiteral("进入时间"), 0, false}};
    GridLayout::write(path, QStringLiteral("main"), layout);
    QCOMPARE(GridLayout::read(path, QStringLiteral("main")), layout);
    // The section is found whatever the case of its name.
    QCOMPARE(GridLayout::read(path, QStringLiteral("MAIN")), layout);

    // The program's text files: GB18030 with CR LF.
    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.contains(TextCodec::toGb18030(QStringLiteral("车牌号"))));
    QVERIFY(!bytes.contains(QStringLiteral("车牌号").toUtf8()));
    // Equal counts mean every line feed is preceded by a carriage return.
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
}

void tst_GridLayout::sectionReplacedOthersKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbgirdset.ini"));
    // The seeded file has sections before and after "main", so the test can see that a write
    // leaves its neighbours in place.
    writeAll(path,
             TextCodec::toGb18030(TextCodec::joinLines(
                 {QStringLiteral("[其他]"), QStringLiteral("键=值"), QStringLiteral("[main]"),
                  QStringLiteral("Column1=旧列,10,1"), QStringLiteral("Column2=另一列,20,0"),
                  QStringLiteral("[after]"), QStringLiteral("x=1")})));
    const QList<GridColumnLayout> layout = {{QStringLiteral("总额"), 70, false}};
    GridLayout::write(path, QStringLiteral("main"), layout);
    // A second write must replace the section again, not append another [main].
    GridLayout::write(path, QStringLiteral("main"), layout); // twice: still one section

    QCOMPARE(GridLayout::read(path, QStringLiteral("main")), layout);
    // The old Column1 and Column2 are both gone and the neighbouring sections keep their order.
    // The flag false is stored as 1, so the third field is written inverted.
    QCOMPARE(TextCodec::splitLines(TextCodec::fromGb18030(readAll(path))),
             (QStringList {QStringLiteral("[其他]"), QStringLiteral("键=值"), QStringLiteral("[main]"),
                           QStringLiteral("Column1=总额,70,1"), QStringLiteral("[after]"),
                           QStringLiteral("x=1")}));

    // Adding a new section must not disturb the one already there.
    GridLayout::write(path, QStringLiteral("second"), layout);
    QCOMPARE(GridLayout::read(path, QStringLiteral("second")), layout);
    QCOMPARE(GridLayout::read(path, QStringLiteral("main")), layout);
}

void tst_GridLayout::missingOrBrokenReadsAsNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbgirdset.ini"));
    QVERIFY(GridLayout::read(path, QStringLiteral("main")).isEmpty());

    // Each entry but Column5 is broken in one way: a comment, a missing field, a non-numeric
    // width, an empty name, a negative width, or a key not named ColumnN. Column5's stored 0 reads
    // back as true.
    writeAll(path,
             TextCodec::toGb18030(TextCodec::joinLines(
                 {QStringLiteral("[main]"), QStringLiteral("; a comment"), QStringLiteral("Column1=只有名字"),
                  QStringLiteral("Column2=名,宽,1"), QStringLiteral("Column3=,50,1"),
                  QStringLiteral("Column4=车牌号,-5,1"), QStringLiteral("Other=车主,40,1"),
                  QStringLiteral("Column5=总额,45,0")})));
    QCOMPARE(GridLayout::read(path, QStringLiteral("main")),
             (QList<GridColumnLayout> {{QStringLiteral("总额"), 45, true}}));
    // An absent section reads as empty, like an absent file.
    QVERIFY(GridLayout::read(path, QStringLiteral("absent")).isEmpty());

    // A layout that cannot be saved says so.
    QVERIFY_THROWS_EXCEPTION(
        DbError,
        GridLayout::write(dir.filePath(QStringLiteral("no/such/folder/a.ini")), QStringLiteral("main"), {}));
}

QTEST_GUILESS_MAIN(tst_GridLayout)
#include "tst_gridlayout.moc"
