/*
 * Ranks in-lot plates by a one-slip distance to a typed plate. distance returns 0 for equal text,
 * LookAlike or OtherSlip for a single change, and TooFar otherwise. suggest keeps only the
 * single-slip plates and sorts them by that rank. The comparison expects upper-case text, which
 * suggest produces before calling it.
 */
#include "entry/PlateHelp.h"

#include "data/Db.h"

#include <QSet>

#include <algorithm>

namespace PlateHelp {

namespace {

// The values double as the sort rank in suggest, so look-alikes come before other slips.
constexpr int LookAlike = 1;
constexpr int OtherSlip = 2;
constexpr int TooFar = 3;

// Maps every character of a look-alike set to one representative; only upper-case letters are
// listed, so lower case passes through unchanged.
QChar lookAlikeGroup(QChar c)
{
    switch (c.unicode()) {
    case u'0':
    case u'O':
    case u'D':
    case u'Q':
        return u'0';
    case u'1':
    case u'I':
    case u'L':
        return u'1';
    case u'2':
    case u'Z':
        return u'2';
    case u'5':
    case u'S':
        return u'5';
    case u'8':
    case u'B':
        return u'8';
    case u'6':
    case u'G':
        return u'6';
    default:
        return c;
    }
}

// How far `b` is from `a` (both upper case), without building an edit table:
// only one slip counts.
int distance(QStringView a, QStringView b)
{
    if (a.size() == b.size()) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) {
                if (at >= 0)
                    return TooFar;
                at = i;
            }
        }
        if (at < 0)
            return 0;
        // E.g. "B123" against "8123" differs only at index 0, and B and 8 share a group, so the
        // result is LookAlike; "A123" against "8123" is OtherSlip.
        return lookAlikeGroup(a[at]) == lookAlikeGroup(b[at]) ? LookAlike : OtherSlip;
    }
    const QStringView longer = a.size() > b.size() ? a : b;
    const QStringView shorter = a.size() > b.size() ? b : a;
    if (longer.size() - shorter.size() != 1)
        return TooFar;
    // Skips the common prefix; the rest must then match after dropping one character of the longer
    // text. "AB12" against "A12" stops at 1 and compares "12" with "12", an OtherSlip.
    qsizetype i = 0;
    while (i < shorter.size() && longer[i] == shorter[i])
        ++i;
    return longer.mid(i + 1) == shorter.mid(i) ? OtherSlip : TooFar;
}

} // namespace

QStringList inLotPlates(Db &db)
{
    // A plate with two open visits appears twice; suggest drops the repeat.
    DbRows rows = db.exec(QStringLiteral("select 车牌号 from 数据表 where 离开时间 is NULL"));
    QStringList plates;
    while (rows.next())
        plates.append(rows.text(0));
    return plates;
}

QStringList suggest(const QString &typed, const QStringList &inLotPlates, int max)
{
    const QString wanted = typed.toUpper();
    QList<std::pair<int, QString>> found;
    QSet<QString> seen;
    for (const QString &plate : inLotPlates) {
        const int d = distance(wanted, plate.toUpper());
        // Repeats are recognised by the plate text as stored, so two spellings that differ only in
        // case are both kept.
        if (d == 0 || d == TooFar || seen.contains(plate))
            continue;
        seen.insert(plate);
        found.append({d, plate});
    }
    // Pairs sort by distance first, then by plate text.
    std::sort(found.begin(), found.end());
    QStringList result;
    for (const auto &[d, plate] : found) {
        // A max of 0 or less gives an empty list.
        if (result.size() >= max)
            break;
        result.append(plate);
    }
    return result;
}

} // namespace PlateHelp
