/*
 * Counts visits in the database for the main window's three toolbar counters and builds their
 * label texts. Each count runs one count(*) query over 数据表 with a single time condition, binds
 * :str1 to the given day as DateTimeText, and reads the one value back as an integer. The label
 * functions only join a caption with the number.
 */
#include "shell/VisitCounters.h"

#include "data/DateTimeText.h"
#include "data/Db.h"

namespace {

// The condition must use :str1, because that is the only parameter bound here; the query returns
// one value, which integerOf turns into a number.
qint64 countSince(Db &db, const QString &condition, const QDate &day)
{
    const QVariant count = db.scalar(QStringLiteral("select count(*) from 数据表 where ") + condition,
                                     {{QStringLiteral(":str1"), DateTimeText::fromDate(day)}});
    return integerOf(count, QStringLiteral("count(*)"));
}

} // namespace

qint64 VisitCounters::thisMonth(Db &db, const QDateTime &now)
{
    // The first day of the month of `now`: for example, 17 March gives 1 March. The strict >
    // leaves out a row entered exactly at that day's start.
    const QDate first(now.date().year(), now.date().month(), 1);
    return countSince(db, QStringLiteral("进入时间 > :str1"), first);
}

qint64 VisitCounters::enteredToday(Db &db, const QDateTime &now)
{
    return countSince(db, QStringLiteral("进入时间 >= :str1"), now.date());
}

qint64 VisitCounters::leftToday(Db &db, const QDateTime &now)
{
    return countSince(db, QStringLiteral("离开时间 >= :str1"), now.date());
}

QString VisitCounters::initialMonthText()
{
    return QStringLiteral("本月进出车辆总数：0000");
}

QString VisitCounters::initialEnteredText()
{
    return QStringLiteral("今天进出车辆总数：0000 ");
}

QString VisitCounters::initialLeftText()
{
    return QStringLiteral("今天离开车辆总数：0000 ");
}

QString VisitCounters::monthText(qint64 count)
{
    return QStringLiteral("本月进出车辆总数：") + QString::number(count);
}

QString VisitCounters::enteredText(qint64 count)
{
    return QStringLiteral("今天进入车辆总数：") + QString::number(count);
}

QString VisitCounters::leftText(qint64 count)
{
    return QStringLiteral("今天离开车辆总数：") + QString::number(count);
}
