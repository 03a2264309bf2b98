#pragma once

#include "common/TicketPrinter.h"

#include <QString>
#include <QStringList>

struct Settings;

// The slip an operator hands over with the money at the end of a shift.
class SettlementTicket
{
public:
    struct Values
    {
        QString operatorName;
        QString shiftStart; // 上班时间 as the settlement page shows it
        QString shiftEnd; // 下班时间: the time the settlement was stored
        QString total; // 收费总额
    };

    static QString templateFile(); // "结算小票.fr3"
    static QString portErrorMessage(); // "端口错误，无法打印小票!"

    // The lines written to the port. The first header line comes twice and the
    // other two not at all; the amount received and the signature are left blank
    // to be filled in by hand.
    static QStringList lines(const Settings &settings, const Values &values);
    // What a template may name; 收费次数 is always empty.
    static TicketPrinter::Variables variables(const Values &values);

    // Prints in the mode the settings choose: straight to the port for print mode
    // "2", through the template otherwise. Throws PrintError with the text the
    // operator is shown.
    static void print(TicketPrinter &printer, const Settings &settings, const Values &values);
};
