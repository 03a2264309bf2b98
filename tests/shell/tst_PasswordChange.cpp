/*
 * Tests PasswordChange::save, which checks the old password and the two new entries, then stores a
 * hash of the new password, updates the session and writes a log line. Refusals are reported
 * through the fixture's prompter and leave the database, the session and the log unchanged. A
 * successful save shows nothing itself. The other tests check that the old password is compared
 * with the session's current password, including after earlier changes and resets. A deleted
 * account is refused, not reported as changed.
 */
#include "ShellFixture.h"

#include "shell/OperationLog.h"
#include "shell/PasswordChange.h"

#include <QTest>

class tst_PasswordChange : public QObject
{
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
    void secondChangeNeedsTheNewPassword();
    void oldPasswordIsTheOneTypedAtLogin();
    void removedAccountIsNotReportedChanged();
};

void tst_PasswordChange::checks_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("refusal"); // empty: saved

    const QString wrongOld = PasswordChange::wrongOldPasswordMessage();
    const QString mismatch = PasswordChange::mismatchMessage();
    // The old password is compared exactly: "admi" and "ADMIN" are both refused.
    QTest::newRow("old password wrong") << "admi"
                                        << "n"
                                        << "n" << wrongOld;
    QTest::newRow("old password in other case") << "ADMIN"
                                                << "n"
                                                << "n" << wrongOld;
    // With a wrong old password and differing new ones, only the old-password message appears, so
    // the old password is checked first.
    QTest::newRow("old checked before the new ones") << "bad"
                                                     << "x"
                                                     << "y" << wrongOld;
    QTest::newRow("new ones differ") << "admin"
                                     << "x"
                                     << "y" << mismatch;
    // The two new entries are compared with case, so "abc" and "ABC" do not match.
    QTest::newRow("new ones differ in case") << "admin"
                                             << "abc"
                                             << "ABC" << mismatch;
    QTest::newRow("saved") << "admin"
                           << "n3w"
                           << "n3w" << QString();
    QTest::newRow("a quote is part of the password") << "admin"
                                                     << "it's"
                                                     << "it's" << QString();
    // Matching but empty new passwords are refused with their own message.
    QTest::newRow("two empty new passwords") << "admin"
                                             << ""
                                             << "" << PasswordChange::emptyPasswordMessage();
}

void tst_PasswordChange::checks()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repeated);
    QFETCH(QString, refusal);

    ShellFixture f;
    const bool saved = PasswordChange::save(f.context, oldPassword, newPassword, repeated);
    // Read in both branches: after a refusal the stored value must still verify as "admin".
    const QString stored = ShellFixture::storedPassword(f.db(), QStringLiteral("admin"));
    if (!refusal.isEmpty()) {
        QVERIFY(!saved);
        QCOMPARE(f.prompter.texts(), QStringList {refusal});
        // Refusal leaves three things as they were: the stored hash, the session password and the
        // log.
        QVERIFY(PasswordHash::verify(QStringLiteral("admin"), stored));
        QCOMPARE(f.context.session().currentPassword, QStringLiteral("admin"));
        QVERIFY(ShellFixture::logRows(f.db()).isEmpty());
        return;
    }
    QVERIFY(saved);
    QVERIFY(f.prompter.texts().isEmpty()); // the window shows the success
    // The new password is stored as a hash, not as plain text.
    QVERIFY(PasswordHash::isHashed(stored));
    QVERIFY(PasswordHash::verify(newPassword, stored));
    QCOMPARE(f.context.session().currentPassword, newPassword);
    QCOMPARE(ShellFixture::logRows(f.db()),
             QStringList {QStringLiteral("admin|修改密码|2024-05-03 14:07:09")});
}

void tst_PasswordChange::secondChangeNeedsTheNewPassword()
{
    ShellFixture f;
    QVERIFY(PasswordChange::save(f.context, QStringLiteral("admin"), QStringLiteral("one"),
                                 QStringLiteral("one")));
    // After the first change the session holds "one", so "admin" is no longer accepted as the old
    // password.
    QVERIFY(!PasswordChange::save(f.context, QStringLiteral("admin"), QStringLiteral("two"),
                                  QStringLiteral("two")));
    QCOMPARE(f.prompter.lastText(), PasswordChange::wrongOldPasswordMessage());
    QVERIFY(
        PasswordChange::save(f.context, QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("two")));
    QVERIFY(PasswordHash::verify(QStringLiteral("two"),
                                 ShellFixture::storedPassword(f.db(), QStringLiteral("admin"))));
}

void tst_PasswordChange::oldPasswordIsTheOneTypedAtLogin()
{
    ShellFixture f;
    // An administrator reset the password in the meantime.
    f.db().execute(QStringLiteral("update 登陆表 set 密码=:p where 帐号='admin'"),
                   {{QStringLiteral(":p"), ShellFixture::hashed(QStringLiteral("reset"))}});
    // The database now holds a hash of "reset", but save compares with the session's password from
    // login, so "reset" is refused and "admin" is accepted.
    QVERIFY(
        !PasswordChange::save(f.context, QStringLiteral("reset"), QStringLiteral("n"), QStringLiteral("n")));
    QVERIFY(
        PasswordChange::save(f.context, QStringLiteral("admin"), QStringLiteral("n"), QStringLiteral("n")));
}

void tst_PasswordChange::removedAccountIsNotReportedChanged()
{
    ShellFixture f;
    f.db().execute(QStringLiteral("delete from 登陆表 where 帐号='admin'"));
    // With the account row gone, save returns false even though the old password matches the
    // session. It names the account in its message and leaves the session and the log as they
    // were.
    QVERIFY(
        !PasswordChange::save(f.context, QStringLiteral("admin"), QStringLiteral("n"), QStringLiteral("n")));
    QCOMPARE(f.prompter.texts(),
             QStringList {PasswordChange::accountMissingMessage(QStringLiteral("admin"))});
    QCOMPARE(f.context.session().currentPassword, QStringLiteral("admin"));
    QVERIFY(ShellFixture::logRows(f.db()).isEmpty());
}

QTEST_GUILESS_MAIN(tst_PasswordChange)
#include "tst_PasswordChange.moc"
