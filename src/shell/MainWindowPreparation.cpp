/*
 * Runs the steps after login against the context's database and records each in a Result.
 * Runner::counters opens the connection at the session's path and counts the month, then today's
 * entries and departures. run adds the settings, the log line, the welcome line, the reference
 * lists and the clock-in, and refreshCounters runs only the counter part. Every later step goes
 * through Runner::step, which skips it once a step has failed, so done lists the steps in order up
 * to the first failure.
 */
#include "shell/MainWindowPreparation.h"

#include "common/Clock.h"
#include "data/AppConfig.h"
#include "data/Db.h"
#include "data/Settings.h"
#include "shell/OperationLog.h"
#include "shell/ShellContext.h"
#include "shell/StatusTexts.h"
#include "shell/VisitCounters.h"
#include "shifts/ShiftService.h"

namespace {

using Step = MainWindowPreparation::Step;
using Result = MainWindowPreparation::Result;

// Records each step into the result; once one has failed, the later ones do not run.
class Runner
{
public:
    Runner(ShellContext &context, Result &result)
        : m_context(context)
        , m_result(result)
    {
    }

    // The first database access: a file that cannot be opened or read leads to
    // the offer to put the backup in its place.
    void counters()
    {
        try {
            m_context.useDatabase(m_context.session().databasePath, AppConfig::databasePassword());
            m_result.done.append(Step::OpenDatabase);
            m_result.month = VisitCounters::thisMonth(m_context.db(), m_context.clock().now());
            m_result.done.append(Step::CountMonth);
        } catch (const DbError &error) {
            // If the open was recorded, the failure came from the month's count; otherwise it came
            // from opening.
            m_result.failed = m_result.reached(Step::OpenDatabase) ? Step::CountMonth : Step::OpenDatabase;
            // The backup is a file: a station working on the server has nothing to
            // put in place, so it only says what the server answered.
            if (Db::isServerTarget(m_context.session().databasePath))
                m_result.error = error.displayText();
            else
                m_result.restore = RestoreOffer::run(m_context, AppConfig::programDir());
            return;
        }
        step(Step::CountToday, [this](Db &db) {
            const QDateTime now = m_context.clock().now();
            m_result.enteredToday = VisitCounters::enteredToday(db, now);
            m_result.leftToday = VisitCounters::leftToday(db, now);
        });
    }

    // Wraps one step: it runs the action on the context's connection, and a DbError becomes the
    // failed step and its text.
    template<typename Action>
    void step(Step which, Action action)
    {
        // Once any step has failed, every later one is skipped and not recorded.
        if (m_result.failed)
            return;
        try {
            // Actions that ignore the Db still run here, so a DbError from logging the login or
            // from the clock-in is recorded against their step too.
            action(m_context.db());
        } catch (const DbError &error) {
            m_result.failed = which;
            m_result.error = error.displayText();
            return;
        }
        // Recorded only when the action returns; exceptions other than DbError pass through with
        // nothing recorded.
        m_result.done.append(which);
    }

private:
    ShellContext &m_context;
    Result &m_result;
};

} // namespace

MainWindowPreparation::Result MainWindowPreparation::run(ShellContext &context)
{
    Result result;
    Runner runner(context, result);
    Session &session = context.session();
    ReferenceLists &lists = context.referenceLists();
    // The counters come first; if opening or counting fails, no later step runs.
    runner.counters();
    runner.step(Step::LoadPositionalSettings,
                [&](Db &db) { SettingsStore::loadPositional(db, session.settings); });
    runner.step(Step::LogLogin, [&](Db &) { context.AddLog(OperationLog::loginText()); });
    runner.step(Step::WelcomeLine, [&](Db &) { result.welcomeLine = StatusTexts::welcomeLine(session); });
    runner.step(Step::LoadNamedSettings, [&](Db &db) { SettingsStore::loadNamed(db, session.settings); });
    runner.step(Step::LoadCategories, [&](Db &db) { lists.categories = ReferenceLists::loadCategories(db); });
    runner.step(Step::LoadUnits, [&](Db &db) { lists.units = ReferenceLists::loadUnits(db); });
    runner.step(Step::LoadAccounts, [&](Db &db) { lists.accounts = ReferenceLists::loadAccounts(db); });
    runner.step(Step::ClockIn,
                [&](Db &) { result.clockInMessage = ShiftService::clockIn(context).value_or(QString()); });
    return result;
}

MainWindowPreparation::Result MainWindowPreparation::refreshCounters(ShellContext &context)
{
    Result result;
    Runner(context, result).counters();
    return result;
}

QList<MainWindowPreparation::Step> MainWindowPreparation::allSteps()
{
    // In the same order as run performs them.
    return {Step::OpenDatabase,           Step::CountMonth,     Step::CountToday,
            Step::LoadPositionalSettings, Step::LogLogin,       Step::WelcomeLine,
            Step::LoadNamedSettings,      Step::LoadCategories, Step::LoadUnits,
            Step::LoadAccounts,           Step::ClockIn};
}
