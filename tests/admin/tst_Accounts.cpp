/*
 * Tests the account and unit rules of Accounts and Units against a TestDatabase. Helpers read 登陆表
 * directly by 帐号, so IDs and stored passwords are checked without going through Accounts, while
 * accounts() and units() flatten what Accounts::load and Units::load return into comparable
 * strings. The data-driven slots check that Accounts::store and Accounts::remove return an empty
 * string when they accept and the expected refusal text otherwise, leaving the accounts unchanged
 * on a refusal. WithInitialRows starts with one account, admin with permission 管理员; SchemaOnly
 * starts with empty tables.
 */
#include "admin/Accounts.h"
#include "admin/Units.h"
#include "data/PasswordHash.h"

#include "support/TestDatabase.h"

#include <QTest>

using Accounts::Account;

namespace {

// Permission texts as stored in 权限 and as they appear in the strings of accounts().
const QString Admin = QStringLiteral("管理员");
const QString Operator = QStringLiteral("操作员");

// Looks the account up by 帐号 straight in the table, independent of Accounts.
qint64 idOf(Db &db, const QString &name)
{
    return integerOf(
        db.scalar(QStringLiteral("select ID from 登陆表 where 帐号=:a"), {{QStringLiteral(":a"), name}}),
        QStringLiteral("ID"));
}

// The raw 密码 column, so the tests see exactly what was stored.
QString storedPassword(Db &db, const QString &name)
{
    return textOf(
        db.scalar(QStringLiteral("select 密码 from 登陆表 where 帐号=:a"), {{QStringLiteral(":a"), name}}));
}

// "帐号:权限" of every account in ID order.
QStringList accounts(Db &db)
{
    QStringList result;
    for (const Account &a : Accounts::load(db))
        result.append(a.name + QLatin1Char(':') + a.permission);
    return result;
}

// One "车属单位|车位信息" string per row, sorted so the comparisons do not depend on row order; a row of
// NULLs reads as "|".
QStringList units(Db &db)
{
    QStringList result;
    for (const Units::Unit &u : Units::load(db))
        result.append(u.unit + QLatin1Char('|') + u.space);
    result.sort();
    return result;
}

// Sorts the expected list the same way units() sorts its result.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestAccounts : public QObject
{
    Q_OBJECT

private slots:
    void newAccountHasTheEmptyPasswordHashed();
    void storeRefusals_data();
    void storeRefusals();
    void removal_data();
    void removal();
    void fileWithoutAdministratorIsNotBlocked();
    void resetPasswordIsASetting_data();
    void resetPasswordIsASetting();
    void unitsAreEditedOneRowAtATime();
};

void TestAccounts::newAccountHasTheEmptyPasswordHashed()
{
    TestDatabase t(TestDatabase::WithInitialRows);
    // ID 0 marks a new account; store fills in the new ID, checked just below.
    Account clerk {0, QStringLiteral("clerk"), Operator};
    QCOMPARE(Accounts::store(t.db(), clerk), QString());
    QCOMPARE(clerk.id, idOf(t.db(), QStringLiteral("clerk")));
    const QString stored = storedPassword(t.db(), QStringLiteral("clerk"));
    QVERIFY(PasswordHash::isHashed(stored));
    // A new account's password is the empty one, stored hashed, and the reset default does not
    // match it.
    QVERIFY(PasswordHash::verify(QString(), stored));
    QVERIFY(!PasswordHash::verify(QStringLiteral("731"), stored));

    // Editing the account keeps its password.
    clerk.name = QStringLiteral("clerk2");
    // The same ID updates the row instead of inserting one, and leaves 密码 untouched.
    QCOMPARE(Accounts::store(t.db(), clerk), QString());
    QCOMPARE(storedPassword(t.db(), QStringLiteral("clerk2")), stored);
    QCOMPARE(accounts(t.db()),
             QStringList({QStringLiteral("admin:管理员"), QStringLiteral("clerk2:操作员")}));
}

void TestAccounts::storeRefusals_data()
{
    // An empty value edits a new account with ID 0 instead of an existing one.
    QTest::addColumn<QString>("account"); // the account edited; empty: a new one
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("permission");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("last administrator demoted")
        << "admin"
        << "admin" << Operator << Accounts::lastAdministratorMessage();
    // Demoting is allowed while another administrator remains; boss is added only for this row.
    QTest::newRow("second administrator demoted") << "boss"
                                                  << "boss" << Operator << QString();
    QTest::newRow("administrator renamed") << "admin"
                                           << "root" << Admin << QString();
    QTest::newRow("empty name") << ""
                                << "" << Operator << Accounts::emptyNameMessage();
    // Renaming clerk to a taken name is refused, naming the name that is taken.
    QTest::newRow("name of another account")
        << "clerk"
        << "admin" << Operator << Accounts::duplicateNameMessage(QStringLiteral("admin"));
    QTest::newRow("new account with a taken name")
        << ""
        << "clerk" << Operator << Accounts::duplicateNameMessage(QStringLiteral("clerk"));
    // A permission outside the offered ones is refused.
    QTest::newRow("permission not offered")
        << "clerk"
        << "clerk"
        << "超级" << Accounts::unknownPermissionMessage(QStringLiteral("超级"));
}

void TestAccounts::storeRefusals()
{
    QFETCH(QString, account);
    QFETCH(QString, name);
    QFETCH(QString, permission);
    QFETCH(QString, refusal);

    TestDatabase t(TestDatabase::WithInitialRows);
    Account clerk {0, QStringLiteral("clerk"), Operator};
    QCOMPARE(Accounts::store(t.db(), clerk), QString());
    // The data tag picks the one case that needs a second administrator.
    if (QTest::currentDataTag() == QByteArray("second administrator demoted")) {
        Account boss {0, QStringLiteral("boss"), Admin};
        QCOMPARE(Accounts::store(t.db(), boss), QString());
    }
    const QStringList before = accounts(t.db());

    Account edited {account.isEmpty() ? 0 : idOf(t.db(), account), name, permission};
    QCOMPARE(Accounts::store(t.db(), edited), refusal);
    // Accepted: the edited name and permission are now in the list.
    if (refusal.isEmpty()) {
        QVERIFY(accounts(t.db()).contains(name + QLatin1Char(':') + permission));
        return;
    }
    // Refused: the accounts are exactly as before.
    QCOMPARE(accounts(t.db()), before);
}

void TestAccounts::removal_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("left");

    // Removing the only administrator is refused and both accounts remain.
    QTest::newRow("the last administrator")
        << "admin" << Accounts::lastAdministratorMessage()
        << QStringList({QStringLiteral("admin:管理员"), QStringLiteral("clerk:操作员")});
    QTest::newRow("an operator") << "clerk" << QString() << QStringList({QStringLiteral("admin:管理员")});
}

void TestAccounts::removal()
{
    QFETCH(QString, removed);
    QFETCH(QString, refusal);
    QFETCH(QStringList, left);

    TestDatabase t(TestDatabase::WithInitialRows);
    Account clerk {0, QStringLiteral("clerk"), Operator};
    QCOMPARE(Accounts::store(t.db(), clerk), QString());
    QCOMPARE(Accounts::remove(t.db(), idOf(t.db(), removed)), refusal);
    QCOMPARE(accounts(t.db()), left);
    // An account another station removed already is no error.
    QCOMPARE(Accounts::remove(t.db(), 99999), QString());
}

void TestAccounts::fileWithoutAdministratorIsNotBlocked()
{
    // An older file may have none: its accounts can still be put right.
    TestDatabase t(TestDatabase::WithInitialRows);
    // Makes every account an operator, so the file has no administrator left.
    t.db().execute(QStringLiteral("update 登陆表 set 权限='操作员'"));
    Account clerk {0, QStringLiteral("clerk"), Operator};
    // Storing and removing an operator still succeed though no administrator exists.
    QCOMPARE(Accounts::store(t.db(), clerk), QString());
    QCOMPARE(Accounts::remove(t.db(), clerk.id), QString());
    // Promoting admin back is accepted; after that, removing it is refused as the last
    // administrator.
    Account admin {idOf(t.db(), QStringLiteral("admin")), QStringLiteral("admin"), Admin};
    QCOMPARE(Accounts::store(t.db(), admin), QString());
    QCOMPARE(Accounts::remove(t.db(), admin.id), Accounts::lastAdministratorMessage());
}

void TestAccounts::resetPasswordIsASetting_data()
{
    // A null value leaves the 重置密码 row untouched, an empty one empties it, and "-" deletes it.
    QTest::addColumn<QString>("setting"); // "-": the row is missing
    QTest::addColumn<QString>("expected");
    QTest::newRow("new database") << QString() << "731";
    QTest::newRow("changed by the site") << "8888"
                                         << "8888";
    QTest::newRow("row emptied") << ""
                                 << "731";
    QTest::newRow("row missing in an older file") << "-"
                                                  << "731";
}

void TestAccounts::resetPasswordIsASetting()
{
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    TestDatabase t(TestDatabase::WithInitialRows);
    // Tells the null setting from the empty one: only the latter updates the row.
    if (setting == u"-") {
        t.db().execute(QStringLiteral("delete from 设置表 where 名称='重置密码'"));
    } else if (!setting.isNull()) {
        t.db().execute(QStringLiteral("update 设置表 set 值=:v where 名称='重置密码'"),
                       {{QStringLiteral(":v"), setting}});
    }
    // The site's setting when it has a value; "731" when the row is empty or missing.
    const QString password = Accounts::resetPassword(t.db());
    QCOMPARE(password, expected);
    QCOMPARE(Accounts::resetQuestion(QStringLiteral("clerk"), password),
             QStringLiteral("确认将[clerk]的密码重置为[%1]吗？").arg(expected));
    QCOMPARE(Accounts::resetDoneMessage(password), QStringLiteral("重置密码为%1成功！").arg(expected));

    // The reset password is stored hashed; it verifies, while the account name does not.
    Accounts::setPassword(t.db(), idOf(t.db(), QStringLiteral("admin")), password);
    const QString stored = storedPassword(t.db(), QStringLiteral("admin"));
    QVERIFY(PasswordHash::isHashed(stored));
    QVERIFY(PasswordHash::verify(expected, stored));
    QVERIFY(!PasswordHash::verify(QStringLiteral("admin"), stored));
}

void TestAccounts::unitsAreEditedOneRowAtATime()
{
    TestDatabase t(TestDatabase::SchemaOnly);
    Db &db = t.db();
    // Two identical rows, a unit differing only in letter case, and a row of NULLs.
    db.execute(QStringLiteral("insert into 单位表(车属单位,免费时长,车位信息) values('A栋',30,'1号'),"
                              "('A栋',30,'1号'),('a栋',0,'2号'),(NULL,NULL,NULL)"));
    // Of two equal rows one is changed; the unit of other letter case stays.
    Units::store(db, Units::Unit {QStringLiteral("A栋"), QStringLiteral("1号")},
                 {QStringLiteral("B栋"), QStringLiteral("3号")});
    QCOMPARE(units(db),
             sorted({QStringLiteral("|"), QStringLiteral("A栋|1号"), QStringLiteral("B栋|3号"),
                     QStringLiteral("a栋|2号")}));
    // The changed row kept its 免费时长 of 30; only the unit and space changed.
    QCOMPARE(integerOf(db.scalar(QStringLiteral("select 免费时长 from 单位表 where 车位信息='3号'")),
                       QStringLiteral("m")),
             30);

    // Removing an exact match deletes it; a match that does not exist is no error.
    Units::remove(db, {QStringLiteral("a栋"), QStringLiteral("2号")});
    Units::remove(db, {QStringLiteral("gone"), QString()}); // nothing
    // No old row means an insert; the single quote in the name is stored as written.
    Units::store(db, std::nullopt, {QStringLiteral("C'栋"), QString()});
    QCOMPARE(units(db),
             sorted({QStringLiteral("|"), QStringLiteral("A栋|1号"), QStringLiteral("B栋|3号"),
                     QStringLiteral("C'栋|")}));
}

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_Accounts.moc"
