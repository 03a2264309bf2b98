// The lists the shell loads walk every row of their table; a damaged page among
// the rows must raise DbError, never hand over a list cut short.

#include "RecordingClockSetter.h"

#include "data/PathIni.h"
#include "shell/ClockSync.h"
#include "shell/LoginService.h"
#include "shell/OperationLog.h"
#include "shell/ReferenceLists.h"
#include "support/FakeClock.h"
#include "support/TestDatabase.h"

#include <QTest>

namespace {

// Selects which loader is called on the damaged database; Accounts and LoginAccounts read the same
// table through different code.
enum class List
{
    LoginAccounts,
    Log,
    Categories,
    Units,
    Accounts
};

} // namespace

Q_DECLARE_METATYPE(List)

class tst_ReadFailures : public QObject
{
    Q_OBJECT

private slots:
    void damagedListRaisesAnError_data();
    void damagedListRaisesAnError();
};

void tst_ReadFailures::damagedListRaisesAnError_data()
{
    QTest::addColumn<List>("list");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("values"); // x counts the rows

    // Long text in a column without an index, so that the table fills the file.
    const QString text = QStringLiteral("printf('%06d', x) || '%1'").arg(QString(100, u'x'));
    QTest::newRow("the login's account list")
        << List::LoginAccounts << QStringLiteral("登陆表") << QStringLiteral("帐号, 密码")
        << QStringLiteral("'u' || x, ") + text;
    QTest::newRow("the operation log")
        << List::Log << QStringLiteral("日志表") << QStringLiteral("操作员, 操作, 时间")
        << QStringLiteral("'admin', %1, '2024-05-03 10:00:00'").arg(text);
    QTest::newRow("categories") << List::Categories << QStringLiteral("类别表")
                                << QStringLiteral("类别, 时价") << text + QStringLiteral(", 5");
    QTest::newRow("units") << List::Units << QStringLiteral("单位表") << QStringLiteral("车属单位, 车位信息")
                           << QStringLiteral("'单位' || x, ") + text;
    QTest::newRow("accounts") << List::Accounts << QStringLiteral("登陆表") << QStringLiteral("帐号, 密码")
                              << QStringLiteral("'u' || x, ") + text;
}

void tst_ReadFailures::damagedListRaisesAnError()
{
    QFETCH(List, list);
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QFETCH(QString, values);

    TestDatabase t(TestDatabase::WithInitialRows);
    // 5000 rows of this text make the table span many pages, so damaging the middle of the file
    // hits rows of the table.
    t.fill(table, columns, values, 5000);
    t.damageTheMiddle();
    // If the helper's own checks failed, the file is not damaged as intended and the rest of the
    // test would prove nothing.
    if (QTest::currentTestFailed())
        return;

    switch (list) {
    case List::LoginAccounts: {
        // The login reads the database through the path file and opens it itself, so the test's
        // connection is closed first.
        PathIni::write(t.dir(), QStringLiteral("ProjData.fdm"));
        t.close();
        FakeClock clock;
        RecordingClockSetter setter;
        ClockSync clockSync(setter, 1, 100);
        LoginService service(t.dir(), clock, clockSync);
        service.readPathIni();
        service.openDatabase(TestDatabase::password());
        // The damage is only met while walking the rows, so opening the database must succeed and
        // the account list must throw.
        QVERIFY_THROWS_EXCEPTION(DbError, service.accounts());
        break;
    }
    case List::Log:
        QVERIFY_THROWS_EXCEPTION(DbError, OperationLog::search(t.db(), QDate(2024, 5, 1), QDate(2024, 5, 4)));
        break;
    case List::Categories:
        QVERIFY_THROWS_EXCEPTION(DbError, ReferenceLists::loadCategories(t.db()));
        break;
    case List::Units:
        QVERIFY_THROWS_EXCEPTION(DbError, ReferenceLists::loadUnits(t.db()));
        break;
    case List::Accounts:
        QVERIFY_THROWS_EXCEPTION(DbError, ReferenceLists::loadAccounts(t.db()));
        break;
    }
}

QTEST_GUILESS_MAIN(tst_ReadFailures)
#include "tst_ReadFailures.moc"
