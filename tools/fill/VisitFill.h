#pragma once

#include <QDateTime>

#include <functional>

class Db;

// Visits as a busy car park collects them: a steady number a day over the last
// years, most of them in the daytime with a morning and an evening peak, regular
// vehicles coming back among many one-off ones, stays of minutes to days charged
// by the categories' prices, a few waived amounts, and the last few hundred
// vehicles still in the lot. The same plan gives the same rows.
namespace VisitFill {

struct Plan
{
    qint64 visits = 1000000;
    int days = 3 * 365; // the visits end on the day before `end`, apart from those still in the lot
    QDateTime end = QDateTime::currentDateTime();
    int inLot = 300;
    quint32 seed = 20240501;
};

// Appends the plan's visits to 数据表, in one transaction. `progress` hears the
// number written so far now and then. Throws DbError.
void fill(Db &db, const Plan &plan, const std::function<void(qint64 written)> &progress = {});

} // namespace VisitFill
