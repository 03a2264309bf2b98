#include "support/TestDatabase.h"

#include <QFile>
#include <QTest>

// Plain SQLite and SQLCipher export the same symbols; if both were mapped, calls
// could land in the one that ignores the key and the file would be written in clear.
class TestEngine : public QObject
{
    Q_OBJECT

private slots:
    void onlySqlCipherIsLoaded()
    {
        TestDatabase t(TestDatabase::WithInitialRows);
        QVERIFY(!t.db().scalar(QStringLiteral("PRAGMA cipher_version")).toString().isEmpty());
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libsqlcipher"));
        QVERIFY2(!mapped.contains("libsqlite3"), "plain libsqlite3 is loaded next to SQLCipher");
    }
};

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
