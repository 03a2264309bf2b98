/*
 * Writes the day's backup of the database and proves it whole before it takes the day's name.
 * write picks the target from the day and from whether the database is on a server. It copies into
 * a ".partial" file beside the target, using the engine's online backup for a file or pg_dump for
 * a server, then verifies that file and renames it over the target. A scope guard removes the
 * partial file on any throw. verify tells the two kinds apart by the dump's leading letters: a
 * dump is listed by pg_restore, and an encrypted file is opened and checked.
 */
#include "data/Backup.h"

#include "data/Db.h"
#include "data/SqlCipherDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStringTokenizer>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// How long a backup waits for stations that hold the file's lock, as a station does.
constexpr qint64 LockWaitMs = 30000;

QString partialName(const QString &target)
{
    return target + QStringLiteral(".partial");
}

void removeFile(const QString &path)
{
    // The empty suffix removes the file itself and "-journal" any journal beside it; a file that
    // is not there is not an error.
    for (const QString &suffix : {QString(), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

sqlite3 *handleOf(Db &db)
{
    // A connection of another driver, or one not open, throws here rather than handing null to the
    // backup calls.
    auto *driver = qobject_cast<SqlCipherDriver *>(db.database().driver());
    if (!driver || !driver->connection())
        throw DbError(QStringLiteral("数据库没有打开"));
    return driver->connection();
}

QString engineText(sqlite3 *db, int rc)
{
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    // A null handle, or one whose message is empty or only "not an error", falls back to the
    // engine's generic text for the code.
    return text.isEmpty() || text == u"not an error" ? QString::fromUtf8(sqlite3_errstr(rc)) : text;
}

// The engine's online backup of the file `source` into the new file `copy`, with
// the same key. The source is read by a connection of its own, under one read
// lock from the first page to the last.
void copyFile(const QString &source, const QString &password, const QString &copy)
{
    std::unique_ptr<Db> from = Db::openFile(source, password);
    sqlite3 *to = nullptr;
    // The guard closes the target on every exit, also after a failed open, since the open can hand
    // back a handle even then; closing null does nothing.
    auto closeTarget = qScopeGuard([&] { sqlite3_close_v2(to); });
    int rc = sqlite3_open_v2(QFile::encodeName(copy).constData(), &to,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("无法创建备份文件：%1").arg(copy), engineText(to, rc));
    const QByteArray key = password.toUtf8();
    // The key is set before any page is written, so the copied pages are encrypted with the
    // source's key.
    rc = sqlite3_key(to, key.constData(), int(key.size()));
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("无法设置备份文件的密码"), engineText(to, rc));

    // The backup reads through `from`'s connection, which lives until the function returns, after
    // finish has released the backup.
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", handleOf(*from), "main");
    if (!backup)
        throw DbError(QStringLiteral("无法开始备份"), engineText(to, sqlite3_errcode(to)));
    QElapsedTimer waiting;
    waiting.start();
    do {
        // Every page in one step: the copy is of one moment, however busy the others are.
        rc = sqlite3_backup_step(backup, -1);
        // A step that meets another station's lock is retried every 20 ms until 30 seconds have
        // passed; DONE or any other error ends the loop at once.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QThread::msleep(20);
    } while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waiting.elapsed() < LockWaitMs);
    // Finish always runs to release the backup, but the step's answer is checked first, since it
    // says why the copy stopped.
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        throw DbError(rc == SQLITE_BUSY || rc == SQLITE_LOCKED
                          ? QStringLiteral("其他工作站一直占用着数据库，无法备份")
                          : QStringLiteral("复制数据库时出错"),
                      engineText(to, rc));
    }
    // The step succeeded, yet the copy still fails when finishing it reports an error.
    if (finished != SQLITE_OK)
        throw DbError(QStringLiteral("复制数据库时出错"), engineText(to, finished));
}

// The password reaches the tool through PGPASSWORD instead of its arguments; PGCLIENTENCODING
// makes the output UTF-8, which is how it is decoded below.
QProcessEnvironment serverEnvironment(const QString &password)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), password);
    environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    return environment;
}

// Runs a PostgreSQL client program to its end and returns its standard output.
QString runServerTool(const QString &program, const QStringList &arguments, const QString &password)
{
    QProcess process;
    process.setProcessEnvironment(serverEnvironment(password));
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw DbError(QStringLiteral("无法启动%1，请安装 postgresql-client").arg(program),
                      process.errorString());
    // Nothing is sent to the tool; closing its input keeps it from waiting on it.
    process.closeWriteChannel();
    // The wait has no time limit. A crash is reported apart from a nonzero exit code, which
    // carries the tool's error output.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        throw DbError(QStringLiteral("%1 意外中止").arg(program), process.errorString());
    if (process.exitCode() != 0) {
        throw DbError(QStringLiteral("%1 出错").arg(program),
                      QString::fromUtf8(process.readAllStandardError()).trimmed());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

void dumpServer(const QString &uri, const QString &password, const QString &copy)
{
    // The custom format: compressed, and pg_restore can read its table of contents
    // back to prove it whole. pg_dump reads one snapshot, so the copy is of one moment.
    runServerTool(QStringLiteral("pg_dump"),
                  {QStringLiteral("--format=custom"), QStringLiteral("--file=") + copy,
                   QStringLiteral("--dbname=") + uri},
                  password);
}

void verifyDump(const QString &file, const QString &password)
{
    const QString contents
        = runServerTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, password);
    // Each of the program's two tables needs a TABLE DATA line in the listing, with the name as a
    // whole space-separated word, so a longer name that only contains it does not count.
    for (const QString &table : {QStringLiteral("数据表"), QStringLiteral("设置表")}) {
        bool found = false;
        for (const QStringView line : QStringTokenizer(contents, u'\n')) {
            if (line.contains(u"TABLE DATA") && line.split(u' ').contains(table))
                found = true;
        }
        if (!found)
            throw DbError(QStringLiteral("备份文件里没有%1的数据：%2").arg(table, file));
    }
}

void verifyFile(const QString &file, const QString &password)
{
    std::unique_ptr<Db> copy = Db::openFile(file, password);
    QStringList answers;
    // integrity_check answers one row "ok" for a whole file and one row per problem otherwise;
    // those rows become the error's detail.
    DbRows rows = copy->exec(QStringLiteral("PRAGMA integrity_check"));
    while (rows.next())
        answers.append(rows.text(0));
    if (answers != QStringList {QStringLiteral("ok")})
        throw DbError(QStringLiteral("备份文件已损坏：%1").arg(file), answers.join(QLatin1Char('\n')));
    for (const QString &table : {QStringLiteral("数据表"), QStringLiteral("设置表")}) {
        if (!copy->dialect().tableExists(*copy, table))
            throw DbError(QStringLiteral("备份文件不是停车场数据库：%1").arg(file));
    }
}

} // namespace

namespace Backup {

QString doneMessage()
{
    return QStringLiteral("备份操作完毕!");
}

QString failedMessage(const QString &why)
{
    return QStringLiteral("备份失败：") + why;
}

QString folderName()
{
    return QStringLiteral("BakData");
}

QString offeredFileName()
{
    return QStringLiteral("备份.fdm");
}

QDateTime offeredBackupTime(const QString &programDir)
{
    const QFileInfo file(QDir(programDir).filePath(offeredFileName()));
    // Without the file the zero date-time is returned, which the label shows as such.
    if (!file.exists())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime written = file.lastModified();
    const QTime time = written.time();
    // Seconds are rounded down to even: 10:15:37 becomes 10:15:36.
    return QDateTime(written.date(), QTime(time.hour(), time.minute(), time.second() / 2 * 2));
}

QString offeredBackupTimeLabel(const QString &programDir)
{
    return QStringLiteral("备份时间: ") + offeredBackupTime(programDir).toString(u"yyyy-MM-dd hh:mm:ss");
}

QString targetFile(const QString &programDir, const QDate &day, bool server)
{
    return QDir(programDir)
        .filePath(folderName() + QLatin1Char('/') + day.toString(u"yyyy-MM-dd")
                  + (server ? QStringLiteral(".dump") : QStringLiteral(".fdm")));
}

QString write(Db &db, const QString &password, const QString &programDir, const QDate &day)
{
    const bool server = Db::isServerTarget(db.target());
    const QString target = targetFile(programDir, day, server);
    const QString folder = QFileInfo(target).path();
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("无法创建备份文件夹：%1").arg(folder));
    const QString partial = partialName(target);
    // A partial file left by an earlier failed run is removed first, so the copy starts from
    // nothing instead of opening an old file.
    removeFile(partial);
    auto cleanUp = qScopeGuard([&] { removeFile(partial); });
    if (server)
        dumpServer(db.target(), password, partial);
    else
        copyFile(db.target(), password, partial);
    // The partial file is verified, not the target, so a copy that fails verification never
    // replaces the day's earlier backup.
    verify(partial, password);
    // rename() replaces the day's earlier backup in one step: there is always one whole file.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        throw DbError(QStringLiteral("无法写入备份文件：%1").arg(target),
                      QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Dismissed only after the rename, when the partial name no longer exists; any throw before it
    // leaves the guard to delete the partial file.
    cleanUp.dismiss();
    return target;
}

bool isServerDump(const QString &file)
{
    // pg_dump's custom format begins with these letters; an encrypted file with random bytes.
    QFile in(file);
    // Five bytes are compared; a shorter or unreadable file is not taken for a dump and goes to
    // the encrypted-file check.
    return in.open(QIODevice::ReadOnly) && in.read(5) == "PGDMP";
}

void verify(const QString &file, const QString &password)
{
    if (!QFileInfo(file).isFile())
        throw DbError(QStringLiteral("备份文件不存在：%1").arg(file));
    if (isServerDump(file))
        verifyDump(file, password);
    else
        verifyFile(file, password);
}

} // namespace Backup
