/*
 * Checks the label that Backup::offeredBackupTimeLabel builds for a folder. With no matching file
 * it shows 1899-12-30 00:00:00, a file named 备份.fdm gives its modification time, and other .fdm
 * files are ignored.
 */
#include "data/Backup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestBackupTime : public QObject
{
    Q_OBJECT

private slots:
    void noFileShowsTheZeroTime()
    {
        QTemporaryDir dir;
        QCOMPARE(Backup::offeredBackupTimeLabel(dir.path()), QStringLiteral("备份时间: 1899-12-30 00:00:00"));
    }

    void fileTimeToTheEvenSecond_data()
    {
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("shown");
        // 14:07:07.500 is shown as 14:07:06 and 14:07:08.500 as 14:07:08: the milliseconds are
        // dropped and an odd second is taken down by one.
        QTest::newRow("odd second goes down") << 7 << 6;
        QTest::newRow("even second stays") << 8 << 8;
    }

    void fileTimeToTheEvenSecond()
    {
        QFETCH(int, second);
        QFETCH(int, shown);
        QTemporaryDir dir;
        QFile file(QDir(dir.path()).filePath(QStringLiteral("备份.fdm")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush(); // written before the time is set
        const QDateTime written(QDate(2024, 5, 3), QTime(14, 7, second, 500));
        // Setting the time only after the flush means the close that follows has nothing left to
        // write that could move the modification time again.
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(Backup::offeredBackupTimeLabel(dir.path()),
                 QStringLiteral("备份时间: 2024-05-03 14:07:%1").arg(shown, 2, 10, QLatin1Char('0')));
    }

    void otherFilesDoNotCount()
    {
        QTemporaryDir dir;
        // ProjData.fdm sits in the same folder, yet the label keeps the empty-folder text.
        QFile file(QDir(dir.path()).filePath(QStringLiteral("ProjData.fdm")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(Backup::offeredBackupTimeLabel(dir.path()), QStringLiteral("备份时间: 1899-12-30 00:00:00"));
    }
};

QTEST_GUILESS_MAIN(TestBackupTime)
#include "tst_BackupTime.moc"
