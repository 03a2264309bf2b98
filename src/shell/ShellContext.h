#pragma once

#include "shell/ReferenceLists.h"
#include "shell/Session.h"
#include "shell/ShellRequests.h"

#include <QString>

#include <memory>

class Clock;
class Db;
class Prompter;

// What the windows of one run share: the login values, the reference lists the
// pages choose from, the one connection and the seams. main() creates it before
// any window; it lives for the whole run.
class ShellContext
{
public:
    ShellContext(Prompter &prompter, const Clock &clock);
    ~ShellContext();
    ShellContext(const ShellContext &) = delete;
    ShellContext &operator=(const ShellContext &) = delete;

    Session &session() { return m_session; }
    const Session &session() const { return m_session; }
    // Filled by the main window's preparation; empty before.
    ReferenceLists &referenceLists() { return m_lists; }
    const ReferenceLists &referenceLists() const { return m_lists; }
    Prompter &prompter() const { return m_prompter; }
    const Clock &clock() const { return m_clock; }
    // Signals from the pages to the frame (the query result window, the end of the run).
    ShellRequests &requests() { return m_requests; }

    bool hasDb() const { return m_db != nullptr; }
    // The connection. Throws DbError(noDatabaseMessage()) when none is open, for
    // example after a failed start where only leaving the program is left.
    Db &db() const;
    void setDb(std::unique_ptr<Db> db);
    // Hands the connection on (the login's, to the main window); none is left here.
    std::unique_ptr<Db> takeDb() { return std::move(m_db); }
    void closeDb();
    // Makes the connection one on `path`: keeps the open one when it already is,
    // otherwise closes it and opens `path`. Throws DbError when the file cannot be opened.
    void useDatabase(const QString &path, const QString &password);

    // Appends one row to 日志表: the current operator, `text` and the time now.
    void AddLog(const QString &text);

    static QString noDatabaseMessage();

private:
    Session m_session;
    ReferenceLists m_lists;
    Prompter &m_prompter;
    const Clock &m_clock;
    ShellRequests m_requests;
    std::unique_ptr<Db> m_db;
};
