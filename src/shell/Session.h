#pragma once

#include "data/Settings.h"

#include <QString>

// What one run knows about who is working where: the login values, the shift
// state and the loaded settings. Held by the shell's context for the run.
struct Session
{
    QString currentOperator; // account name exactly as typed at login
    QString currentPassword; // as typed at login; replaced by a password change
    QString currentPermission; // the account's 权限
    QString lastLoginTime; // 时间 of the most recently used account, as text
    // The account logged in with the empty password (a new account, or one an
    // older file left without): it sets a password before it reaches the main window.
    bool mustChangePassword = false;

    QString databasePathAsWritten; // Path.INI line 2 / the login window's path box
    QString databasePath; // resolved

    bool onShift = false;
    // The run-time settings; settings.lotName (设置表 ID 23) is read by the login
    // window before the rest and is the one car park name of the run.
    Settings settings;

    static QString administratorPermission(); // "管理员"
    // The answer to everyone but an administrator where an operation is reserved to them.
    static QString noPermissionMessage(); // "抱歉,您没有权限!"
    bool isAdministrator() const { return currentPermission == administratorPermission(); }
};
