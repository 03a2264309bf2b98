#include "BoxAnswer.h"

#include "ui/BusyCursor.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/QtTranslation.h"

#include <QTest>
#include <QWidget>

class tst_MessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chineseButtonsAndCaptions_data();
    void chineseButtonsAndCaptions();
    void boxOpensOverTheAskingWindow_data();
    void boxOpensOverTheAskingWindow();
    void boxShowsTheArrowDuringBusyWork();
};

void tst_MessageBoxes::initTestCase()
{
    QVERIFY(QtTranslation::installChinese(*qApp));
}

// Every box of the program carries Qt's standard buttons, read in Chinese, and
// the caption of its kind: questions "提示", plain messages the application's title.
void tst_MessageBoxes::chineseButtonsAndCaptions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("answer");

    const QString title = QStringLiteral("澜岫停车场");
    const QString question = QStringLiteral("提示");
    const QStringList yesNo = {QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")};
    const QStringList okCancel = {QStringLiteral("取消"), QStringLiteral("确定")};
    QTest::newRow("yes/no question, Yes")
        << "yesno" << true << yesNo << question << int(QMessageBox::Question) << true;
    QTest::newRow("yes/no question, No")
        << "yesno" << false << yesNo << question << int(QMessageBox::Question) << false;
    QTest::newRow("yes/no with a warning icon")
        << "yesno-warning" << true << yesNo << question << int(QMessageBox::Warning) << true;
    QTest::newRow("OK/Cancel question, Cancel")
        << "okcancel" << false << okCancel << question << int(QMessageBox::Question) << false;
    QTest::newRow("plain message") << "inform" << true << QStringList {QStringLiteral("确定")} << title
                                   << int(QMessageBox::Information) << true;
    QTest::newRow("database error") << "warn" << true << QStringList {QStringLiteral("确定")} << title
                                    << int(QMessageBox::Warning) << true;
    QTest::newRow("text asked, as the find dialog")
        << "text" << true << okCancel << QStringLiteral("查找") << int(QMessageBox::NoIcon) << true;
}

void tst_MessageBoxes::chineseButtonsAndCaptions()
{
    QFETCH(QString, kind);
    QFETCH(bool, accept);
    QFETCH(QStringList, buttons);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(bool, answer);

    MessageBoxPrompter prompter;
    prompter.setApplicationTitle(QStringLiteral("澜岫停车场"));
    const QString text = QStringLiteral("确认要删除所选记录行吗？");
    bool answered = true;
    const ShownBox shown = answerBox(
        [&] {
            if (kind == u"yesno")
                answered = prompter.askYesNo(text);
            else if (kind == u"yesno-warning")
                answered = prompter.askYesNo(text, Prompter::Icon::Warning);
            else if (kind == u"okcancel")
                answered = prompter.askOkCancel(text);
            else if (kind == u"inform")
                prompter.inform(text);
            else if (kind == u"warn")
                prompter.warn(text);
            else
                answered = prompter.askText(QStringLiteral("查找"), text).has_value();
        },
        accept);

    QCOMPARE(shown.buttons, buttons);
    QCOMPARE(shown.caption, caption);
    QCOMPARE(shown.text, text);
    QCOMPARE(int(shown.icon), icon);
    QCOMPARE(answered, answer);
}

void tst_MessageBoxes::boxOpensOverTheAskingWindow_data()
{
    QTest::addColumn<QString>("asking"); // "kept on top", "hidden" or "" (no asking window)
    QTest::addColumn<QString>("parent"); // "kept on top" or "active"

    QTest::newRow("window kept on top, not active yet") << "kept on top"
                                                        << "kept on top";
    QTest::newRow("no asking window: the active one") << ""
                                                      << "active";
    QTest::newRow("asking window hidden: the active one") << "hidden"
                                                          << "active";
}

// A box belongs to the window the operator works in, also before that window
// is active: over a window kept on top, a box of no window could open under it.
void tst_MessageBoxes::boxOpensOverTheAskingWindow()
{
    QFETCH(QString, asking);
    QFETCH(QString, parent);

    QWidget active;
    active.show();
    QVERIFY(QTest::qWaitForWindowActive(&active));
    QWidget onTop(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    if (asking != u"hidden")
        onTop.show();
    QVERIFY(!onTop.isActiveWindow());

    MessageBoxPrompter prompter;
    std::optional<Prompter::AskingWindow> scope;
    if (!asking.isEmpty())
        scope.emplace(prompter, &onTop);
    const ShownBox shown = answerBox([&] { prompter.askYesNo(QStringLiteral("问题")); }, false);

    QCOMPARE(shown.parent.data(), parent == u"active" ? &active : &onTop);
    // The scope ends with the operation: the next box goes to the active window.
    scope.reset();
    QVERIFY(!prompter.askingWindow());
}

// A box that reports the end of a backup, or asks in the middle of work, shows the
// arrow, not the busy cursor; the busy cursor comes back after it.
void tst_MessageBoxes::boxShowsTheArrowDuringBusyWork()
{
    MessageBoxPrompter prompter;
    {
        const BusyCursor busy;
        const ShownBox shown = answerBox([&] { prompter.inform(QStringLiteral("备份操作完毕!")); }, true);
        QCOMPARE(shown.cursor, std::optional<Qt::CursorShape>(Qt::ArrowCursor));
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QVERIFY(!QApplication::overrideCursor());
    // Without busy work nothing is overridden.
    const ShownBox shown = answerBox([&] { prompter.warn(QStringLiteral("x")); }, true);
    QVERIFY(!shown.cursor);
}

QTEST_MAIN(tst_MessageBoxes)
#include "tst_MessageBoxes.moc"
