/*
 * Keeps the rows of 登陆表 editable by the settings window while making sure an administrator
 * survives every edit. store and remove each open a transaction, count administrators, make the
 * change, then count again. When the count fell from above zero to zero, they return
 * lastAdministratorMessage without committing. Refusals come back as text for the caller to show,
 * while database failures still escape as DbError. The remaining functions supply the texts the
 * window shows and the password a reset gives.
 */
#include "admin/Accounts.h"

#include "data/Db.h"
#include "data/PasswordHash.h"
#include "data/Settings.h"
#include "shell/Session.h"

namespace {

qint64 administrators(Db &db)
{
    // Counts the rows whose 权限 equals Session::administratorPermission(); integerOf turns the
    // scalar into a number, with "count" passed as the value's name.
    return integerOf(db.scalar(QStringLiteral("select count(*) from 登陆表 where 权限=:str1"),
                               {{QStringLiteral(":str1"), Session::administratorPermission()}}),
                     QStringLiteral("count"));
}

// A file that has no administrator already is not made worse by any change;
// a file that has one keeps one.
bool lostTheLastAdministrator(Db &db, qint64 before)
{
    return before > 0 && administrators(db) == 0;
}

} // namespace

namespace Accounts {

QStringList permissions()
{
    // The first entry is the administrator permission; store refuses any text that is not in this
    // list.
    return {Session::administratorPermission(), QStringLiteral("操作员")};
}

QString note()
{
    return QStringLiteral("提示：请确保至少有一个帐号权限是\"管理员\"权限。");
}

QString lastAdministratorMessage()
{
    return QStringLiteral("这是最后一个\"管理员\"帐号，不能删除，也不能改为\"操作员\"。");
}

QString emptyNameMessage()
{
    return QStringLiteral("帐号不能为空。");
}

QString duplicateNameMessage(const QString &name)
{
    return QStringLiteral("帐号“%1”已经存在，请换一个名字。").arg(name);
}

QString unknownPermissionMessage(const QString &permission)
{
    return QStringLiteral("权限“%1”不存在，请选择\"管理员\"或\"操作员\"。").arg(permission);
}

QString resetPasswordSettingName()
{
    return QStringLiteral("重置密码");
}

QString defaultResetPassword()
{
    return QStringLiteral("731");
}

QString resetPassword(Db &db)
{
    const QString value = SettingsStore::namedValue(db, resetPasswordSettingName());
    // An empty value and a missing row both fall back to defaultResetPassword(), so a reset is
    // never offered with empty text.
    return value.isEmpty() ? defaultResetPassword() : value;
}

QString resetQuestion(const QString &account, const QString &password)
{
    return QStringLiteral("确认将[") + account + QStringLiteral("]的密码重置为[") + password
        + QStringLiteral("]吗？");
}

QString resetDoneMessage(const QString &password)
{
    return QStringLiteral("重置密码为") + password + QStringLiteral("成功！");
}

QList<Account> load(Db &db)
{
    DbRows query = db.exec(QStringLiteral("select ID, 帐号, 权限 from 登陆表 order by ID"));
    QList<Account> result;
    while (query.next())
        result.append({integerOf(query.value(0), QStringLiteral("ID")), query.text(1), query.text(2)});
    return result;
}

QString store(Db &db, Account &account)
{
    if (account.name.isEmpty())
        return emptyNameMessage();
    // Checked before the transaction opens, so these two refusals touch the database not at all.
    if (!permissions().contains(account.permission))
        return unknownPermissionMessage(account.permission);

    // Every return below that comes before commit() leaves this transaction uncommitted, so the
    // duplicate refusal and the last-administrator refusal both store nothing.
    Transaction transaction = db.transaction();
    const qint64 administratorsBefore = administrators(db);
    // The login finds an account by its name: a second one of that name could never log in.
    const qint64 sameName
        = integerOf(db.scalar(QStringLiteral("select count(*) from 登陆表 where 帐号=:str1 and ID<>:id"),
                              {{QStringLiteral(":str1"), account.name}, {QStringLiteral(":id"), account.id}}),
                    QStringLiteral("count"));
    // ID<>:id leaves the account itself out, so saving an account under its own name passes. A new
    // account (id 0) is compared with every row whose ID is not 0.
    if (sameName > 0)
        return duplicateNameMessage(account.name);

    qint64 id = account.id;
    // id 0 marks a row not stored yet. It is inserted with the hash of the empty text as its
    // password, while an edit rewrites only name and permission and leaves the password alone.
    if (id == 0) {
        id = db.insert(QStringLiteral("登陆表"),
                       QStringLiteral("insert into 登陆表(帐号,密码,权限) values(:str1,:str2,:str3)"),
                       {{QStringLiteral(":str1"), account.name},
                        {QStringLiteral(":str2"), PasswordHash::hash(QString())},
                        {QStringLiteral(":str3"), account.permission}});
    } else {
        db.execute(QStringLiteral("UPDATE 登陆表 SET 帐号=:str1, 权限=:str3 where ID=:id"),
                   {{QStringLiteral(":str1"), account.name},
                    {QStringLiteral(":str3"), account.permission},
                    {QStringLiteral(":id"), id}});
    }
    // The recount runs after the write. For example, changing the only 管理员 to 操作员 gives before 1
    // and after 0, and the edit is refused.
    if (lostTheLastAdministrator(db, administratorsBefore))
        return lastAdministratorMessage(); // rolled back
    transaction.commit();
    // Set only after the commit, so a refused or failed store leaves the caller's account.id as it
    // was, 0 for a new row.
    account.id = id;
    return {};
}

QString remove(Db &db, qint64 id)
{
    Transaction transaction = db.transaction();
    const qint64 administratorsBefore = administrators(db);
    // An ID that no longer exists deletes nothing, the count is unchanged, and the call commits
    // with an empty result.
    db.execute(QStringLiteral("delete from 登陆表 where ID=:id"), {{QStringLiteral(":id"), id}});
    if (lostTheLastAdministrator(db, administratorsBefore))
        return lastAdministratorMessage(); // rolled back
    transaction.commit();
    return {};
}

void setPassword(Db &db, qint64 id, const QString &password)
{
    // Callers pass the plain password and only its hash is written. As a single statement it runs
    // without a transaction of its own.
    db.execute(QStringLiteral("UPDATE 登陆表 SET 密码=:str1 where ID=:id"),
               {{QStringLiteral(":str1"), PasswordHash::hash(password)}, {QStringLiteral(":id"), id}});
}

} // namespace Accounts
