/*
 * Checks ChineseAmount::MaxtoMin, which turns a double amount into written Chinese amount text,
 * against a table of amounts and expected strings. The rows cover where 零 appears, negative
 * values, the jiao and fen places with rounding, and non-finite input.
 */
#include "charging/ChineseAmount.h"

#include <QTest>

#include <limits>

class TestChineseAmount : public QObject
{
    Q_OBJECT

private slots:
    void MaxtoMin_data();
    void MaxtoMin();
};

void TestChineseAmount::MaxtoMin_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << QStringLiteral("零元整");
    QTest::newRow("one digit") << 5.0 << QStringLiteral("伍元整");
    QTest::newRow("ten") << 10.0 << QStringLiteral("壹拾元整");
    QTest::newRow("twelve") << 12.0 << QStringLiteral("壹拾贰元整");
    QTest::newRow("empty tens") << 105.0 << QStringLiteral("壹佰零伍元整");
    QTest::newRow("empty units") << 110.0 << QStringLiteral("壹佰壹拾元整");
    QTest::newRow("one 零 for empty hundreds") << 1010.0 << QStringLiteral("壹仟零壹拾元整");
    QTest::newRow("empty thousands to tens") << 10005.0 << QStringLiteral("壹万零伍元整");
    QTest::newRow("empty groups vanish") << 100000.0 << QStringLiteral("壹拾万元整");
    QTest::newRow("negative") << -5.0 << QStringLiteral("负伍元整");

    QTest::newRow("jiao") << 12.5 << QStringLiteral("壹拾贰元伍角整");
    // Below one yuan the text has neither a 元 part nor the 整 ending.
    QTest::newRow("fen only") << 0.05 << QStringLiteral("伍分");
    // 0.126 rounds up to 0.13 before it is written.
    QTest::newRow("fractions of a fen rounded") << 0.126 << QStringLiteral("壹角叁分");
    // The replacement order keeps a 零 before 元 here: the algorithm's own wording.
    QTest::newRow("one hundred million") << 100000000.0 << QStringLiteral("壹亿零元整");
    // -0.001 rounds to zero, and zero gets no 负 sign.
    QTest::newRow("negative below a fen is zero") << -0.001 << QStringLiteral("零元整");
    // NaN and infinity give an empty text, not a number.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QString();
    QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << QString();
}

void TestChineseAmount::MaxtoMin()
{
    QFETCH(double, amount);
    QTEST(ChineseAmount::MaxtoMin(amount), "text");
}

QTEST_GUILESS_MAIN(TestChineseAmount)
#include "tst_chineseamount.moc"
