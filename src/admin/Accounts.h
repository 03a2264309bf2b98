#pragma once

#include <QList>
#include <QString>

class Db;

// The accounts of 登陆表 as the settings window edits them. Every account keeps
// its password as a salted hash; a new account starts with the hash of the empty
// text, which its first login must replace. At least one account stays an
// administrator: without one nobody could open the settings again.
namespace Accounts {

struct Account
{
    qint64 id = 0; // 0: not stored yet
    QString name; // 帐号
    QString permission; // 权限
};

// The permissions the grid offers, administrator first.
QStringList permissions(); // "管理员", "操作员"

QString note(); // the tab's note on keeping an administrator
QString lastAdministratorMessage();
QString emptyNameMessage();
QString duplicateNameMessage(const QString &name);
QString unknownPermissionMessage(const QString &permission);

// The setting that holds the password "重置密码" gives, and its value when the
// row is missing or empty.
QString resetPasswordSettingName(); // "重置密码"
QString defaultResetPassword(); // "731"
QString resetPassword(Db &db);
QString resetQuestion(const QString &account, const QString &password);
QString resetDoneMessage(const QString &password);

// In ID order. Throws DbError.
QList<Account> load(Db &db);

// Stores a new (id 0, which then gets its ID) or edited account. Returns the
// refusal, and stores nothing, when the name is empty or taken by another
// account, the permission is not one of permissions(), or no administrator would
// be left. Throws DbError.
QString store(Db &db, Account &account);
// Deletes the account; refused when it is the last administrator. An account
// already gone is no error. Throws DbError.
QString remove(Db &db, qint64 id);
// Stores `password` as the account's new password (hashed). Throws DbError.
void setPassword(Db &db, qint64 id, const QString &password);

} // namespace Accounts
