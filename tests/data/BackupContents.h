#pragma once

#include "data/Db.h"
#include "support/TestDatabase.h"

#include <QProcess>
#include <QTest>

// Opens what a backup holds: an encrypted file as it is, a server dump restored
// into a new database on the test server.
inline std::unique_ptr<Db> openBackup(TestDatabase &t, const QString &file)
{
    if (!TestDatabase::onServer())
        return Db::openFile(file, TestDatabase::password());
    const QString target = t.newServerTarget();
    QProcess restore;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), TestDatabase::password());
    restore.setProcessEnvironment(environment);
    restore.start(QStringLiteral("pg_restore"),
                  {QStringLiteral("--no-owner"), QStringLiteral("--dbname=") + target, file});
    if (!restore.waitForFinished(120000) || restore.exitCode() != 0)
        throw DbError(QStringLiteral("pg_restore failed"), QString::fromUtf8(restore.readAllStandardError()));
    return Db::openServer(target, TestDatabase::password());
}

inline qint64 rowsOf(Db &db, const QString &table)
{
    return db.scalar(QStringLiteral("select count(*) from %1").arg(Dialect::quoted(table))).toLongLong();
}
