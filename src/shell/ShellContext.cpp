/*
 * Owns the run's one connection: db() hands it out or throws, setDb, takeDb and closeDb move or
 * drop it, useDatabase reopens only when the path changes, and AddLog writes through db().
 */
#include "shell/ShellContext.h"

#include "common/Clock.h"
#include "data/Db.h"
#include "shell/OperationLog.h"

ShellContext::ShellContext(Prompter &prompter, const Clock &clock)
    : m_prompter(prompter)
    , m_clock(clock)
{
}

ShellContext::~ShellContext() = default;

Db &ShellContext::db() const
{
    if (!m_db)
        throw DbError(noDatabaseMessage());
    return *m_db;
}

void ShellContext::setDb(std::unique_ptr<Db> db)
{
    m_db = std::move(db);
}

void ShellContext::closeDb()
{
    m_db.reset();
}

void ShellContext::useDatabase(const QString &path, const QString &password)
{
    // The path is compared as text with the open connection's target(), so the same file written
    // another way is opened anew.
    if (m_db && m_db->target() == path)
        return;
    // Closed first: one connection per process, and a failed open leaves none.
    m_db.reset();
    m_db = Db::open(path, password);
}

void ShellContext::AddLog(const QString &text)
{
    // Goes through db(), so without a connection it throws DbError and writes no row.
    OperationLog::add(db(), m_session.currentOperator, text, m_clock.now());
}

QString ShellContext::noDatabaseMessage()
{
    return QStringLiteral("数据库没有打开，请重新启动软件。");
}
