/*
 * Runs AdminCommands through a ShellFixture whose prompter records every message shown, with its
 * kind and text. Each slot checks what the operator is told when a command works and when it
 * fails: backup, database upgrade and starting the restore program, plus the label that gives the
 * time of the offered backup file.
 */
#include "shell/ShellFixture.h"

#include "admin/AdminCommands.h"
#include "data/Backup.h"
#include "data/DatabaseUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

class tst_AdminCommands : public QObject
{
    Q_OBJECT

private slots:
    void backUpTellsHowItWent();
    void upgradeTellsHowItWent();
    void restoreProgramIsHandedTheDatabase();
    void offeredBackupTime();
};

void tst_AdminCommands::backUpTellsHowItWent()
{
    // A working backup shows only the done message and leaves the file where Backup::targetFile
    // puts it for the fixture clock's date.
    ShellFixture f;
    QVERIFY(AdminCommands::backUp(f.context, f.dir(), TestDatabase::password()));
    QCOMPARE(f.prompter.texts(), QStringList {Backup::doneMessage()});
    QVERIFY(QFile::exists(Backup::targetFile(f.dir(), f.clock.now().date(), TestDatabase::onServer())));

    // The original said "done" either way; a failure now says why instead.
    f.prompter.shown.clear();
    // A wrong password fails with exactly one warning that starts with the failure text and is
    // longer than it, so a reason follows.
    QVERIFY(!AdminCommands::backUp(f.context, f.dir(), QStringLiteral("wrong-password")));
    QCOMPARE(f.prompter.shown.size(), 1);
    QCOMPARE(f.prompter.shown.first().kind, QStringLiteral("warn"));
    QVERIFY(f.prompter.shown.first().text.startsWith(Backup::failedMessage({})));
    QVERIFY(f.prompter.shown.first().text.size() > Backup::failedMessage({}).size());
}

void tst_AdminCommands::upgradeTellsHowItWent()
{
    ShellFixture f;
    QVERIFY(AdminCommands::upgrade(f.context));
    QCOMPARE(f.prompter.texts(), QStringList {DatabaseUpgrade::doneMessage()});

    f.prompter.shown.clear();
    // Dropping 月卡表 makes the upgrade fail; the warning names the table, and QVERIFY2 prints it if
    // the check fails.
    f.db().execute(QStringLiteral("drop table 月卡表"));
    QVERIFY(!AdminCommands::upgrade(f.context));
    QCOMPARE(f.prompter.shown.size(), 1);
    QCOMPARE(f.prompter.shown.first().kind, QStringLiteral("warn"));
    QVERIFY2(f.prompter.shown.first().text.contains(QStringLiteral("月卡表")),
             qPrintable(f.prompter.shown.first().text));
}

void tst_AdminCommands::restoreProgramIsHandedTheDatabase()
{
    ShellFixture f;
    const QString program = QDir(f.dir()).filePath(AdminCommands::restoreProgramName());
    // With no program file present the start fails and the message names the full program path.
    QVERIFY(!AdminCommands::startRestoreProgram(f.context, f.dir(), f.database.path()));
    QCOMPARE(f.prompter.texts(), QStringList {AdminCommands::restoreNotStartedMessage(program)});

    // A stand-in that notes what it was given.
    const QString noted = QDir(f.dir()).filePath(QStringLiteral("arguments"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script writes each argument on its own line to arguments.part, then renames it, so the
    // test never reads a half-written file.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.part\"\n"
                 "mv \"$(dirname \"$0\")/arguments.part\" \"$(dirname \"$0\")/arguments\"\n");
    script.close();
    // Owner execute permission is needed for the script to run.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(AdminCommands::startRestoreProgram(f.context, f.dir(), f.database.path()));
    // The program runs on its own, so the test polls up to 10 seconds for the file to appear.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(noted), 10000);
    QFile arguments(noted);
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    // Expected arguments: the home folder, the database path, and this process's ID after
    // --wait-for.
    QCOMPARE(
        QString::fromUtf8(arguments.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        (QStringList {QStringLiteral("--home"), f.dir(), QStringLiteral("--database"), f.database.path(),
                      QStringLiteral("--wait-for"), QString::number(QCoreApplication::applicationPid())}));
}

void tst_AdminCommands::offeredBackupTime()
{
    ShellFixture f;
    // With no offered file the label shows a fixed time.
    QCOMPARE(Backup::offeredBackupTimeLabel(f.dir()), QStringLiteral("备份时间: 1899-12-30 00:00:00"));
    QFile file(QDir(f.dir()).filePath(Backup::offeredFileName()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The label then follows the file's modification time, checked against the text below.
    QVERIFY(file.setFileTime(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 7, 900)),
                             QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(Backup::offeredBackupTimeLabel(f.dir()), QStringLiteral("备份时间: 2026-02-03 04:05:06"));
}

QTEST_GUILESS_MAIN(tst_AdminCommands)
#include "tst_AdminCommands.moc"
