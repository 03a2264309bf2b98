#pragma once

#include <QString>

class ShellContext;

// The operator changes the password of the own account.
class PasswordChange
{
public:
    static QString wrongOldPasswordMessage();
    static QString mismatchMessage();
    static QString emptyPasswordMessage();
    static QString accountMissingMessage(const QString &account);
    static QString changedMessage();
    // Over the window when an account logged in with the empty password.
    static QString firstLoginNote();

    // Checks in order: the old password against the one typed at login (exact),
    // then the two new ones against each other, then that they are not empty (an
    // account with the empty password must set one at its next login). Refusals are shown through the
    // context's prompter and return false. On success the new password is stored
    // hashed, the change is logged (both or neither) and CurrentPassword follows;
    // the session no longer must change its password.
    static bool save(ShellContext &context, const QString &oldPassword, const QString &newPassword,
                     const QString &repeatedPassword);
};
