/*
 * Exercises PathIni, which keeps a database path as the line after a section header in a Path.INI
 * file. The tests check the exact bytes `write` produces: GB18030 with CR LF line ends. They check
 * that `write` followed by `read` returns any path unchanged, and that missing, empty or
 * undecodable files make `read` throw a DbError with one fixed message. They also check that
 * `read` accepts other line layouts and that `resolve` joins only the default file name onto the
 * program directory. `writeBytes` places hand-made contents where `read` looks, so layouts `write`
 * never produces can be tested.
 */
#include "data/DbError.h"
#include "data/PathIni.h"
#include "data/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPathIni : public QObject
{
    Q_OBJECT

private:
    // Writes raw bytes to Path.INI in the given directory, bypassing `PathIni::write`.
    static void writeBytes(const QString &dir, const QByteArray &bytes)
    {
        QFile file(QDir(dir).filePath(QStringLiteral("Path.INI")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void writesGb18030WithCrLf()
    {
        QTemporaryDir dir;
        const QString path = QStringLiteral("\\\\服务器\\共享\\停车场.fdm");
        // `write` takes the directory, not the file; it names the file Path.INI itself, as the
        // QFile below assumes.
        PathIni::write(dir.path(), path);
        QFile file(QDir(dir.path()).filePath(QStringLiteral("Path.INI")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // "[数据库路径]" in GBK, then the path, each line ended by CR LF.
        const QByteArray expected = QByteArray("[\xca\xfd\xbe\xdd\xbf\xe2\xc2\xb7\xbe\xb6]\r\n")
            + QByteArray("\\\\\xb7\xfe\xce\xf1\xc6\xf7\\\xb9\xb2\xcf\xed\\\xcd\xa3\xb3\xb5\xb3\xa1.fdm\r\n");
        // The whole file is compared, so any byte order mark, extra line or different line end
        // fails.
        QCOMPARE(file.readAll(), expected);
    }

    void roundTripsEveryCharacter_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("default name") << QStringLiteral("ProjData.fdm");
        QTest::newRow("chinese folder") << QStringLiteral("D:\\收费\\数据.fdm");
        // These characters round-trip because GB18030 can encode every Unicode code point,
        // including those GBK lacks.
        QTest::newRow("outside GBK") << QStringLiteral("/数据/𠀀库-€.fdm");
        // Unlike the header-only file refused below, an empty path must survive the round trip, so
        // `write` has to leave a second line for `read` to find.
        QTest::newRow("empty path") << QString();
        // Leading and trailing spaces must come back, so `read` must not trim the line.
        QTest::newRow("spaces kept") << QStringLiteral("  a b.fdm ");
    }
    void roundTripsEveryCharacter()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        PathIni::write(dir.path(), path);
        QCOMPARE(PathIni::read(dir.path()), path);
    }

    void refusesUnreadableFiles_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << false << QByteArray();
        QTest::newRow("empty") << true << QByteArray();
        QTest::newRow("header only") << true << QByteArray("[x]\r\n");
        // 0x81 opens a multi-byte GB18030 sequence, and 0x20 cannot follow it, so the second line
        // cannot be decoded.
        QTest::newRow("broken GB18030") << true << QByteArray("[x]\r\n\x81\x20\r\n");
    }
    void refusesUnreadableFiles()
    {
        QFETCH(bool, create);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        // With `create` false no file is written, which is the missing-file case.
        if (create)
            writeBytes(dir.path(), bytes);
        try {
            // Every case must throw DbError; returning any value, even an empty string, fails the
            // test.
            PathIni::read(dir.path());
            QFAIL("an unreadable Path.INI was accepted");
        } catch (const DbError &error) {
            // All four cases give the same message, so the text does not tell a missing file from
            // a bad one.
            QCOMPARE(error.message(), QStringLiteral("读取[Path.INI]文件出错"));
        }
    }

    void readsLineTwoOfOtherLayouts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // A file with LF line ends must give the same path as one with CR LF, with no CR left in
        // the path.
        QTest::newRow("LF only") << QByteArray("[h]\nProjData.fdm\n") << QStringLiteral("ProjData.fdm");
        // The last line needs no line end to be read.
        QTest::newRow("no final line end") << QByteArray("[h]\r\nx.fdm") << QStringLiteral("x.fdm");
        QTest::newRow("further lines ignored")
            << QByteArray("[h]\r\na.fdm\r\nb.fdm\r\n") << QStringLiteral("a.fdm");
        // An empty second line reads as an empty path, not an error, unlike the header-only file
        // above.
        QTest::newRow("empty second line") << QByteArray("[h]\r\n\r\n") << QString();
        // GB18030 decodes GBK bytes unchanged, so files in the older encoding still read
        // correctly.
        QTest::newRow("GBK text") << QByteArray("[h]\r\n\xca\xfd\xbe\xdd.fdm\r\n")
                                  << QStringLiteral("数据.fdm");
    }
    void readsLineTwoOfOtherLayouts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        writeBytes(dir.path(), bytes);
        QCOMPARE(PathIni::read(dir.path()), expected);
    }

    void resolvesOnlyTheDefaultName_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("inProgramDir");
        QTest::newRow("ProjData.fdm") << QStringLiteral("ProjData.fdm") << true;
        QTest::newRow("ProjData.FDM") << QStringLiteral("ProjData.FDM") << true;
        // Only the extension's case is free: "ProjData.FDM" resolves, but "projdata.fdm" is
        // returned as written.
        QTest::newRow("other case stays relative") << QStringLiteral("projdata.fdm") << false;
        QTest::newRow("relative path") << QStringLiteral("data/ProjData.fdm") << false;
        QTest::newRow("absolute path") << QStringLiteral("/srv/car/ProjData.fdm") << false;
        // A bare host address is not the default name, so it is returned untouched.
        QTest::newRow("host path") << QStringLiteral("192.168.1.5") << false;
    }
    void resolvesOnlyTheDefaultName()
    {
        QFETCH(QString, written);
        QFETCH(bool, inProgramDir);
        const QString programDir = QStringLiteral("/opt/carpark");
        const QString resolved = PathIni::resolve(programDir, written);
        // Resolution is plain joining with '/': "/opt/carpark" and "ProjData.fdm" give
        // "/opt/carpark/ProjData.fdm"; any other name comes back exactly as written.
        QCOMPARE(resolved, inProgramDir ? programDir + QLatin1Char('/') + written : written);
    }
};

QTEST_GUILESS_MAIN(TestPathIni)
#include "tst_pathini.moc"
