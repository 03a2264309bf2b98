#pragma once

#include <QString>

class ShellContext;

// Offered when the main window's first database access fails: put the backup
// file "备份.fdm" in place of the default database "ProjData.fdm", both in the
// program's folder (also when Path.INI names another file).
class RestoreOffer
{
public:
    enum class Outcome
    {
        Declined,
        Restored,
        Failed
    };

    static QString question();
    static QString restoredMessage();
    static QString failedMessage();
    static QString backupFileName(); // "备份.fdm"
    static QString databaseFileName(); // "ProjData.fdm"

    // Asks; on Yes closes the connection and copies, unless a program (another
    // station, or this one) still holds the database file: then it fails and
    // changes nothing. Restored means the program should end so that the next
    // start opens the restored file.
    static Outcome run(ShellContext &context, const QString &programDir);

    // Replaces `target` by a copy of `source`. The copy is written aside and
    // renamed over the target, so a failed copy leaves the target as it was.
    static bool replaceWithCopy(const QString &source, const QString &target);
};
