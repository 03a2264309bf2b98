#pragma once

#include <QString>

// The clock-out page as the logic sees it: every amount is the text the page
// shows. The values stay until the next computation.
struct SettlementForm
{
    QString shiftOperator; // empty until a computation succeeds
    QString shiftStart; // the open duty row's 上班时间
    QString releaseTakings = QStringLiteral("0");
    QString monthlyFeeTakings = QStringLiteral("0");
    QString rechargeTakings = QStringLiteral("0");
    QString totalTakings = QStringLiteral("0");
    bool printTicket = false;

    bool computed() const { return !shiftOperator.isEmpty() && !shiftStart.isEmpty(); }
};
