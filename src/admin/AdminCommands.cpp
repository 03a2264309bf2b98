/*
 * Wraps the backup, the database upgrade and the start of the restore program, so that each one
 * reports to the operator through the context's prompter and returns whether it worked. A DbError
 * from the backup or the upgrade is caught and shown here rather than thrown on.
 */
#include "admin/AdminCommands.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/Backup.h"
#include "data/DatabaseUpgrade.h"
#include "data/Db.h"
#include "shell/ShellContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace AdminCommands {

bool backUp(ShellContext &context, const QString &programDir, const QString &password)
{
    try {
        // The day comes from the context's clock, so that clock decides which day's backup file is
        // written.
        Backup::write(context.db(), password, programDir, context.clock().now().date());
    } catch (const DbError &error) {
        context.prompter().warn(Backup::failedMessage(error.displayText()));
        return false;
    }
    context.prompter().inform(Backup::doneMessage());
    return true;
}

bool upgrade(ShellContext &context)
{
    try {
        DatabaseUpgrade::run(context.db());
    } catch (const DbError &error) {
        context.prompter().warn(error.displayText());
        return false;
    }
    context.prompter().inform(DatabaseUpgrade::doneMessage());
    return true;
}

QString restoreProgramName()
{
    return QStringLiteral("carpark-restore");
}

QString restoreNotStartedMessage(const QString &program)
{
    return QStringLiteral("无法启动恢复程序：") + program;
}

bool startRestoreProgram(ShellContext &context, const QString &programDir, const QString &databasePath,
                         const QString &executableDir)
{
    // An empty executableDir falls back to programDir.
    const QString program
        = QDir(executableDir.isEmpty() ? programDir : executableDir).filePath(restoreProgramName());
    const QStringList arguments
        = {QStringLiteral("--home"),     programDir,
           QStringLiteral("--database"), databasePath,
           QStringLiteral("--wait-for"), QString::number(QCoreApplication::applicationPid())};
    // The arguments include this process's id after --wait-for. A successful start lets the caller
    // end the run, so the database file becomes free.
    if (!QProcess::startDetached(program, arguments)) {
        context.prompter().warn(restoreNotStartedMessage(program));
        return false;
    }
    return true;
}

} // namespace AdminCommands
