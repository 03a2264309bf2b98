/*
 * Appends plan.visits rows to 数据表 inside one transaction, 50 rows for each insert statement. Past
 * visits are spread evenly over plan.days days, and each one's time of day comes from HourWeights
 * through secondOfDay. The last inLot visits enter during the final eight hours before plan.end
 * and have no exit. Plates, stays and waivers come from an mt19937 seeded with plan.seed and drawn
 * in a fixed order, so equal plans give equal random values. Card numbers continue after the
 * table's largest ID.
 */
#include "VisitFill.h"

#include "data/DateTimeText.h"
#include "data/Db.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace VisitFill {

namespace {

// Entries in each hour of the day, relative: quiet nights, a morning and an evening peak.
constexpr std::array<int, 24> HourWeights
    = {1, 1, 1, 1, 1, 2, 6, 14, 22, 18, 12, 11, 12, 11, 11, 12, 15, 20, 18, 11, 7, 5, 3, 2};

// The second of the day at which the fraction `u` (0..1) of a day's entries has come.
int secondOfDay(double u)
{
    // The weights sum to 217. For u = 0.5 the target is 108.5. The first 13 hours take 102 of it,
    // leaving 6.5 of hour 13's weight of 11, so the result is 13*3600 + int(6.5/11*3600) = 48927,
    // that is 13:35:27.
    int total = 0;
    for (int w : HourWeights)
        total += w;
    double target = u * total;
    for (int hour = 0; hour < 24; ++hour) {
        const int w = HourWeights.at(std::size_t(hour));
        if (target < w)
            return hour * 3600 + int(target / w * 3600);
        target -= w;
    }
    // Reached only when target is not below the remaining weights, for instance u = 1.0; the
    // result is 23:59:59.
    return 24 * 3600 - 1;
}

struct Category
{
    QString name;
    int hourPrice;
    int dayPrice;
    int basePrice;
};

const std::array<QString, 4> Operators
    = {QStringLiteral("admin"), QStringLiteral("张敏"), QStringLiteral("李强"), QStringLiteral("王芳")};
const std::array<QString, 3> Units
    = {QStringLiteral("本公司"), QStringLiteral("物业管理处"), QStringLiteral("来访单位")};

// The letter is number mod 24, and the four digits are (number / 24) mod 10000. For example, 5000
// gives letter index 8 ('J') and 0208. Below 240,000 the mapping is one-to-one, which covers every
// number fill draws (under 205,000).
QString plateOf(quint32 number)
{
    static const QString letters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
    return QStringLiteral("粤B%1%2")
        .arg(letters.at(qsizetype(number % quint32(letters.size()))))
        .arg(number / quint32(letters.size()) % 10000, 4, 10, QLatin1Char('0'));
}

} // namespace

void fill(Db &db, const Plan &plan, const std::function<void(qint64)> &progress)
{
    // Many rows a statement: the server is a round trip away.
    // The file takes at most 999 bound values a statement.
    constexpr int PerStatement = 50;
    const QString columns = QStringLiteral(
        "insert into 数据表(ID卡号,车牌号,车辆类型,车主名字,车属单位,车主电话,车位信息,时价,日价,基价,录入员,"
        "进入时间,免费时长,离开时间,总额,放行员,保管时长,免收金额,天数) values ");
    const Category car {QStringLiteral("小车"), 5, 30, 10};
    const Category motorbike {QStringLiteral("摩托"), 1, 5, 2};

    std::mt19937 random(plan.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::lognormal_distribution<double> stayMinutes(std::log(90.0), 1.0); // half the stays under 1.5 h

    // Card numbers are the ID continued from the largest existing one, zero-padded to six digits;
    // for example, 42 becomes "000042".
    const qint64 first = integerOf(db.scalar(QStringLiteral("select max(ID) from 数据表")), u"ID"_qs) + 1;
    const QDate firstDay = plan.end.date().addDays(-plan.days);
    const qint64 visits = plan.visits;
    // Visits with index below stayed have left. For 1,000,000 visits and inLot 300, indices
    // 999,700 and above are still in the lot. If inLot exceeds visits, all of them are.
    const qint64 stayed = visits - qMin<qint64>(plan.inLot, visits);

    Transaction transaction = db.transaction();
    for (qint64 start = 0; start < visits; start += PerStatement) {
        const int count = int(qMin<qint64>(PerStatement, visits - start));
        QStringList tuples;
        SqlParams params;
        params.reserve(count * 19);
        for (int k = 0; k < count; ++k) {
            const qint64 i = start + k;
            // 50 rows of 19 values each bind 950 values, under the file's limit of 999.
            const bool inLot = i >= stayed;
            QDateTime entry;
            if (inLot) {
                // Those still in the lot came in over the last hours before the end.
                entry = plan.end.addSecs(-8 * 3600
                                         + 8 * 3600 * (i - stayed) / qMax<qint64>(1, visits - stayed));
            } else {
                // The same number a day; within the day by the hours' weights, in ID order.
                const double position = double(i) * plan.days / double(qMax<qint64>(1, stayed));
                const qint64 day = qint64(position);
                entry = QDateTime(firstDay.addDays(day), QTime(0, 0))
                            .addSecs(secondOfDay(position - double(day)));
            }
            // Two visits in three from a regular vehicle among 5,000, the rest from 200,000 others.
            const quint32 plateNumber
                = unit(random) < 0.66 ? quint32(random() % 5000) : 5000 + quint32(random() % 200000);
            // Plate numbers ending in 3, about one in ten, are motorbikes.
            const Category &category = plateNumber % 10 == 3 ? motorbike : car;
            const bool owner = plateNumber < 5000;
            // The row index suffixes each placeholder, for example :c7 and :p7 for k = 7, so names
            // stay unique within one statement.
            const QString n = QString::number(k);
            auto bind = [&](QStringView name, const QVariant &value) {
                params.append({QLatin1Char(':') + name.toString() + n, value});
            };
            tuples.append(QStringLiteral("(:c%1,:p%1,:y%1,:o%1,:u%1,:t%1,:s%1,:hp%1,:dp%1,:bp%1,:in%1,:e%1,"
                                         ":f%1,:x%1,:a%1,:out%1,:h%1,:w%1,:d%1)")
                              .arg(n));
            bind(u"c", QStringLiteral("%1").arg(first + i, 6, 10, QLatin1Char('0')));
            bind(u"p", plateOf(plateNumber));
            bind(u"y", category.name);
            bind(u"o", owner ? QVariant(QStringLiteral("车主%1").arg(plateNumber)) : QVariant());
            bind(u"u", owner && plateNumber % 4 == 0 ? QVariant(Units.at(plateNumber % 3)) : QVariant());
            bind(u"t",
                 owner ? QVariant(
                     QStringLiteral("13%1").arg(plateNumber * 7919 % 1000000000, 9, 10, QLatin1Char('0')))
                       : QVariant());
            bind(u"s",
                 owner && plateNumber % 4 == 0 ? QVariant(QStringLiteral("A-%1").arg(plateNumber % 400))
                                               : QVariant());
            bind(u"hp", category.hourPrice);
            bind(u"dp", category.dayPrice);
            bind(u"bp", category.basePrice);
            // Divides the day into four six-hour shifts, one for each operator: hours 0–5, 6–11,
            // 12–17 and 18–23.
            bind(u"in", Operators.at(std::size_t(entry.time().hour() / 6)));
            bind(u"e", DateTimeText::fromDateTime(entry));
            bind(u"f", 15);
            if (inLot) {
                for (QStringView name : {u"x", u"a", u"out", u"h", u"w", u"d"})
                    bind(name, QVariant());
            } else {
                // The stay is clamped to between 5 minutes and 4 days (5760 minutes).
                const qint64 minutes
                    = std::clamp(qint64(stayMinutes(random)), qint64(5), qint64(4 * 24 * 60));
                const QDateTime exit = entry.addSecs(minutes * 60 + qint64(random() % 60));
                // Hours are rounded up. Stays of 15 minutes or less are free. Each full day costs
                // dayPrice, and the remaining hours cost at least basePrice and at most dayPrice.
                // For a car, 130 min gives 3 h and 15; 1500 min gives 25 h and 30 + max(10, 5) =
                // 40.
                const qint64 hours = (minutes + 59) / 60;
                const qint64 days = hours / 24;
                const qint64 total = minutes <= 15 ? 0
                                                   : days * category.dayPrice
                        + qMin<qint64>(qMax<qint64>(category.basePrice, (hours % 24) * category.hourPrice),
                                       category.dayPrice);
                // About one charged visit in 40 is waived: 总额 becomes 0 and 免收金额 holds the amount.
                const bool waived = total > 0 && random() % 40 == 0;
                bind(u"x", DateTimeText::fromDateTime(exit));
                bind(u"a", waived ? 0 : total);
                bind(u"out", Operators.at(std::size_t(exit.time().hour() / 6)));
                bind(u"h", hours);
                bind(u"w", waived ? total : 0);
                bind(u"d", days);
            }
        }
        db.execute(columns + tuples.join(QLatin1Char(',')), params);
        // Reports after the first statement and then every 1000 statements (50,000 rows), plus
        // once more with the full count after the commit.
        if (progress && (start / PerStatement) % 1000 == 0)
            progress(start + count);
    }
    transaction.commit();
    if (progress)
        progress(visits);
}

} // namespace VisitFill
