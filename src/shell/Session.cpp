/*
 * Fixed texts behind Session's administrator check and its refusal message.
 */
#include "shell/Session.h"

QString Session::administratorPermission()
{
    return QStringLiteral("管理员");
}

QString Session::noPermissionMessage()
{
    return QStringLiteral("抱歉,您没有权限!");
}
