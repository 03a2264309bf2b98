/*
 * Checks that a SingleInstance lock for a name and directory refuses a second holder, is released
 * when its holder is destroyed, and does not block after its holder was killed. The same
 * executable doubles as the helper for the last case: started with the hold option and a
 * directory, it takes the lock, prints "held" and pauses until killed. The test waits for that
 * line before it checks, so the lock is known to be taken.
 */
#include "shell/SingleInstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Marks the helper run; main compares argv[1] against it and takes the directory from argv[2].
constexpr char HoldOption[] = "--hold-lock";

QString testName()
{
    return QStringLiteral("Vexal-test");
}

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondCopyIsRefused();
    void lockIsFreeAfterTheFirstCopyEnds();
    void lockOfAKilledCopyDoesNotBlock();
};

void tst_SingleInstance::secondCopyIsRefused()
{
    QTemporaryDir dir;
    SingleInstance first(testName(), dir.path());
    QVERIFY(first.acquire());
    // The refusal holds within one process too, since both objects live here side by side.
    SingleInstance second(testName(), dir.path());
    QVERIFY(!second.acquire());
    // Another name is another program.
    SingleInstance other(QStringLiteral("Other"), dir.path());
    QVERIFY(other.acquire());
}

void tst_SingleInstance::lockIsFreeAfterTheFirstCopyEnds()
{
    QTemporaryDir dir;
    {
        SingleInstance first(testName(), dir.path());
        // Leaving this scope destroys first, so the acquire below shows that destruction frees the
        // lock.
        QVERIFY(first.acquire());
    }
    SingleInstance next(testName(), dir.path());
    QVERIFY(next.acquire());
}

void tst_SingleInstance::lockOfAKilledCopyDoesNotBlock()
{
    QTemporaryDir dir;
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(HoldOption), dir.path()});
    // Waiting up to 10 seconds for the helper's line keeps the next acquire from racing ahead of
    // the helper's own.
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    SingleInstance whileRunning(testName(), dir.path());
    QVERIFY(!whileRunning.acquire());

    holder.kill(); // SIGKILL: the lock file stays behind
    QVERIFY(holder.waitForFinished(10000));
    // The file is still there, so the success below shows that a leftover lock file alone does not
    // count as held.
    QVERIFY(QFile::exists(whileRunning.lockFilePath()));

    SingleInstance afterCrash(testName(), dir.path());
    QVERIFY(afterCrash.acquire());
}

int main(int argc, char *argv[])
{
    // The helper copy: takes the lock and waits to be killed.
    if (argc == 3 && std::strcmp(argv[1], HoldOption) == 0) {
        QCoreApplication app(argc, argv);
        SingleInstance instance(testName(), QString::fromLocal8Bit(argv[2]));
        // If the helper fails it prints nothing, and the parent's waitForReadyRead fails the test.
        if (!instance.acquire())
            return 2;
        std::puts("held");
        // stdout to a pipe is buffered, so without the flush the parent would never see "held".
        std::fflush(stdout);
        // The loop keeps the helper alive, and holding the lock, until SIGKILL ends it.
        for (;;)
            pause();
    }
    QCoreApplication app(argc, argv);
    tst_SingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SingleInstance.moc"
