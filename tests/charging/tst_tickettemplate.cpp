/*
 * Tests the ticket template model and its renderer: filling bracketed variable names, saving and
 * loading template files as XML, and drawing a template to an image or a PDF. Helpers build an 80
 * by 40 mm template with one text object and measure where dark pixels land, converting
 * millimetres to printer dots at 203 dpi. Loading either returns a template, returns nothing for a
 * missing file, or throws a PrintError naming the file. The shipped templates are checked against
 * the variable names their ticket classes offer.
 */
#include "charging/ChargeTicket.h"
#include "charging/EntryTicket.h"
#include "charging/ReleaseForm.h"
#include "charging/SettlementTicket.h"
#include "charging/TicketRenderer.h"
#include "charging/TicketTemplate.h"

#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString resource(const QString &name)
{
    // Resolves a shipped file under the source tree named by CARPARK_TEST_SOURCE.
    return qEnvironmentVariable("CARPARK_TEST_SOURCE") + QStringLiteral("/resources/") + name;
}

QStringList namesOf(const TicketPrinter::Variables &variables)
{
    QStringList names;
    for (const auto &pair : variables)
        names.append(pair.first);
    return names;
}

// Builds an 80 by 40 mm template holding one 10-point text object at the given millimetre box.
TicketTemplate oneText(const QString &text, const QRectF &mm, Qt::Alignment align = Qt::AlignLeft)
{
    TicketTemplate t;
    t.widthMm = 80;
    t.heightMm = 40;
    TicketTemplate::Item item;
    item.mm = mm;
    item.text = text;
    item.pointSize = 10;
    item.align = align;
    t.items.append(item);
    return t;
}

// The box around every pixel that is not white; null when the image is blank.
QRect inkOf(const QImage &image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 160)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

constexpr qreal Dpi = 203; // a thermal receipt printer's 8 dots per millimetre
int dots(qreal mm)
{
    // Rounds to whole dots, so 1 mm gives 8 dots, 1.5 mm gives 12 and 5 mm gives 40.
    return qRound(mm * Dpi / 25.4);
}

} // namespace

class TestTicketTemplate : public QObject
{
    Q_OBJECT

private slots:
    void fill_data();
    void fill();
    void savedAndLoadedAlike();
    void refusedFiles_data();
    void refusedFiles();
    void missingFileIsNothing();
    void shippedTemplates_data();
    void shippedTemplates();
    void textLandsInItsObject_data();
    void textLandsInItsObject();
    void variablesPrintAsTheirValues();
    void pdfHasThePaperSize();
};

void TestTicketTemplate::fill_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filled");

    QTest::newRow("a variable") << QStringLiteral("车牌号：[车牌号]") << QStringLiteral("车牌号：京A12345");
    QTest::newRow("two, and text between")
        << QStringLiteral("[时长]小时[天数]天") << QStringLiteral("6小时1天");
    // A name the variables lack is removed together with its brackets.
    QTest::newRow("a name the ticket does not offer") << QStringLiteral("a[车牌]b") << QStringLiteral("ab");
    // A blank inside the brackets makes a different name that is not offered, so the whole text is
    // removed.
    QTest::newRow("names compare exactly") << QStringLiteral("[ 车牌号]") << QString();
    QTest::newRow("an empty value") << QStringLiteral("备注:[备注]") << QStringLiteral("备注:");
    // Without a closing bracket the text is left as it is.
    QTest::newRow("unclosed bracket stays") << QStringLiteral("[车牌号") << QStringLiteral("[车牌号");
    // Substituted values are not scanned again, so a value that holds brackets prints as written.
    QTest::newRow("a value is not filled again") << QStringLiteral("[备注2]") << QStringLiteral("[车牌号]");
    QTest::newRow("no variables") << QStringLiteral("谢谢惠顾") << QStringLiteral("谢谢惠顾");
}

void TestTicketTemplate::fill()
{
    QFETCH(QString, text);
    const TicketPrinter::Variables variables = {{QStringLiteral("车牌号"), QStringLiteral("京A12345")},
                                                {QStringLiteral("时长"), QStringLiteral("6")},
                                                {QStringLiteral("天数"), QStringLiteral("1")},
                                                {QStringLiteral("备注"), QString()},
                                                {QStringLiteral("备注2"), QStringLiteral("[车牌号]")}};
    QTEST(TicketTemplate::fill(text, variables), "filled");
}

void TestTicketTemplate::savedAndLoadedAlike()
{
    TicketTemplate t
        = oneText(QStringLiteral("<流水号> & \"[流水号]\""), QRectF(2.5, 3, 70, 6), Qt::AlignHCenter);
    t.printDialog = true;
    t.heightMm = 123.5;
    TicketTemplate::Item rule;
    rule.kind = TicketTemplate::Item::Kind::Line;
    rule.mm = QRectF(2, 10, 76, 0);
    t.items.append(rule);
    // Bold is set on the item stored in the list, after the append.
    t.items.first().bold = true;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("收费小票.fr3"));
    t.save(path);
    const std::optional<TicketTemplate> back = TicketTemplate::load(path);
    QVERIFY(back);
    QCOMPARE(back->widthMm, 80.0);
    QCOMPARE(back->heightMm, 123.5);
    QVERIFY(back->printDialog);
    QCOMPARE(back->items.size(), 2);
    const TicketTemplate::Item &text = back->items.at(0);
    QCOMPARE(text.kind, TicketTemplate::Item::Kind::Text);
    QCOMPARE(text.text, t.items.first().text);
    QCOMPARE(text.mm, QRectF(2.5, 3, 70, 6));
    QCOMPARE(text.pointSize, 10.0);
    QVERIFY(text.bold);
    QCOMPARE(text.align, Qt::AlignHCenter);
    QCOMPARE(back->items.at(1).kind, TicketTemplate::Item::Kind::Line);
    QCOMPARE(back->items.at(1).mm.topLeft(), QPointF(2, 10));
    // Both templates must produce the same XML, so no field is lost or changed on the round trip.
    QCOMPARE(back->toXml(), t.toXml());
}

void TestTicketTemplate::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("not XML") << QByteArrayLiteral("[Report]\nwidth=80\n");
    QTest::newRow("another root") << QByteArrayLiteral("<report/>");
    QTest::newRow("a size that is no number") << QByteArrayLiteral("<ticket width=\"80mm\"/>");
    // A zero width counts as having no paper and is refused.
    QTest::newRow("no paper") << QByteArrayLiteral("<ticket width=\"0\"/>");
    QTest::newRow("an unknown object") << QByteArrayLiteral("<ticket><picture/></ticket>");
    QTest::newRow("cut short") << QByteArrayLiteral("<ticket><text x=\"1\">车牌号");
}

void TestTicketTemplate::refusedFiles()
{
    QFETCH(QByteArray, content);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("登记小票.fr3"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    try {
        TicketTemplate::load(path);
        QFAIL("the file should have been refused");
    } catch (const PrintError &error) {
        // Every refusal has to name the file in its message.
        QVERIFY2(error.message().contains(path), qPrintable(error.message()));
    }
}

void TestTicketTemplate::missingFileIsNothing()
{
    QTemporaryDir dir;
    // A missing file is not an error: load returns an empty optional and throws nothing.
    QVERIFY(!TicketTemplate::load(dir.filePath(QStringLiteral("结算小票.fr3"))));
}

void TestTicketTemplate::shippedTemplates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("offered");

    const QString op = QStringLiteral("admin");
    // Only the names are used, so the arguments can be empty.
    const QStringList release = namesOf(ChargeTicket::variables({}, {}, op, {}));
    QStringList entryAndRelease;
    // The entry template is filled from the entry page and from the release page.
    for (const QString &name : namesOf(EntryTicket::variables({}, op))) {
        if (release.contains(name))
            entryAndRelease.append(name);
    }
    QTest::newRow("entry") << EntryTicket::templateFile() << entryAndRelease;
    QTest::newRow("charge") << ChargeTicket::templateFile() << release;
    QTest::newRow("settlement") << SettlementTicket::templateFile()
                                << namesOf(SettlementTicket::variables({}));
}

// The default templates load, fit 80 mm paper and name only what their ticket offers.
void TestTicketTemplate::shippedTemplates()
{
    QFETCH(QString, file);
    QFETCH(QStringList, offered);

    const std::optional<TicketTemplate> t = TicketTemplate::load(resource(file));
    QVERIFY(t);
    QCOMPARE(t->widthMm, 80.0);
    // The shipped templates leave the print dialog off.
    QVERIFY(!t->printDialog);
    int named = 0;
    for (const TicketTemplate::Item &item : t->items) {
        // Every object lies on the paper, and an edge on the paper's border still counts.
        QVERIFY(item.mm.left() >= 0 && item.mm.right() <= t->widthMm);
        QVERIFY(item.mm.top() >= 0 && item.mm.bottom() <= t->heightMm);
        for (const QString &name : TicketTemplate::namesIn(item.text)) {
            QVERIFY2(offered.contains(name), qPrintable(name));
            ++named;
        }
    }
    // Requires at least four variable references, so a template that names almost nothing fails.
    QVERIFY(named >= 4);
}

void TestTicketTemplate::textLandsInItsObject_data()
{
    QTest::addColumn<QRectF>("mm");
    QTest::addColumn<int>("align");

    QTest::newRow("top left") << QRectF(2, 2, 40, 6) << int(Qt::AlignLeft);
    QTest::newRow("lower, right aligned") << QRectF(10, 25, 60, 6) << int(Qt::AlignRight);
    QTest::newRow("centred") << QRectF(0, 12, 80, 6) << int(Qt::AlignHCenter);
}

void TestTicketTemplate::textLandsInItsObject()
{
    QFETCH(QRectF, mm);
    QFETCH(int, align);

    const TicketTemplate t = oneText(QStringLiteral("车牌号[车牌号]"), mm, Qt::Alignment(align));
    const QImage image
        = TicketRenderer::toImage(t, {{QStringLiteral("车牌号"), QStringLiteral("京A12345")}}, Dpi);
    QCOMPARE(image.size(), QSize(640, 320)); // whole dots, rounded up
    const QRect ink = inkOf(image);
    // The object's box in dots: for the top-left row, 2 mm gives 16 dots and 40 by 6 mm gives 320
    // by 48.
    const QRect box(dots(mm.x()), dots(mm.y()), dots(mm.width()), dots(mm.height()));
    // One dot of slack on each side absorbs rounding between millimetres and dots.
    QVERIFY2(box.adjusted(-1, -1, 1, 1).contains(ink),
             qPrintable(
                 QStringLiteral("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
    // Ten points of text: about 3.5 mm of ink from the top of the object.
    QVERIFY(ink.top() - box.top() < dots(1.5));
    QVERIFY(ink.height() > dots(2));
    const int left = ink.left() - box.left();
    const int right = box.right() - ink.right();
    // The aligned side must be within 1 mm (8 dots) of its edge and the other side more than 5 mm
    // (40 dots) away, while centred text needs both gaps within 12 dots of each other.
    if (align == Qt::AlignLeft)
        QVERIFY(left < dots(1) && right > dots(5));
    else if (align == Qt::AlignRight)
        QVERIFY(right < dots(1) && left > dots(5));
    else
        QVERIFY(qAbs(left - right) < dots(1.5));
}

// A template with a variable prints exactly what one with its value written in
// would; a long value wraps inside its object instead of running off the paper.
void TestTicketTemplate::variablesPrintAsTheirValues()
{
    const QRectF area(2, 2, 40, 20);
    const QImage filled
        = TicketRenderer::toImage(oneText(QStringLiteral("进入时间:[进入时间]"), area),
                                  {{QStringLiteral("进入时间"), QStringLiteral("2024-05-03 08:00:00")}}, Dpi);
    const QImage written
        = TicketRenderer::toImage(oneText(QStringLiteral("进入时间:2024-05-03 08:00:00"), area), {}, Dpi);
    // The two images must match pixel for pixel.
    QCOMPARE(filled, written);
    const QImage empty
        = TicketRenderer::toImage(oneText(QStringLiteral("进入时间:[进入时间]"), area), {}, Dpi);
    // An unfilled variable prints as nothing, so its ink is narrower.
    QVERIFY(inkOf(empty).width() < inkOf(filled).width());

    const QString longValue = QStringLiteral("按小时计算：30小时，超过24小时，计1天×日价30元=30元");
    const QImage wrapped = TicketRenderer::toImage(oneText(QStringLiteral("[计费说明]"), area),
                                                   {{QStringLiteral("计费说明"), longValue}}, Dpi);
    const QRect ink = inkOf(wrapped);
    // 42 mm is the object's right edge, 2 mm in plus 40 mm wide, which comes to 336 dots.
    QVERIFY(ink.right() <= dots(42));
    QVERIFY(ink.height() > dots(6)); // more than one line
}

void TestTicketTemplate::pdfHasThePaperSize()
{
    const std::optional<TicketTemplate> t = TicketTemplate::load(resource(ChargeTicket::templateFile()));
    QVERIFY(t);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ticket.pdf"));
    // The page takes the template's size: 80 mm is 226.77 points and 97 mm is 274.96, both written
    // rounded.
    TicketRenderer::toPdf(*t, {{QStringLiteral("车牌号"), QStringLiteral("京A12345")}}, path);
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // The written file begins with the PDF header.
    QVERIFY(bytes.startsWith("%PDF"));
    // 80 mm by 97 mm, in whole points as the writer rounds them.
    QVERIFY2(bytes.contains("/MediaBox [0 0 227.000000 275.000000]"), bytes.mid(bytes.indexOf("/MediaBox"), 40).constData());
}

// Uses the GUI main here, unlike the other tests, because drawing text into images and PDFs needs
// fonts from a GUI application.
QTEST_MAIN(TestTicketTemplate)
#include "tst_tickettemplate.moc"
