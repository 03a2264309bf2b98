// carpark-db: creates, checks and copies the program's database.
//
//   carpark-db create TARGET [--lot-name NAME] [--admin NAME] [--admin-password PW]
//   carpark-db check TARGET
//   carpark-db copy SOURCE TARGET
//   carpark-db write-path-ini DIR DATABASE_PATH
//
// A TARGET is an encrypted file's path or a server "postgresql://user@host:port/dbname".
// The password of the file and of the server account comes from CARPARK_DB_PASSWORD
// or carpark.ini beside the program (default "plumtreeok"), never from the command
// line or the URI; --home DIR names the program's folder.

#include "data/AppConfig.h"
#include "data/DatabaseCopy.h"
#include "data/Db.h"
#include "data/InitialData.h"
#include "data/PathIni.h"
#include "data/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

// One stream on stdout shared by every command; as a function-local static it is made on first use
// and kept, so results written from different functions go through one buffer in the order they
// were written.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Errors and the progress line of copy go to stderr, so stdout carries only the results and can be
// redirected on its own.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// A new, empty database: a file that does not exist yet, or a server database
// without the program's tables. Throws DbError.
std::unique_ptr<Db> newDatabase(const QString &target)
{
    // A file is refused before Db::create touches the path. A server target can only be judged
    // after connecting, by looking for the program's tables. If that check throws, the returned
    // pointer has not been handed out yet and the connection is dropped with it.
    if (!Db::isServerTarget(target) && QFileInfo::exists(target))
        throw DbError(QStringLiteral("数据库文件已经存在，不会覆盖：%1").arg(target));
    auto db = Db::create(target, AppConfig::databasePassword());
    if (DatabaseCopy::holdsProgramTables(*db))
        throw DbError(QStringLiteral("数据库里已经有停车场的数据表，不会覆盖：%1").arg(target));
    return db;
}

// Returns 0 on success and 1 on any DbError, printing the error's display text.
int create(const QString &path, const InitialContent &content)
{
    bool made = false;
    try {
        auto db = newDatabase(path);
        // Set only after newDatabase returns. If newDatabase threw because the file already
        // existed, the catch below must not delete that file.
        made = true;
        InitialData::populate(*db, content); // one transaction: on the server it leaves nothing behind
    } catch (const DbError &error) {
        // Unwinding has already destroyed db when this handler runs, so the file is closed by the
        // time it is removed.
        if (made && !Db::isServerTarget(path))
            QFile::remove(path); // never leave a half-made file behind
        err() << error.displayText() << Qt::endl;
        return 1;
    }
    // The administrator's password is printed in plain text, as given by --admin-password or taken
    // from the defaults.
    out() << QStringLiteral("已创建数据库：") << path << Qt::endl
          << QStringLiteral("管理员帐号：") << content.adminName << QStringLiteral("  密码：")
          << content.adminPassword << QStringLiteral("（请登录后立即修改密码）") << Qt::endl;
    return 0;
}

// Exit codes: 0 when every table and column of Schema is present, 2 when any is missing, and 1
// when opening or a query throws DbError.
int check(const QString &path)
{
    try {
        auto db = Db::open(path, AppConfig::databasePassword());
        out() << QStringLiteral("引擎：") << db->dialect().name() << QLatin1Char(' ')
              << db->scalar(Db::isServerTarget(path) ? QStringLiteral("SHOW server_version")
                                                     : QStringLiteral("PRAGMA cipher_version"))
                     .toString()
              << Qt::endl;
        // Counts one for each missing table and one for each missing column. For example, one
        // absent table plus two absent columns in another table gives 3, and the exit code 2.
        int missing = 0;
        for (const TableDef &table : Schema::tables()) {
            if (!db->dialect().tableExists(*db, table.name)) {
                out() << table.name << QStringLiteral("：缺少此表") << Qt::endl;
                ++missing;
                // The row count and column checks would query a table that is not there, so they
                // are skipped.
                continue;
            }
            // The name is passed through Dialect::quoted so it is used as an identifier in the SQL
            // text; it comes from Schema, not from the command line.
            const qint64 rows
                = db->scalar(QStringLiteral("select count(*) from %1").arg(Dialect::quoted(table.name)))
                      .toLongLong();
            QStringList absent;
            for (const ColumnDef &column : table.columns) {
                if (!db->dialect().columnExists(*db, table.name, column.name))
                    absent.append(column.name);
            }
            out() << table.name << QStringLiteral("：") << rows << QStringLiteral(" 行");
            if (!absent.isEmpty())
                out() << QStringLiteral("，缺少列 ") << absent.join(QStringLiteral("、"));
            out() << Qt::endl;
            missing += int(absent.size());
        }
        return missing ? 2 : 0;
    } catch (const DbError &error) {
        err() << error.displayText() << Qt::endl;
        return 1;
    }
}

// Exit codes: 0 when the copy matches, 2 when counts or totals differ, and 1 on DbError. In the
// case of 2 the target is kept; only a DbError removes a target file made here.
int copy(const QString &sourceTarget, const QString &targetTarget)
{
    bool made = false;
    try {
        auto source = Db::open(sourceTarget, AppConfig::databasePassword());
        auto target = newDatabase(targetTarget);
        made = true;
        QString current;
        // Each report rewrites one stderr line with '\r'. When the table changes, a newline first
        // keeps the previous table's last line. Because current starts empty, no blank line comes
        // before the first table.
        const DatabaseCopy::Result result
            = DatabaseCopy::copy(*source, *target, [&](const QString &table, qint64 done, qint64 total) {
                  if (table != current && !current.isEmpty())
                      err() << Qt::endl;
                  current = table;
                  err() << QStringLiteral("\r复制 %1：%2 / %3 行").arg(table).arg(done).arg(total)
                        << Qt::flush;
              });
        // Ends the last progress line before the per-table results appear.
        err() << Qt::endl;
        for (const DatabaseCopy::TableCount &count : result.counts) {
            out() << count.table << QStringLiteral("：源 ") << count.source << QStringLiteral(" 行，目标 ")
                  << count.target << QStringLiteral(" 行") << (count.source == count.target ? "" : "  ✗")
                  << Qt::endl;
        }
        out() << QStringLiteral("数据表总额：源 ") << result.sourceTotal << QStringLiteral("，目标 ")
              << result.targetTotal << Qt::endl;
        if (!result.matches()) {
            err() << QStringLiteral("复制后的行数或总额不一致！") << Qt::endl;
            return 2;
        }
        out() << QStringLiteral("复制完成。") << Qt::endl;
        return 0;
    } catch (const DbError &error) {
        if (made && !Db::isServerTarget(targetTarget))
            QFile::remove(targetTarget);
        // The leading endl ends a progress line the error may have interrupted.
        err() << Qt::endl << error.displayText() << Qt::endl;
        return 1;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("carpark-db"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("停车场收费系统数据库工具"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("create | check | copy | write-path-ini"));
    parser.addPositionalArgument(QStringLiteral("args"),
                                 QStringLiteral("TARGET, SOURCE TARGET, or DIR DATABASE_PATH "
                                                "(TARGET: file path or postgresql://user@host:port/dbname)"));
    // A default-constructed InitialContent gives the options' default values, so parser.value
    // returns them when an option is absent.
    const InitialContent defaults;
    QCommandLineOption lotName(QStringLiteral("lot-name"), QStringLiteral("停车场名字"),
                               QStringLiteral("NAME"), defaults.lotName);
    QCommandLineOption admin(QStringLiteral("admin"), QStringLiteral("管理员帐号"), QStringLiteral("NAME"),
                             defaults.adminName);
    QCommandLineOption adminPassword(QStringLiteral("admin-password"), QStringLiteral("管理员密码"),
                                     QStringLiteral("PASSWORD"), defaults.adminPassword);
    QCommandLineOption home(QStringLiteral("home"), QStringLiteral("程序文件夹"), QStringLiteral("DIR"));
    parser.addOptions({lotName, admin, adminPassword, home});
    parser.process(app);
    // This runs before any command, since the commands read the database password through
    // AppConfig. parser.value(home) is an empty string when --home is not given.
    AppConfig::setProgramDirOverride(parser.value(home));

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    // Each command needs its exact number of arguments. Any other combination falls through to
    // showHelp(1), which prints the help and exits with code 1.
    if (command == u"create" && args.size() == 2) {
        InitialContent content;
        content.lotName = parser.value(lotName);
        content.adminName = parser.value(admin);
        content.adminPassword = parser.value(adminPassword);
        // Only the administrator's name must be non-empty; an empty password or lot name is passed
        // on as it is.
        if (content.adminName.isEmpty()) {
            err() << QStringLiteral("管理员帐号不能为空") << Qt::endl;
            return 1;
        }
        return create(args.at(1), content);
    }
    if (command == u"check" && args.size() == 2)
        return check(args.at(1));
    if (command == u"copy" && args.size() == 3)
        return copy(args.at(1), args.at(2));
    if (command == u"write-path-ini" && args.size() == 3) {
        try {
            PathIni::write(args.at(1), args.at(2));
            return 0;
        } catch (const DbError &error) {
            err() << error.displayText() << Qt::endl;
            return 1;
        }
    }
    parser.showHelp(1);
}
