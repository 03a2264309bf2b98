/*
 * Checks an operator's password change against the session and stores it. save refuses with a
 * message through the prompter. Otherwise it writes the hash and a log row in one transaction and
 * then updates the session. The message functions supply the fixed texts.
 */
#include "shell/PasswordChange.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/Db.h"
#include "data/PasswordHash.h"
#include "shell/OperationLog.h"
#include "shell/ShellContext.h"

QString PasswordChange::wrongOldPasswordMessage()
{
    return QStringLiteral("原密码不对！，请重新输入。");
}

QString PasswordChange::mismatchMessage()
{
    return QStringLiteral("两个新密码不一样！，请重新输入。");
}

QString PasswordChange::firstLoginNote()
{
    return QStringLiteral("这个帐号还没有密码，请先设置新密码。");
}

QString PasswordChange::emptyPasswordMessage()
{
    return QStringLiteral("新密码不能为空！，请重新输入。");
}

QString PasswordChange::accountMissingMessage(const QString &account)
{
    return QStringLiteral("帐号“%1”已经不存在，密码没有修改。").arg(account);
}

QString PasswordChange::changedMessage()
{
    return QStringLiteral("密码修改成功!");
}

bool PasswordChange::save(ShellContext &context, const QString &oldPassword, const QString &newPassword,
                          const QString &repeatedPassword)
{
    Session &session = context.session();
    // Compared with the password kept in the session since login, not with the stored hash.
    if (oldPassword != session.currentPassword) {
        context.prompter().inform(wrongOldPasswordMessage());
        return false;
    }
    if (newPassword != repeatedPassword) {
        context.prompter().inform(mismatchMessage());
        return false;
    }
    if (newPassword.isEmpty()) {
        context.prompter().inform(emptyPasswordMessage());
        return false;
    }
    Db &db = context.db();
    // The password update and the log row are committed together at the commit below.
    Transaction transaction = db.transaction();
    // Goes by name, so every row with the operator's account name gets the new hash.
    const int changed = db.execute(QStringLiteral("UPDATE 登陆表 SET 密码=:str1 where 帐号=:str2"),
                                   {{QStringLiteral(":str1"), PasswordHash::hash(newPassword)},
                                    {QStringLiteral(":str2"), session.currentOperator}});
    // Zero rows changed means no row has this account name any longer.
    if (changed == 0) {
        // An administrator removed the account during this run: nothing was stored.
        context.prompter().inform(accountMissingMessage(session.currentOperator));
        return false;
    }
    OperationLog::add(db, session.currentOperator, OperationLog::passwordChangedText(),
                      context.clock().now());
    transaction.commit();
    // The session changes only after the commit, so a DbError before it leaves the session's
    // password and the change requirement as they were.
    session.currentPassword = newPassword;
    session.mustChangePassword = false;
    return true;
}
