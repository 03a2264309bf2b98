#pragma once

struct Session;

// Where the tree, the toolbar and the shortcut keys lead, and who may go there.
class Navigation
{
public:
    enum class Target
    {
        Records,
        InLot,
        Entry,
        Release,
        Statistics,
        Settlement,
        SettlementRecords,
        DutyRecords,
        MonthlyCards,
        PasteImport,
        OperationLog,
        SystemSettings,
    };

    // False where the operator gets Session::noPermissionMessage() and nothing changes.
    static bool allowed(Target target, const Session &session);
};
