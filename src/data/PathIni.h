#pragma once

#include <QString>

// Path.INI beside the program: line 1 "[数据库路径]", line 2 the database path as
// the operator last chose it. GB18030 (a superset of GBK) with CR LF line ends.
namespace PathIni {

QString fileName(); // "Path.INI"
QString readError(); // "读取[Path.INI]文件出错"

// Line 2 as written. Throws DbError(readError()) when the file is missing,
// unreadable or has no second line.
QString read(const QString &programDir);
// Replaces the file with the header and `databasePath`. Throws DbError on failure.
void write(const QString &programDir, const QString &databasePath);
// "ProjData.fdm" or "ProjData.FDM" exactly → that name in the program's folder;
// anything else as written.
QString resolve(const QString &programDir, const QString &writtenPath);

} // namespace PathIni
