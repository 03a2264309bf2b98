/*
 * Builds the status bar's two texts: the welcome line from the session's operator, permission and
 * last login, and the clock line from a given time.
 */
#include "shell/StatusTexts.h"

#include "data/DateTimeText.h"
#include "shell/Session.h"

QString StatusTexts::welcomeLine(const Session &session)
{
    return QStringLiteral("欢迎您登陆 ") + session.currentOperator + QStringLiteral(",权限：")
        + session.currentPermission + QStringLiteral(" 您上次登陆时间为：") + session.lastLoginTime;
}

QString StatusTexts::clockLine(const QDateTime &now)
{
    return QStringLiteral("现在时间是：") + DateTimeText::fromDateTime(now);
}
