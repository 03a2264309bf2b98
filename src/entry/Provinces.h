#pragma once

#include <QStringList>

// The plate prefixes an attendant picks instead of typing them: the entry and
// release pages' province panels and the in-lot list's province filter, in the
// order the panels show them.
namespace Provinces {

inline QStringList all()
{
    return {QStringLiteral("粤"), QStringLiteral("军"), QStringLiteral("警"), QStringLiteral("WJ"),
            QStringLiteral("港"), QStringLiteral("京"), QStringLiteral("津"), QStringLiteral("沪"),
            QStringLiteral("冀"), QStringLiteral("豫"), QStringLiteral("晋"), QStringLiteral("鲁"),
            QStringLiteral("桂"), QStringLiteral("云"), QStringLiteral("贵"), QStringLiteral("川"),
            QStringLiteral("苏"), QStringLiteral("浙"), QStringLiteral("湘"), QStringLiteral("鄂"),
            QStringLiteral("新"), QStringLiteral("藏"), QStringLiteral("黑"), QStringLiteral("皖"),
            QStringLiteral("闽"), QStringLiteral("琼"), QStringLiteral("辽"), QStringLiteral("陕"),
            QStringLiteral("甘"), QStringLiteral("青"), QStringLiteral("吉"), QStringLiteral("蒙"),
            QStringLiteral("渝"), QStringLiteral("宁"), QStringLiteral("赣")};
}

} // namespace Provinces
