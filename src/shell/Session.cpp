#include "shell/Session.h"

QString Session::administratorPermission()
{
    return QStringLiteral("管理员");
}
