#pragma once

#include <QString>

// Whether a database file may be replaced: a station that still has it open would
// go on reading and writing the file it opened, unseen, while everyone else
// opens the new one.
namespace DatabaseFileUse {

// Who holds the file at `path`, as text for the operator ("carpark (进程 1234)"),
// or empty text when nobody does. Counted are the processes of this machine
// that have the file or its journal open (those of other accounts cannot be
// seen), and any program, also on another machine sharing the file, that holds
// one of the engine's locks on it at this moment. A missing file is held by nobody.
QString holder(const QString &path);

} // namespace DatabaseFileUse
