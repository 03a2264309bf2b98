/*
 * Holds the login window's state between its steps. readPathIni stores the written path, and
 * openDatabase opens the connection that accounts, lotName and login use. accounts and lotName
 * keep the values that login copies into the session. login therefore needs readPathIni and
 * openDatabase to have run first, and needs accounts and lotName before it for the session's last
 * login time and lot name to be filled. takeDatabase hands the connection on, after which db()
 * throws.
 */
#include "shell/LoginService.h"

#include "common/Clock.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "data/PasswordHash.h"
#include "data/PathIni.h"
#include "shell/ClockSync.h"
#include "shell/ShellContext.h"

LoginService::LoginService(const QString &programDir, const Clock &clock, ClockSync &clockSync)
    : m_programDir(programDir)
    , m_clock(clock)
    , m_clockSync(clockSync)
{
}

LoginService::~LoginService() = default;

QString LoginService::wrongCredentialsMessage()
{
    return QStringLiteral("密码或用户名错误！新增帐号的不需输入密码，也就是密码为空。");
}

QString LoginService::readPathIni()
{
    m_writtenPath = PathIni::read(m_programDir);
    return m_writtenPath;
}

void LoginService::openDatabase(const QString &password)
{
    // The old connection is dropped before the new one opens, so an open that throws leaves no
    // connection and hasDatabase() is false.
    m_db.reset();
    m_db = Db::open(PathIni::resolve(m_programDir, m_writtenPath), password);
}

QString LoginService::lotName()
{
    m_lotName = SettingsStore::lotName(db());
    return m_lotName;
}

LoginService::Accounts LoginService::accounts()
{
    Db &database = db();
    // Accounts that never logged in (NULL 时间) come last.
    DbRows query = database.exec(QStringLiteral("select 帐号, 时间 from 登陆表 order by ")
                                 + database.dialect().orderNullsLow(QStringLiteral("时间"), true)
                                 + QStringLiteral(", ID"));
    Accounts result;
    // Only the first row's time is kept; with this ordering that is the most recent login, and
    // with no rows it stays empty.
    bool first = true;
    while (query.next()) {
        result.names.append(textOf(query.value(0)));
        if (first)
            result.lastLoginTime = textOf(query.value(1));
        first = false;
    }
    m_lastLoginTime = result.lastLoginTime;
    return result;
}

std::optional<Session> LoginService::login(const QString &account, const QString &password,
                                           const QString &pathBoxText)
{
    // The clock is set before the account check, whatever the check decides. It uses the path read
    // from Path.INI, not the path box's text, and its result is ignored.
    m_clockSync.synchronise(m_writtenPath);

    Db &database = db();
    const SqlParams byName = {{QStringLiteral(":str1"), account}};
    DbRows query = database.exec(
        QStringLiteral("select ID, 帐号, 密码, 权限 from 登陆表 where 帐号=:str1 order by ID"), byName);
    // With two rows of one name the first decides; the engine may also find a
    // row in another letter case, which the exact comparison below refuses.
    if (!query.next())
        return std::nullopt;
    const qint64 id = integerOf(query.value(0), QStringLiteral("ID"));
    const QString storedName = textOf(query.value(1));
    const QString storedPassword = textOf(query.value(2));
    const QString permission = textOf(query.value(3));
    query.finish();
    // Exact comparison, so a row the engine matched in another letter case is refused here.
    if (storedName != account || !PasswordHash::verify(password, storedPassword))
        return std::nullopt;

    {
        Transaction transaction = database.transaction();
        // A file of an older version keeps passwords in plain text: this one is
        // now proven, so it is stored as a hash from this login on.
        if (!storedPassword.isEmpty() && !PasswordHash::isHashed(storedPassword)) {
            database.execute(
                QStringLiteral("UPDATE 登陆表 SET 密码=:str2 where ID=:id"),
                {{QStringLiteral(":str2"), PasswordHash::hash(password)}, {QStringLiteral(":id"), id}});
        }
        // Unlike the hash upgrade, which goes by ID, the time goes by name, so every row with this
        // account name gets it.
        database.execute(QStringLiteral("UPDATE 登陆表 SET 时间=:str3 where 帐号=:str1"),
                         {{QStringLiteral(":str3"), DateTimeText::fromDateTime(m_clock.now())},
                          {QStringLiteral(":str1"), account}});
        transaction.commit();
    }
    // Path.INI is written only after the commit; a DbError from the transaction propagates and
    // leaves it unchanged.
    PathIni::write(m_programDir, pathBoxText);

    Session session;
    session.currentOperator = account;
    session.currentPassword = password;
    session.currentPermission = permission;
    // An account that logged in with the empty password must set one at once.
    session.mustChangePassword = password.isEmpty();
    session.lastLoginTime = m_lastLoginTime;
    session.settings.lotName = m_lotName;
    session.databasePathAsWritten = pathBoxText;
    // Resolved from the path box's text, which can differ from the path the connection was opened
    // on; the preparation after login opens this one.
    session.databasePath = PathIni::resolve(m_programDir, pathBoxText);
    return session;
}

std::unique_ptr<Db> LoginService::takeDatabase()
{
    return std::move(m_db);
}

Db &LoginService::db() const
{
    if (!m_db)
        throw DbError(ShellContext::noDatabaseMessage());
    return *m_db;
}
