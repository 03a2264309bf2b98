// carpark-restore: puts one of the dated backups in "BakData" in place of the
// database file, keeping the current one as "<file>.before-restore-<time>".
//
//   carpark-restore                 the window: the backups, newest first; "恢复"
//   carpark-restore --list          the backups, newest first: written, size, path
//   carpark-restore FILE            checks FILE and puts it in place
//
// --home DIR names the program's folder (default: this program's), --database
// PATH the database file (default: Path.INI's, else ProjData.fdm there),
// --wait-for PID waits for the main program to end first. The database password
// comes from CARPARK_DB_PASSWORD or carpark.ini, as for the main program. A server
// database is restored with pg_restore from its ".dump" backup instead.

#include "RestoreWindow.h"

#include "data/AppConfig.h"
#include "data/Backup.h"
#include "data/BackupRestore.h"
#include "data/Db.h"
#include "data/PathIni.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/QtTranslation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <csignal>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

QString serverMessage(const QString &database)
{
    return QStringLiteral(
               "数据库在服务器上（%1），请用 pg_restore 从 BakData 里的 .dump 备份恢复：\n"
               "pg_restore --clean --if-exists --single-transaction --dbname=<数据库地址> <备份文件>")
        .arg(database);
}

// The database the main program opens: Path.INI's file, else ProjData.fdm.
QString defaultDatabase(const QString &programDir)
{
    try {
        return PathIni::resolve(programDir, PathIni::read(programDir));
    } catch (const DbError &) {
        return QDir(programDir).filePath(QStringLiteral("ProjData.fdm"));
    }
}

// The main program hands over and ends; the file is free only once it has.
void waitForEnd(qint64 pid)
{
    QDeadlineTimer deadline(30000);
    while (pid > 0 && ::kill(pid_t(pid), 0) == 0 && !deadline.hasExpired())
        QThread::msleep(100);
}

int list(const QString &folder)
{
    const QLocale locale(QLocale::Chinese, QLocale::China);
    for (const BackupRestore::Entry &entry : BackupRestore::list(folder)) {
        out() << entry.written.toString(u"yyyy-MM-dd HH:mm:ss") << QStringLiteral("  ")
              << locale.formattedDataSize(entry.size).rightJustified(10) << QStringLiteral("  ")
              << QDir::toNativeSeparators(entry.path) << Qt::endl;
    }
    return 0;
}

int restore(const QString &backup, const QString &database, const QString &password)
{
    try {
        const QString kept = BackupRestore::restore(backup, database, password, QDateTime::currentDateTime());
        out() << BackupRestore::restoredMessage() << Qt::endl;
        if (!kept.isEmpty())
            out() << QStringLiteral("原来的数据库保留为：") << QDir::toNativeSeparators(kept) << Qt::endl;
        return 0;
    } catch (const DbError &error) {
        err() << error.displayText() << Qt::endl;
        return 1;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("carpark-restore"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("停车场收费系统：从备份恢复数据库"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("要恢复的备份文件"),
                                 QStringLiteral("[FILE]"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("列出备份文件，最新的在前"));
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("程序文件夹"),
                                  QStringLiteral("DIR"));
    const QCommandLineOption databaseOption(QStringLiteral("database"), QStringLiteral("数据库文件"),
                                            QStringLiteral("PATH"));
    const QCommandLineOption waitFor(QStringLiteral("wait-for"), QStringLiteral("先等这个进程结束"),
                                     QStringLiteral("PID"));
    parser.addOptions({listOption, home, databaseOption, waitFor});
    parser.process(app);
    AppConfig::setProgramDirOverride(parser.value(home));

    const QString programDir = AppConfig::programDir();
    const QString folder = QDir(programDir).filePath(Backup::folderName());
    const QString database
        = parser.isSet(databaseOption) ? parser.value(databaseOption) : defaultDatabase(programDir);
    const QStringList files = parser.positionalArguments();
    const bool windowed = !parser.isSet(listOption) && files.isEmpty();
    if (windowed)
        QtTranslation::installChinese(app);
    waitForEnd(parser.value(waitFor).toLongLong());

    if (parser.isSet(listOption))
        return list(folder);
    if (Db::isServerTarget(database)) {
        if (windowed) {
            MessageBoxPrompter prompter;
            prompter.warn(serverMessage(database), RestoreWindow::caption());
        } else {
            err() << serverMessage(database) << Qt::endl;
        }
        return 2;
    }
    const QString password = AppConfig::databasePassword();
    if (files.size() == 1)
        return restore(files.first(), database, password);
    if (!files.isEmpty())
        parser.showHelp(1);

    MessageBoxPrompter prompter;
    prompter.setApplicationTitle(RestoreWindow::caption());
    RestoreWindow window(prompter, folder, database, password);
    window.show();
    window.exec();
    return 0;
}
