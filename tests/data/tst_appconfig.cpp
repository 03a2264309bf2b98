/*
 * Checks where AppConfig finds the database password and the login preset. The test expects a
 * built-in default, then a carpark.ini in the program folder, then the CARPARK_DB_PASSWORD
 * environment variable, each later source overriding the earlier one. Each test points the program
 * folder at a fresh temporary directory through setProgramDirOverride and resets it with a scope
 * guard, so no test reads another test's file or the real one. The data-driven test writes raw
 * bytes, so line ends, encodings, byte-order marks and odd characters reach the reader exactly as
 * an editor might leave them.
 */
#include "data/AppConfig.h"
#include "data/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes the bytes unchanged as carpark.ini in dir. A failed check here is recorded but returns
// only from this helper, so the calling test goes on and then fails at its own comparison.
void writeIni(const QString &dir, const QByteArray &bytes)
{
    QFile ini(QDir(dir).filePath(QStringLiteral("carpark.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Comparing the written count with the size catches a short write, which would leave the
    // reader a truncated file.
    QCOMPARE(ini.write(bytes), bytes.size());
}

} // namespace

class TestAppConfig : public QObject
{
    Q_OBJECT

private slots:
    void databasePasswordIsASetting()
    {
        QTemporaryDir dir;
        AppConfig::setProgramDirOverride(dir.path());
        // The guard runs on every way out, including a failed QCOMPARE, so neither the variable
        // nor the override leaks into the next test.
        auto restore = qScopeGuard([] {
            qunsetenv("CARPARK_DB_PASSWORD");
            AppConfig::setProgramDirOverride(QString());
        });
        // Cleared first because the shell that started the tests may have set it, and then the
        // built-in default could not be seen.
        qunsetenv("CARPARK_DB_PASSWORD");
        QCOMPARE(AppConfig::databasePassword(), QStringLiteral("plumtreeok"));
        QCOMPARE(AppConfig::loginPasswordPreset(), QStringLiteral("731"));

        // A key with nothing after the equals sign must read as an empty string, not fall back to
        // the default preset.
        writeIni(dir.path(), "[carpark]\ndb_password=from-ini\nlogin_password_preset=\n");
        QCOMPARE(AppConfig::databasePassword(), QStringLiteral("from-ini"));
        QCOMPARE(AppConfig::loginPasswordPreset(), QString());

        // Set while the ini still holds a password, so this shows the environment winning over the
        // file.
        qputenv("CARPARK_DB_PASSWORD", "from-env");
        QCOMPARE(AppConfig::databasePassword(), QStringLiteral("from-env"));
    }

    // Each row is the file's exact bytes and the password expected back; rows expecting fallback
    // check that nothing in the file counts as db_password.
    void valuesReadAsWritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("password");

        const QString fallback = QStringLiteral("plumtreeok");
        QTest::newRow("comma") << QByteArray("[carpark]\r\ndb_password=ab,cd\r\n") << QStringLiteral("ab,cd");
        QTest::newRow("semicolon") << QByteArray("[carpark]\r\ndb_password=ab;cd\r\n")
                                   << QStringLiteral("ab;cd");
        QTest::newRow("hash sign") << QByteArray("[carpark]\r\ndb_password=ab#cd\r\n")
                                   << QStringLiteral("ab#cd");
        QTest::newRow("double quotes")
            << QByteArray("[carpark]\r\ndb_password=\"ab cd\"\r\n") << QStringLiteral("\"ab cd\"");
        QTest::newRow("single quote")
            << QByteArray("[carpark]\r\ndb_password=it's\r\n") << QStringLiteral("it's");
        QTest::newRow("backslashes") << QByteArray("[carpark]\r\ndb_password=a\\b\\\\c\\n\r\n")
                                     << QStringLiteral("a\\b\\\\c\\n");
        QTest::newRow("equals sign") << QByteArray("[carpark]\ndb_password=a=b==\n")
                                     << QStringLiteral("a=b==");
        QTest::newRow("percent and dollar")
            << QByteArray("[carpark]\ndb_password=%41$HOME\n") << QStringLiteral("%41$HOME");
        // Spaces and a tab around the key and value are dropped, but the space inside the value
        // stays.
        QTest::newRow("blanks around the equals sign are layout")
            << QByteArray("[carpark]\n  db_password = se cret \t\n") << QStringLiteral("se cret");
        // An empty value is returned as an empty string; it does not bring back the default.
        QTest::newRow("empty value is a value") << QByteArray("[carpark]\ndb_password=\n") << QString();
        QTest::newRow("last line without a line end")
            << QByteArray("[carpark]\ndb_password=末行") << QStringLiteral("末行");
        QTest::newRow("UTF-8 Chinese") << QStringLiteral("[carpark]\r\ndb_password=停车场密码\r\n").toUtf8()
                                       << QStringLiteral("停车场密码");
        QTest::newRow("UTF-8 with a byte-order mark")
            << QByteArray("\xEF\xBB\xBF[carpark]\r\ndb_password=x1\r\n") << QStringLiteral("x1");
        // Encoded with the program's own GB18030 codec and preceded by a comment line, so the
        // reader must cope with a file that is not UTF-8 and still find the key.
        QTest::newRow("GB18030 Chinese") << TextCodec::toGb18030(
            QStringLiteral("; 旧的记事本写的\r\n[carpark]\r\ndb_password=停车场密码\r\n"))
                                         << QStringLiteral("停车场密码");
        QTest::newRow("other case of section and key")
            << QByteArray("[CarPark]\nDB_Password=x2\n") << QStringLiteral("x2");
        QTest::newRow("later line wins")
            << QByteArray("[carpark]\ndb_password=x3\ndb_password=x4\n") << QStringLiteral("x4");
        QTest::newRow("commented out")
            << QByteArray("[carpark]\n;db_password=x5\n  # db_password=x6\n") << fallback;
        QTest::newRow("in another section")
            << QByteArray("db_password=x7\n[other]\ndb_password=x8\n[carpark]\nlogin_password_preset=1\n")
            << fallback;
        // A later line whose bytes cannot be decoded must not cost the file the password on an
        // earlier line.
        QTest::newRow("undecodable bytes keep the other keys")
            << QByteArray("[carpark]\ndb_password=x9\nlogin_password_preset=\x81\x30\xff\n")
            << QStringLiteral("x9");
    }

    // Only the environment variable is cleared, since a set one would hide whatever the file says.
    void valuesReadAsWritten()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, password);

        QTemporaryDir dir;
        AppConfig::setProgramDirOverride(dir.path());
        auto restore = qScopeGuard([] { AppConfig::setProgramDirOverride(QString()); });
        qunsetenv("CARPARK_DB_PASSWORD");
        writeIni(dir.path(), file);
        QCOMPARE(AppConfig::databasePassword(), password);
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
