#pragma once

#include <QString>

class ShellContext;

// The menu's administration commands, each one call that tells the operator how
// it went. The database password is the one the program opened the database with.
namespace AdminCommands {

// "备份数据库": writes and proves the day's backup ("BakData/<date>.fdm", or
// ".dump" on the server), then shows "备份操作完毕!"; a failure shows
// "备份失败：" + why instead. Returns whether the backup succeeded.
bool backUp(ShellContext &context, const QString &programDir, const QString &password);

// "更新数据库": the upgrade, then "数据库更新完毕，请重启软件。", or the database's
// text when a step failed (nothing is changed then). Returns whether it succeeded.
bool upgrade(ShellContext &context);

QString restoreProgramName(); // "carpark-restore"
// "无法启动恢复程序：" + the program's path.
QString restoreNotStartedMessage(const QString &program);
// "恢复数据库": starts the restore program without waiting for it, telling it the
// program folder and the database in use (`databasePath`, a file). The program
// is looked for in `executableDir`, the folder of the running executable, which
// is the program folder unless the run was given another (--home). True when it
// started: the caller then ends the run (ShellRequests::mainWindowCloseRequested)
// so that the file is free. When it cannot start, says so and returns false; the
// run goes on.
bool startRestoreProgram(ShellContext &context, const QString &programDir, const QString &databasePath,
                         const QString &executableDir = {});

} // namespace AdminCommands
