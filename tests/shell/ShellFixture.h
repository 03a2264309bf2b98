#pragma once

#include "data/AppConfig.h"
#include "data/Db.h"
#include "data/PasswordHash.h"
#include "shell/ShellContext.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QStringList>

// A program folder holding a fresh database (the initial rows: administrator
// "admin"/"admin", settings, categories, units), the test seams, and a shell
// context logged in as the administrator on a connection of its own.
class ShellFixture
{
public:
    ShellFixture()
    {
        AppConfig::setProgramDirOverride(database.dir());
        qputenv("CARPARK_DB_PASSWORD", TestDatabase::password().toUtf8());
        database.close();
        context.setDb(Db::open(database.path(), TestDatabase::password()));
        Session &session = context.session();
        session.currentOperator = QStringLiteral("admin");
        session.currentPassword = QStringLiteral("admin");
        session.currentPermission = Session::administratorPermission();
        session.settings.lotName = QStringLiteral("澜岫停车场");
        session.databasePathAsWritten = writtenPath();
        session.databasePath = database.path();
    }
    ~ShellFixture() { AppConfig::setProgramDirOverride(QString()); }

    TestDatabase database {TestDatabase::WithInitialRows};
    ScriptedPrompter prompter;
    FakeClock clock;
    ShellContext context {prompter, clock};

    Db &db() { return context.db(); }
    // Line 2 of Path.INI that names the fixture's database: the default file name,
    // or the server's URI when the run is on the server.
    QString writtenPath() const
    {
        return TestDatabase::onServer() ? database.path() : QStringLiteral("ProjData.fdm");
    }
    QString dir() const { return database.dir(); }

    // A second connection on the fixture's file, for a window that opens its own.
    std::unique_ptr<Db> newConnection() const { return Db::open(database.path(), TestDatabase::password()); }

    void logInAs(const QString &name, const QString &permission)
    {
        context.session().currentOperator = name;
        context.session().currentPermission = permission;
    }

    // Fast hashes: the iteration count is stored with the hash.
    static QString hashed(const QString &password) { return PasswordHash::hash(password, 1000); }

    static void addAccount(Db &db, const QString &name, const QVariant &storedPassword,
                           const QString &permission, const QVariant &time = QVariant())
    {
        db.execute(QStringLiteral("insert into 登陆表(帐号,密码,权限,时间) values(:a,:p,:r,:t)"),
                   {{QStringLiteral(":a"), name},
                    {QStringLiteral(":p"), storedPassword},
                    {QStringLiteral(":r"), permission},
                    {QStringLiteral(":t"), time}});
    }

    static void addVisit(Db &db, const QString &entryTime, const QVariant &exitTime = QVariant())
    {
        db.execute(QStringLiteral("insert into 数据表(车牌号,进入时间,离开时间) values(:p,:e,:x)"),
                   {{QStringLiteral(":p"), QStringLiteral("粤B12345")},
                    {QStringLiteral(":e"), entryTime},
                    {QStringLiteral(":x"), exitTime}});
    }

    static void addLogRow(Db &db, const QString &action, const QString &time,
                          const QString &operatorName = QStringLiteral("admin"))
    {
        db.execute(QStringLiteral("insert into 日志表(操作员,操作,时间) values(:o,:a,:t)"),
                   {{QStringLiteral(":o"), operatorName},
                    {QStringLiteral(":a"), action},
                    {QStringLiteral(":t"), time}});
    }

    // "操作员|操作|时间" of every log row in insertion order.
    static QStringList logRows(Db &db)
    {
        DbRows query = db.exec(QStringLiteral("select 操作员, 操作, 时间 from 日志表 order by ID"));
        QStringList rows;
        while (query.next()) {
            rows.append(textOf(query.value(0)) + QLatin1Char('|') + textOf(query.value(1)) + QLatin1Char('|')
                        + textOf(query.value(2)));
        }
        return rows;
    }

    static QString storedPassword(Db &db, const QString &account)
    {
        return textOf(db.scalar(QStringLiteral("select 密码 from 登陆表 where 帐号=:a"),
                                {{QStringLiteral(":a"), account}}));
    }
};
