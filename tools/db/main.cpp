// carpark-db: creates and checks the program's encrypted database file.
//
//   carpark-db create PATH [--lot-name NAME] [--admin NAME] [--admin-password PW]
//   carpark-db check PATH
//   carpark-db write-path-ini DIR DATABASE_PATH
//
// The database password comes from CARPARK_DB_PASSWORD or carpark.ini beside the
// program (default "plumtreeok"); --home DIR names the program's folder.

#include "data/AppConfig.h"
#include "data/Db.h"
#include "data/InitialData.h"
#include "data/PathIni.h"
#include "data/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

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

int create(const QString &path, const InitialContent &content)
{
    if (QFileInfo::exists(path)) {
        err() << QStringLiteral("数据库文件已经存在，不会覆盖：") << path << Qt::endl;
        return 1;
    }
    try {
        auto db = Db::createFile(path, AppConfig::databasePassword());
        InitialData::populate(*db, content);
    } catch (const DbError &error) {
        QFile::remove(path); // never leave a half-made file behind
        err() << error.displayText() << Qt::endl;
        return 1;
    }
    out() << QStringLiteral("已创建数据库：") << path << Qt::endl
          << QStringLiteral("管理员帐号：") << content.adminName << QStringLiteral("  密码：")
          << content.adminPassword << QStringLiteral("（请登录后立即修改密码）") << Qt::endl;
    return 0;
}

int check(const QString &path)
{
    try {
        auto db = Db::openFile(path, AppConfig::databasePassword());
        out() << QStringLiteral("引擎：SQLCipher ")
              << db->scalar(QStringLiteral("PRAGMA cipher_version")).toString() << Qt::endl;
        int missing = 0;
        for (const TableDef &table : Schema::tables()) {
            if (!db->dialect().tableExists(*db, table.name)) {
                out() << table.name << QStringLiteral("：缺少此表") << Qt::endl;
                ++missing;
                continue;
            }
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("carpark-db"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("停车场收费系统数据库工具"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("create | check | write-path-ini"));
    parser.addPositionalArgument(QStringLiteral("args"), QStringLiteral("PATH, or DIR DATABASE_PATH"));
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
    AppConfig::setProgramDirOverride(parser.value(home));

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    if (command == u"create" && args.size() == 2) {
        InitialContent content;
        content.lotName = parser.value(lotName);
        content.adminName = parser.value(admin);
        content.adminPassword = parser.value(adminPassword);
        if (content.adminName.isEmpty()) {
            err() << QStringLiteral("管理员帐号不能为空") << Qt::endl;
            return 1;
        }
        return create(args.at(1), content);
    }
    if (command == u"check" && args.size() == 2)
        return check(args.at(1));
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
