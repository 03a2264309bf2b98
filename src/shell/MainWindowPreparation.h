#pragma once

#include "shell/RestoreOffer.h"

#include <QList>
#include <QString>

#include <optional>

class ShellContext;

// What the main window does with the database after the login, in this order:
// the connection becomes the one on the path the login chose, the counters are
// refreshed, the settings loaded, the login logged, the welcome line made, the
// reference lists read into the context and the operator clocked in (the shift
// left open is continued, or one begins). The first failure ends it, and the
// statements before it stay in effect. When the database cannot be opened or
// the month not counted, the restore offer is made instead of an error.
//
// The window shows what the result says; it never reads the database itself.
class MainWindowPreparation
{
public:
    enum class Step
    {
        OpenDatabase,
        CountMonth,
        CountToday,
        LoadPositionalSettings,
        LogLogin, // "登陆系统"
        WelcomeLine,
        LoadNamedSettings,
        LoadCategories,
        LoadUnits,
        LoadAccounts,
        ClockIn, // the operator's shift: continued or begun
    };

    struct Result
    {
        QList<Step> done; // in the order run
        std::optional<Step> failed; // nothing after it ran
        QString error; // the database's text for a failure the window shows
        // Made when opening or the month's count failed; the window shows no error then.
        std::optional<RestoreOffer::Outcome> restore;

        qint64 month = 0;
        qint64 enteredToday = 0;
        qint64 leftToday = 0;
        QString welcomeLine;
        // The clock-in continued a shift left open: the window tells the operator.
        QString clockInMessage;

        bool reached(Step step) const { return done.contains(step); }
        bool complete() const { return !failed.has_value(); }
    };

    // Every step, once after the login.
    static Result run(ShellContext &context);
    // The counters only (the menu's "刷新进出车辆数"): opening, the month, today.
    static Result refreshCounters(ShellContext &context);

    static QList<Step> allSteps();
};
