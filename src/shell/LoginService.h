#pragma once

#include "shell/Session.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Clock;
class ClockSync;
class Db;

// The login window's work: where the database is, which accounts it offers, and
// the check of an account name and password.
class LoginService
{
public:
    struct Accounts
    {
        QStringList names; // newest login first; never logged in last
        QString lastLoginTime; // 时间 of the first of them, as text
    };

    LoginService(const QString &programDir, const Clock &clock, ClockSync &clockSync);
    ~LoginService();
    LoginService(const LoginService &) = delete;
    LoginService &operator=(const LoginService &) = delete;

    static QString wrongCredentialsMessage();

    // Line 2 of Path.INI as written. Throws DbError(PathIni::readError()).
    QString readPathIni();
    // Opens the database that the path read from Path.INI names. Throws DbError.
    void openDatabase(const QString &password);
    QString lotName();
    Accounts accounts();

    // Step by step as the login button runs it: the clock, the account check,
    // the login time (and the upgrade of a plain-text password to a hash), Path.INI
    // with the path box's text. nullopt when the account name or password is wrong;
    // nothing is written then. Throws DbError.
    std::optional<Session> login(const QString &account, const QString &password, const QString &pathBoxText);

    bool hasDatabase() const { return m_db != nullptr; }
    // The connection opened for the login, handed to the main window afterwards.
    std::unique_ptr<Db> takeDatabase();

private:
    Db &db() const;

    QString m_programDir;
    const Clock &m_clock;
    ClockSync &m_clockSync;
    QString m_writtenPath;
    QString m_lotName;
    QString m_lastLoginTime;
    std::unique_ptr<Db> m_db;
};
