/*
 * Drives the log window and the password window through their named child widgets and checks what
 * the shared ShellFixture's database, clock and prompter see. Log rows are written to the
 * fixture's database before the window searches. The expected default date range follows the
 * fixture clock, so moving the clock before show() moves the range. Messages go to the fixture's
 * prompter, which records each text and its window and answers from its queued list; the tests
 * read these back in order.
 */
#include "ShellFixture.h"

#include "shell/OperationLog.h"
#include "shell/PasswordChange.h"
#include "shell/TChangePWSForm.h"
#include "shell/TLogForm.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Returns one column's texts from top to bottom. Every row must have an item in that column, since
// item() is dereferenced without a check.
QStringList column(const QTableWidget *grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts.append(grid->item(row, column)->text());
    return texts;
}

void addRows(Db &db)
{
    // Of these three rows, the default search range keeps only the last two: the March row falls
    // before it.
    ShellFixture::addLogRow(db, QStringLiteral("last month"), QStringLiteral("2024-03-20 10:00:00"));
    // Newest first is neither order of the operator column.
    ShellFixture::addLogRow(db, QStringLiteral("yesterday"), QStringLiteral("2024-05-02 08:00:00"),
                            QStringLiteral("zhang"));
    ShellFixture::addLogRow(db, QStringLiteral("today"), QStringLiteral("2024-05-03 14:00:00"),
                            QStringLiteral("admin"));
}

} // namespace

class tst_LogWindows : public QObject
{
    Q_OBJECT

private slots:
    void logWindowDateRange();
    void logWindowDeletesTheCurrentRow();
    void passwordWindow_data();
    void passwordWindow();
};

void tst_LogWindows::logWindowDateRange()
{
    ShellFixture f;
    addRows(f.db());
    TLogForm form(f.context);
    auto *from = form.findChild<QDateEdit *>(QStringLiteral("fromDate"));
    auto *to = form.findChild<QDateEdit *>(QStringLiteral("toDate"));
    auto *grid = form.findChild<QTableWidget *>(QStringLiteral("logGrid"));
    auto *search = form.findChild<QPushButton *>(QStringLiteral("searchButton"));
    QCOMPARE(form.windowTitle(), QStringLiteral("操作日志"));

    form.show();
    // Both default pairs checked in this test are 31 days before and one day after a date: 04-02
    // to 05-04 here, and 05-01 to 06-02 once the clock reads 06-01.
    QCOMPARE(from->date(), QDate(2024, 4, 2));
    QCOMPARE(to->date(), QDate(2024, 5, 4));
    // Showing the window fills in no rows; only a search does.
    QCOMPARE(grid->rowCount(), 0);

    QTest::mouseClick(search, Qt::LeftButton);
    // Newest first: the 05-03 row comes before the 05-02 row, and the operator column follows its
    // rows.
    QCOMPARE(column(grid, 1), QStringList({QStringLiteral("today"), QStringLiteral("yesterday")}));
    QCOMPARE(column(grid, 0), QStringList({QStringLiteral("admin"), QStringLiteral("zhang")}));

    // A row on the end date itself is left out. With the end at 05-03, the 05-03 14:00 row drops
    // and only the 05-02 row remains.
    to->setDate(QDate(2024, 5, 3));
    QTest::mouseClick(search, Qt::LeftButton);
    QCOMPARE(column(grid, 1), QStringList {QStringLiteral("yesterday")});

    // "刷新数据" repeats the last search, taking in rows written since.
    ShellFixture::addLogRow(f.db(), QStringLiteral("yesterday, later"),
                            QStringLiteral("2024-05-02 20:00:00"));
    form.findChild<QAction *>(QStringLiteral("refreshAction"))->trigger();
    // The new 20:00 row sorts above the 08:00 one of the same day, and the end date of 05-03 set
    // above still applies.
    QCOMPARE(column(grid, 1), QStringList({QStringLiteral("yesterday, later"), QStringLiteral("yesterday")}));

    // Closing forgets the rows and the search; showing again starts from the default dates.
    form.close();
    f.clock.set(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    form.show();
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(from->date(), QDate(2024, 5, 1));
    QCOMPARE(to->date(), QDate(2024, 6, 2));
    // With no search since the window was shown again, refresh has nothing to repeat: the grid
    // stays empty and no message is shown.
    form.findChild<QAction *>(QStringLiteral("refreshAction"))->trigger();
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY(f.prompter.shown.isEmpty());
}

void tst_LogWindows::logWindowDeletesTheCurrentRow()
{
    ShellFixture f;
    addRows(f.db());
    TLogForm form(f.context);
    auto *grid = form.findChild<QTableWidget *>(QStringLiteral("logGrid"));
    form.show();
    form.search();
    // Sorted by the operation column in the window, the current row is still the one deleted.
    grid->sortItems(1, Qt::DescendingOrder);
    QCOMPARE(column(grid, 1), QStringList({QStringLiteral("yesterday"), QStringLiteral("today")}));
    // Descending by text puts "yesterday" above "today", so row 0 is the 05-02 08:00 row whose
    // time the question names.
    grid->setCurrentCell(0, 0);

    // The single queued answer confirms the delete question.
    f.prompter.answers = {true};
    form.findChild<QAction *>(QStringLiteral("deleteAction"))->trigger();
    QCOMPARE(f.prompter.texts(),
             QStringList({OperationLog::deleteQuestion(QStringLiteral("2024-05-02 08:00:00")),
                          OperationLog::deletedMessage()}));
    QCOMPARE(f.prompter.shown.first().window, &form);
    QCOMPARE(column(grid, 1), QStringList {QStringLiteral("today")});
    // Three rows less the deleted one: the row is gone from the database, not just from the grid.
    QCOMPARE(ShellFixture::logRows(f.db()).size(), 2);
}

void tst_LogWindows::passwordWindow_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("changed");

    // An old password other than the session's "admin" is refused, and everything typed stays in
    // the boxes.
    QTest::newRow("wrong old password keeps the boxes")
        << "x"
        << "n" << PasswordChange::wrongOldPasswordMessage() << false;
    QTest::newRow("saved: boxes emptied, window closed") << "admin"
                                                         << "n" << PasswordChange::changedMessage() << true;
}

void tst_LogWindows::passwordWindow()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, message);
    QFETCH(bool, changed);

    ShellFixture f;
    TChangePWSForm form(f.context);
    QCOMPARE(form.windowTitle(), QStringLiteral("修改密码"));
    auto *oldBox = form.findChild<QLineEdit *>(QStringLiteral("oldPasswordBox"));
    auto *newBox = form.findChild<QLineEdit *>(QStringLiteral("newPasswordBox"));
    auto *repeated = form.findChild<QLineEdit *>(QStringLiteral("repeatedPasswordBox"));
    QCOMPARE(oldBox->echoMode(), QLineEdit::Password);
    form.show();
    QTest::keyClicks(oldBox, oldPassword);
    QTest::keyClicks(newBox, newPassword);
    QTest::keyClicks(repeated, newPassword);
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);

    // In both cases exactly one message is shown, over the password window.
    QCOMPARE(f.prompter.texts(), QStringList {message});
    QCOMPARE(f.prompter.shown.first().window, &form);
    QCOMPARE(form.isVisible(), !changed);
    QCOMPARE(oldBox->text(), changed ? QString() : oldPassword);
    QCOMPARE(newBox->text(), changed ? QString() : newPassword);
    // The session keeps "admin" on a refusal and takes the new password on success.
    QCOMPARE(f.context.session().currentPassword, changed ? newPassword : QStringLiteral("admin"));

    // "取    消" closes and leaves the boxes as they are.
    form.show();
    QTest::keyClicks(oldBox, QStringLiteral("kept"));
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    // endsWith is used because, on the refused row, the box still holds "x" before "kept" is
    // typed.
    QVERIFY(oldBox->text().endsWith(QStringLiteral("kept")));
}

QTEST_MAIN(tst_LogWindows)
#include "tst_LogWindows.moc"
