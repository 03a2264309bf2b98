#pragma once

#include <QString>

class ShellContext;

// The operator changes the password of the own account.
class PasswordChange
{
public:
    static QString wrongOldPasswordMessage();
    static QString mismatchMessage();
    static QString accountMissingMessage(const QString &account);
    static QString changedMessage();

    // Checks in order: the old password against the one typed at login (exact),
    // then the two new ones against each other. Refusals are shown through the
    // context's prompter and return false. On success the new password is stored
    // hashed, the change is logged (both or neither) and CurrentPassword follows.
    static bool save(ShellContext &context, const QString &oldPassword, const QString &newPassword,
                     const QString &repeatedPassword);
};
