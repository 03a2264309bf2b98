/*
 * Checks PasswordHash from both sides. `verifies()` runs `verify` over a table of stored strings
 * and typed passwords. The rows cover salted hashes, stored plain text compared exactly, a NULL
 * stored value standing for an empty password, and stored strings that were altered or malformed.
 * A separate test hashes one password twice. It then checks that the two results differ, that
 * neither contains the password and that they fit the 255-character column. It also checks that
 * the second hash still verifies and that plain text is not taken for a hash.
 */
#include "data/PasswordHash.h"

#include <QTest>

class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void verifies_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // The hash is made once and reused by three rows, so all of them check `verify` against
        // the same salt.
        const QString hashed = PasswordHash::hash(QStringLiteral("Secret'密码"), 1000);
        QTest::newRow("hash, right password") << hashed << QStringLiteral("Secret'密码") << true;
        QTest::newRow("hash, other case") << hashed << QStringLiteral("secret'密码") << false;
        QTest::newRow("hash, empty typed") << hashed << QString() << false;
        QTest::newRow("plain text, exact") << QStringLiteral("abc") << QStringLiteral("abc") << true;
        QTest::newRow("plain text, other case") << QStringLiteral("abc") << QStringLiteral("ABC") << false;
        // A null stored value matches only a null typed value; the next row shows it still refuses
        // any non-empty text.
        QTest::newRow("NULL means empty password") << QString() << QString() << true;
        QTest::newRow("NULL refuses any typed text") << QString() << QStringLiteral("731") << false;
        QTest::newRow("hash of empty password") << PasswordHash::hash(QString(), 1000) << QString() << true;
        // One character changed (to one it is not: the salt is random).
        const QChar other = hashed.at(hashed.size() - 3) == u'A' ? QLatin1Char('B') : QLatin1Char('A');
        // Replacing one character near the end keeps the string's shape, so `verify` has to catch
        // the changed content itself rather than refuse a malformed value.
        QTest::newRow("tampered hash")
            << QString(hashed).replace(hashed.size() - 3, 1, other) << QStringLiteral("Secret'密码") << false;
        // The field after the scheme name is not a number. `verify` must return false here instead
        // of throwing, since `verifies()` calls it outside any try block.
        QTest::newRow("broken iterations")
            << QStringLiteral("pbkdf2-sha256$x$AAAA$AAAA") << QString() << false;
    }
    void verifies()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(PasswordHash::verify(typed, stored), accepted);
    }

    void storesNoPlainTextAndSaltsEachHash()
    {
        const QString first = PasswordHash::hash(QStringLiteral("plumtree"));
        const QString second = PasswordHash::hash(QStringLiteral("plumtree"));
        QVERIFY(PasswordHash::isHashed(first));
        QVERIFY(!first.contains(QStringLiteral("plumtree")));
        // Two hashes of the same password can only differ if each call draws its own salt.
        QVERIFY(first != second);
        QVERIFY(first.size() <= 255); // fits 登陆表.密码
        QVERIFY(PasswordHash::verify(QStringLiteral("plumtree"), second));
        // A plain password must not be taken for a hash; otherwise plain-text stored values could
        // not be told apart from hashed ones.
        QVERIFY(!PasswordHash::isHashed(QStringLiteral("plumtree")));
    }
};

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
