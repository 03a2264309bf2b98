/*
 * Decides per navigation target whether the session may go there: some pages are for
 * administrators only, the monthly cards depend on the adminOnlyCards setting, and the rest are
 * open to everyone.
 */
#include "shell/Navigation.h"

#include "shell/Session.h"

bool Navigation::allowed(Target target, const Session &session)
{
    switch (target) {
    case Target::Statistics:
    case Target::SettlementRecords:
    case Target::PasteImport:
    case Target::OperationLog:
    case Target::SystemSettings:
        return session.isAdministrator();
    case Target::MonthlyCards:
        return !session.settings.adminOnlyCards || session.isAdministrator();
    case Target::Records:
    case Target::InLot:
    case Target::Entry:
    case Target::Release:
    case Target::Settlement:
    case Target::DutyRecords:
        return true;
    }
    // Reached only for a value outside the enumeration, which is refused.
    return false;
}
