#pragma once

#include <QStringView>

// What the entry and charge tickets tell the operator when they cannot print.
namespace TicketMessages {

inline constexpr QStringView NotOnShift = u"请先进行上班登记!";
// The port could not be opened or did not take the first line.
inline constexpr QStringView PortFailed = u"端口错误，打印小票失败!";

} // namespace TicketMessages
