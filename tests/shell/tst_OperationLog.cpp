/*
 * Tests the operation log: writing a line for the logged-in operator, searching it by a date
 * window, and deleting an entry. Rows are added straight into the fixture's database.
 * OperationLog::search returns them as LogEntry values, newest first, and actionsOf reduces them
 * to their action texts for comparison. The deletion test gives the fixture's prompter its answers
 * in advance, then checks the result, the boxes shown and the rows left.
 */
#include "ShellFixture.h"

#include "shell/OperationLog.h"

#include <QTest>

namespace {

// Keeps the order of `rows`, so the comparisons also check the newest-first order of search.
QStringList actionsOf(const QList<LogEntry> &rows)
{
    QStringList actions;
    for (const LogEntry &row : rows)
        actions.append(row.action);
    return actions;
}

} // namespace

class tst_OperationLog : public QObject
{
    Q_OBJECT

private slots:
    void addLogWritesOperatorTextAndTime();
    void dateWindow_data();
    void dateWindow();
    void deletion_data();
    void deletion();
};

void tst_OperationLog::addLogWritesOperatorTextAndTime()
{
    ShellFixture f;
    f.logInAs(QStringLiteral("张三"), QStringLiteral("操作员"));
    f.clock.set(QDateTime(QDate(2024, 5, 3), QTime(14, 7, 9)));
    // The apostrophe in the text is stored as typed, so the action must be passed to the database
    // as a value, not spliced into the statement.
    f.context.AddLog(QStringLiteral("车辆进入 车牌号: 粤B'12345"));
    QCOMPARE(ShellFixture::logRows(f.db()),
             QStringList({QStringLiteral("张三|车辆进入 车牌号: 粤B'12345|2024-05-03 14:07:09")}));
}

void tst_OperationLog::dateWindow_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("expected");

    // Today is 2024-05-03; the window's default is 2024-04-02 to 2024-05-04.
    QTest::newRow("default: last 31 days and today, newest first")
        << QDate(2024, 4, 2) << QDate(2024, 5, 4)
        << QStringList {QStringLiteral("today"), QStringLiteral("today at midnight"),
                        QStringLiteral("yesterday")};
    // The upper date is taken as that date's midnight, inclusive: to = 05-03 keeps the 00:00:00
    // row and drops the 14:00 row.
    QTest::newRow("to = today hides today's rows after midnight")
        << QDate(2024, 4, 2) << QDate(2024, 5, 3)
        << QStringList {QStringLiteral("today at midnight"), QStringLiteral("yesterday")};
    // The lower date is inclusive from midnight: the 05-03 00:00:00 row is in and the 05-02 row is
    // out.
    QTest::newRow("from = today") << QDate(2024, 5, 3) << QDate(2024, 5, 4)
                                  << QStringList {QStringLiteral("today"),
                                                  QStringLiteral("today at midnight")};
    // 03-20 lies between 03-01 and 04-02, so only that row is found.
    QTest::newRow("longer ago") << QDate(2024, 3, 1) << QDate(2024, 4, 2)
                                << QStringList {QStringLiteral("last month")};
    // A window that ends before it starts finds nothing and raises no error.
    QTest::newRow("from after to") << QDate(2024, 5, 4) << QDate(2024, 5, 3) << QStringList {};
}

void tst_OperationLog::dateWindow()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);

    ShellFixture f;
    ShellFixture::addLogRow(f.db(), QStringLiteral("last month"), QStringLiteral("2024-03-20 10:00:00"));
    ShellFixture::addLogRow(f.db(), QStringLiteral("yesterday"), QStringLiteral("2024-05-02 08:00:00"));
    ShellFixture::addLogRow(f.db(), QStringLiteral("today at midnight"),
                            QStringLiteral("2024-05-03 00:00:00"));
    ShellFixture::addLogRow(f.db(), QStringLiteral("today"), QStringLiteral("2024-05-03 14:00:00"));
    QCOMPARE(actionsOf(OperationLog::search(f.db(), from, to)), expected);
}

void tst_OperationLog::deletion_data()
{
    QTest::addColumn<QString>("permission");
    QTest::addColumn<bool>("hasCurrentRow");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("shown");

    const QString admin = Session::administratorPermission();
    const QString question = OperationLog::deleteQuestion(QStringLiteral("2024-05-02 08:00:00"));
    // Permission is checked first: an operator gets the refusal and is never asked, so no answer
    // is queued.
    QTest::newRow("operator is refused before any question")
        << QStringLiteral("操作员") << true << QList<bool> {} << false
        << QStringList {Session::noPermissionMessage()};
    QTest::newRow("no current row") << admin << false << QList<bool> {} << false << QStringList {};
    QTest::newRow("No keeps the row")
        << admin << true << QList<bool> {false} << false << QStringList {question};
    QTest::newRow("Yes deletes it") << admin << true << QList<bool> {true} << true
                                    << QStringList {question, OperationLog::deletedMessage()};
}

void tst_OperationLog::deletion()
{
    QFETCH(QString, permission);
    QFETCH(bool, hasCurrentRow);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, deleted);
    QFETCH(QStringList, shown);

    ShellFixture f;
    f.logInAs(QStringLiteral("admin"), permission);
    ShellFixture::addLogRow(f.db(), QStringLiteral("keep"), QStringLiteral("2024-05-01 08:00:00"));
    ShellFixture::addLogRow(f.db(), QStringLiteral("target"), QStringLiteral("2024-05-02 08:00:00"));
    const QList<LogEntry> rows = OperationLog::search(f.db(), QDate(2024, 5, 1), QDate(2024, 5, 4));
    // Newest first, so the 05-02 row is the first result; its time is the one quoted in the
    // question.
    QCOMPARE(rows.first().action, QStringLiteral("target"));

    f.prompter.answers = answers;
    const std::optional<LogEntry> current
        = hasCurrentRow ? std::optional<LogEntry>(rows.first()) : std::nullopt;
    QCOMPARE(OperationLog::deleteEntry(f.context, current), deleted);
    QCOMPARE(f.prompter.texts(), shown);
    QVERIFY(f.prompter.unanswered.isEmpty());
    // When a question was asked, it uses the default question caption with a warning icon.
    if (!answers.isEmpty()) {
        QCOMPARE(f.prompter.shown.first().caption, Prompter::defaultQuestionCaption());
        QCOMPARE(f.prompter.shown.first().icon, Prompter::Icon::Warning);
    }
    const QStringList left = actionsOf(OperationLog::search(f.db(), QDate(2024, 5, 1), QDate(2024, 5, 4)));
    QCOMPARE(left,
             deleted ? QStringList {QStringLiteral("keep")}
                     : QStringList({QStringLiteral("target"), QStringLiteral("keep")}));
}

QTEST_GUILESS_MAIN(tst_OperationLog)
#include "tst_OperationLog.moc"
