#pragma once

#include "shell/ShellFixture.h"

#include <QSqlError>
#include <QSqlQuery>

// The shell fixture with the card tables read back as text, and a way to make
// the database refuse one kind of write, as a full disk or a lost connection would.
namespace CardFixture {

// Every row of the three card tables and the log, as "col|col|..." lines.
inline QStringList snapshot(Db &db)
{
    QStringList lines;
    const QStringList statements = {
        QStringLiteral(
            "select 卡号,车牌号,车辆类型,车主名,电话,月费,注册时间,缴费时间,到期时间,余额,充值时间 "
            "from 月卡表 order by 卡号"),
        QStringLiteral(
            "select 编号,卡号,车牌号,车辆类型,车主名,月费,操作员,缴费时间,到期时间 from 缴费记录表 "
            "order by 编号"),
        QStringLiteral(
            "select 编号,卡号,车牌号,车主名,车辆类型,充值金额,最新金额,操作员,充值时间 from 充值记录表 "
            "order by 编号"),
        QStringLiteral("select 操作员,操作,时间 from 日志表 order by 时间"),
    };
    for (const QString &statement : statements) {
        DbRows rows = db.exec(statement);
        while (rows.next()) {
            QStringList cells;
            for (int i = 0; i < rows.columnCount(); ++i)
                cells.append(rows.text(i));
            lines.append(cells.join(u'|'));
        }
        lines.append(QStringLiteral("--"));
    }
    return lines;
}

// From now on the database refuses `event` ("INSERT", "UPDATE", "DELETE") on `table`.
inline void refuse(Db &db, const QString &event, const QString &table)
{
    QSqlQuery query(db.database());
    const QString name = QStringLiteral("refuse_%1").arg(event.toLower());
    QStringList statements;
    if (db.dialect().name() == u"PostgreSQL") {
        statements << QStringLiteral("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger AS $$ "
                                     "BEGIN RAISE EXCEPTION 'write refused'; END $$ LANGUAGE plpgsql")
                   << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON \"%3\" FOR EACH ROW EXECUTE FUNCTION "
                                     "refuse_write()")
                          .arg(name, event, table);
    } else {
        statements << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON \"%3\" BEGIN SELECT RAISE(ABORT, "
                                     "'write refused'); END")
                          .arg(name, event, table);
    }
    for (const QString &statement : statements) {
        if (!query.exec(statement))
            qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    }
}

inline void addCard(Db &db, const QString &card, const QString &plate, qint64 balance = 0,
                    const QString &expiry = QStringLiteral("2024-06-01 00:00:00"))
{
    db.execute(
        QStringLiteral("insert into 月卡表(卡号,车牌号,车辆类型,车主名,电话,月费,注册时间,缴费时间,到期时间,"
                       "余额) values(:c,:p,'小车','张三','138',100,'2024-01-01 08:00:00',"
                       "'2024-01-01 08:00:00',:e,:b)"),
        {{QStringLiteral(":c"), card},
         {QStringLiteral(":p"), plate},
         {QStringLiteral(":e"), expiry},
         {QStringLiteral(":b"), balance}});
}

inline qint64 count(Db &db, const QString &table)
{
    return db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toLongLong();
}

} // namespace CardFixture
