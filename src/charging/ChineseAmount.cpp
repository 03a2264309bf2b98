#include "charging/ChineseAmount.h"

#include <cmath>

namespace ChineseAmount {

namespace {

constexpr QStringView Digits = u"零壹贰叁肆伍陆柒捌玖";
// Place units from the fen place leftwards; places beyond these get none.
constexpr QStringView Units = u"分角元拾佰仟万拾佰仟亿拾佰仟万";

// Each one replaces every occurrence in what the one before it left; their order
// is what collapses runs of empty places into a single 零.
constexpr std::pair<QStringView, QStringView> Collapse[] = {
    {u"零仟", u"零"}, {u"零佰", u"零"}, {u"零拾", u"零"}, {u"零角", u"零"}, {u"零分", u"整"},
    {u"零零", u"零"}, {u"零零", u"零"}, {u"零亿", u"亿"}, {u"零万", u"万"}, {u"零元", u"元"},
};
constexpr std::pair<QStringView, QStringView> Finish[] = {
    {u"亿万", u"亿零"},
    {u"零整", u"整"},
};

} // namespace

QString MaxtoMin(double amount)
{
    if (!std::isfinite(amount))
        return {};
    // Rounded half away from zero, then written out in full however large.
    const double fen = std::round(std::fabs(amount) * 100.0);
    const QString digits = QString::number(fen, 'f', 0);

    QString text;
    // An amount that rounds to no fen at all is 零元整, not a negative nothing.
    if (amount < 0 && fen > 0)
        text += u'负';
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        text += Digits[digits[i].unicode() - u'0'];
        const qsizetype place = n - 1 - i;
        if (place < Units.size())
            text += Units[place];
    }
    for (const auto &[from, to] : Collapse)
        text.replace(from.data(), from.size(), to.data(), to.size());
    if (text == u"整")
        return QStringLiteral("零元整");
    for (const auto &[from, to] : Finish)
        text.replace(from.data(), from.size(), to.data(), to.size());
    return text;
}

} // namespace ChineseAmount
