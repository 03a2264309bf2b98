#pragma once

#include <QDateTime>
#include <QString>

class Db;

// The three visit counters of the main window's toolbar. The database counts
// (count(*) over the indexed time columns); no rows are fetched.
class VisitCounters
{
public:
    // Entries strictly after midnight at the start of the month's first day.
    static qint64 thisMonth(Db &db, const QDateTime &now);
    // Entries, and releases, from midnight today on.
    static qint64 enteredToday(Db &db, const QDateTime &now);
    static qint64 leftToday(Db &db, const QDateTime &now);

    // The labels before the first refresh, and after it.
    static QString initialMonthText();
    static QString initialEnteredText();
    static QString initialLeftText();
    static QString monthText(qint64 count);
    static QString enteredText(qint64 count);
    static QString leftText(qint64 count);
};
