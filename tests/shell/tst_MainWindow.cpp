/*
 * Tests the parking shell's main window, TForm1, end to end: the preparation after login, the
 * menus and the navigation tree, the permission checks, the shortcut keys, the moments told to
 * pages and windows, the restore offer, the startup timer and closing. Each test builds a
 * MainWindow helper around a ShellFixture, adds rows through the fixture's database, and then
 * calls start(), which hands a fresh connection to the form the way the login does. FakePart
 * widgets put into page and window slots record which moments they hear and in what order. The
 * tests read the fixture's prompter to see which messages were shown and how they were answered.
 */
#include "BoxAnswer.h"
#include "ShellFixture.h"

#include "data/InitialData.h"
#include "data/Settings.h"
#include "shell/RestoreOffer.h"
#include "shell/ShellPart.h"
#include "shell/TForm1.h"
#include "shell/VisitCounters.h"
#include "shell/WorkFiles.h"
#include "ui/MessageBoxPrompter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using Page = TForm1::Page;
using Target = Navigation::Target;

// A permission text that is not the administrator's, used to log in as an ordinary operator.
const QString Clerk = QStringLiteral("操作员");

// The main window of a run logged in as the fixture's operator. Rows are added
// through f.db() before start().
struct MainWindow
{
    // Declared before form, because form's constructor takes f.context.
    ShellFixture f;
    TForm1 form {f.context};
    // Plain widgets put into the window slots, so a test can tell from their visibility whether
    // the form opened that target.
    QWidget logWindow;
    QWidget cardsWindow;
    QWidget settingsWindow;

    MainWindow()
    {
        form.setWindow(Target::OperationLog, &logWindow);
        form.setWindow(Target::MonthlyCards, &cardsWindow);
        form.setWindow(Target::SystemSettings, &settingsWindow);
    }

    // As the login does: hands over its connection and shows the window.
    void start()
    {
        // The new connection is taken before the context's own connection is closed. The form then
        // receives it by move.
        std::unique_ptr<Db> connection = f.newConnection();
        f.context.closeDb();
        form.startSession(std::move(connection));
    }

    QString text(const char *label) const
    {
        // Labels are looked up by object name, which is ASCII, so fromLatin1 is enough.
        return form.findChild<QLabel *>(QString::fromLatin1(label))->text();
    }

    QAction *action(const QString &name) const { return form.findChild<QAction *>(name); }

    void clickTree(const QString &entry)
    {
        auto *tree = form.findChild<QTreeWidget *>(QStringLiteral("navigationTree"));
        // The entry must match exactly one item anywhere in the tree, so the click cannot land on
        // the wrong row.
        const QList<QTreeWidgetItem *> items = tree->findItems(entry, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(items.size(), 1);
        const QRect rect = tree->visualItemRect(items.first());
        // Mouse events for an item view go to its viewport, at the centre of the item's visual
        // rectangle.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QStringList logRows() { return ShellFixture::logRows(f.db()); }
};

// Writes each separator as "--" so that an expected list shows the menu's layout, separators
// included.
QStringList menuLayout(const QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions())
        items.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return items;
}

// Creates a backup database in dir under the name the restore offer looks for, with a lot name
// that differs from the fixture's. After a restore, that name shows whether the backup was copied.
void makeBackup(const QString &dir)
{
    InitialContent content;
    content.lotName = QStringLiteral("备份停车场");
    std::unique_ptr<Db> backup
        = Db::createFile(QDir(dir).filePath(RestoreOffer::backupFileName()), TestDatabase::password());
    InitialData::populate(*backup, content);
}

// Counts the key presses a widget receives.
class KeyCounter : public QObject
{
public:
    QList<int> keys;
    // Returns false so that the key still reaches the widget. The filter only counts.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        return false;
    }
};

// A page or window that records the moments it is told of, with two fields.
// Like the release page, it puts the focus into its card number field when the
// main window becomes active.
class FakePart : public QWidget, public ShellPart
{
public:
    // Both fields are children of the part, and the layout stacks them so that each can take
    // focus.
    QLineEdit *cardNo = new QLineEdit(this);
    QLineEdit *plate = new QLineEdit(this);
    // Each notification appends one entry in the order it arrives, so tests can compare both the
    // sequence and the counts.
    QStringList moments;

    FakePart()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(cardNo);
        layout->addWidget(plate);
    }
    void sessionReady() override { moments.append(QStringLiteral("session ready")); }
    void referenceListsLoaded() override { moments.append(QStringLiteral("lists loaded")); }
    // Records a different entry for an opening by shortcut key, so navigation tests can tell that
    // route from the toolbar and tree.
    void opened(Opening how) override
    {
        moments.append(how == Opening::ShortcutKey ? QStringLiteral("opened by key")
                                                   : QStringLiteral("opened"));
    }
    void treeClicked() override { moments.append(QStringLiteral("tree clicked")); }
    // Moves the focus on every activation, so a test can see whether an activation happened by
    // where the focus ends up.
    void mainWindowActivated() override
    {
        moments.append(QStringLiteral("activated"));
        cardNo->setFocus();
    }
    qsizetype count(const QString &moment) const { return moments.count(moment); }
};

} // namespace

// The slots that end in _data supply rows to the test function of the same name through QFETCH.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void preparation();
    void menusToolbarAndTree();
    void refreshCountersFromTheMenu();
    void permissions_data();
    void permissions();
    void shortcutKeys_data();
    void shortcutKeys();
    void partsHearTheRunsMoments();
    void navigationOpensThePart_data();
    void navigationOpensThePart();
    void treeClickTellsEveryPart();
    void activationFocusesTheReleaseCardNumber();
    void closingBoxIsNoNewActivation();
    void restoreOffer_data();
    void restoreOffer();
    void startupTimerFiresOnce();
    void close_data();
    void close();
};

void tst_MainWindow::preparation()
{
    // The three visits give one exit today, one entry today that has not left, and an earlier
    // visit that has already left. The expected counters are 2 for the month, 1 entered and 1
    // left.
    MainWindow w;
    ShellFixture::addVisit(w.f.db(), QStringLiteral("2024-05-01 00:00:00"),
                           QStringLiteral("2024-05-01 09:00:00"));
    ShellFixture::addVisit(w.f.db(), QStringLiteral("2024-05-02 10:00:00"),
                           QStringLiteral("2024-05-03 09:00:00"));
    ShellFixture::addVisit(w.f.db(), QStringLiteral("2024-05-03 08:00:00"));
    // The welcome panel shows this stored previous login time, not the clock's time.
    w.f.context.session().lastLoginTime = QStringLiteral("2024-05-01 08:00:00");
    // The spy is made before start() because prepared is emitted inside it.
    QSignalSpy prepared(&w.form, &TForm1::prepared);
    w.start();

    QVERIFY(w.f.prompter.shown.isEmpty());
    QVERIFY(w.form.isVisible());
    QCOMPARE(w.form.windowTitle(), QStringLiteral("澜岫停车场"));
    QCOMPARE(w.text("monthCounter"), VisitCounters::monthText(2));
    QCOMPARE(w.text("enteredCounter"), VisitCounters::enteredText(1));
    QCOMPARE(w.text("leftCounter"), VisitCounters::leftText(1));
    QCOMPARE(w.text("welcomePanel"),
             QStringLiteral("欢迎您登陆 admin,权限：管理员 您上次登陆时间为：2024-05-01 08:00:00"));
    // The panel's designed width holds the whole line.
    const auto *welcome = w.form.findChild<QLabel *>(QStringLiteral("welcomePanel"));
    // 350 is the panel's designed width. The next check measures the rendered text against the
    // contents rectangle, so the whole line must fit.
    QCOMPARE(welcome->width(), 350);
    QVERIFY(welcome->fontMetrics().horizontalAdvance(welcome->text()) <= welcome->contentsRect().width());
    QCOMPARE(w.text("clockPanel"), QStringLiteral("现在时间是：2024-05-03 14:07:09"));
    QCOMPARE(w.form.currentPage(), Page::InLot);
    QVERIFY(w.form.findChild<QTreeWidget *>(QStringLiteral("navigationTree"))->topLevelItem(0)->isExpanded());
    // The login writes exactly one log row, stamped with the fixture clock's time.
    QCOMPARE(w.logRows(), QStringList {QStringLiteral("admin|登陆系统|2024-05-03 14:07:09")});
    QCOMPARE(w.f.context.session().settings.billingMode, QStringLiteral("按天数计算"));
    const ReferenceLists &lists = w.f.context.referenceLists();
    QCOMPARE(lists.categories,
             QStringList({QStringLiteral("小车"), QStringLiteral("摩托"), QStringLiteral("大车")}));
    QCOMPARE(lists.units.size(), 3);
    QCOMPARE(lists.accounts, QStringList {QStringLiteral("admin")});
    QCOMPARE(prepared.count(), 1);

    // The clock panel follows the clock every second.
    w.f.clock.advanceSeconds(5);
    // The panel is updated by a timer, so QTRY_COMPARE polls until the seconds move from 09 to 14.
    QTRY_COMPARE(w.text("clockPanel"), QStringLiteral("现在时间是：2024-05-03 14:07:14"));
}

void tst_MainWindow::menusToolbarAndTree()
{
    MainWindow w;
    // Only direct children, so submenus nested inside a menu are not counted as top-level menus.
    const QList<QMenu *> menus = w.form.menuBar()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus.at(0)->title(), QStringLiteral("登录操作(&A)"));
    QCOMPARE(menuLayout(menus.at(0)),
             QStringList({QStringLiteral("已登记上班"), QStringLiteral("下班结算"), QStringLiteral("--"),
                          QStringLiteral("备份数据库"), QStringLiteral("恢复数据库"), QStringLiteral("--"),
                          QStringLiteral("修改密码"), QStringLiteral("--"), QStringLiteral("退出")}));
    // The clock-in item is present but disabled before any session starts.
    QVERIFY(!w.action(QStringLiteral("menuClockedIn"))->isEnabled());
    QCOMPARE(menus.at(1)->title(), QStringLiteral("帮助信息(&B)"));
    QCOMPARE(
        menuLayout(menus.at(1)),
        QStringList({QStringLiteral("更新数据库"), QStringLiteral("自定义小票格式"), QStringLiteral("--"),
                     QStringLiteral("刷新进出车辆数"), QStringLiteral("批量粘贴EXCEL数据"),
                     QStringLiteral("--"), QStringLiteral("取消")}));

    auto *tree = w.form.findChild<QTreeWidget *>(QStringLiteral("navigationTree"));
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("控制总台"));
    QStringList entries;
    for (int i = 0; i < root->childCount(); ++i)
        entries.append(root->child(i)->text(0));
    QCOMPARE(entries,
             QStringList({QStringLiteral("数据总表"), QStringLiteral("场内车辆"), QStringLiteral("车辆进入"),
                          QStringLiteral("车辆放行"), QStringLiteral("数据统计"), QStringLiteral("下班结算"),
                          QStringLiteral("结算记录"), QStringLiteral("值班记录")}));
    // start() is never called here, so the counters show their initial texts, zero padded to four
    // digits. Two of them end in a space.
    QCOMPARE(w.text("monthCounter"), QStringLiteral("本月进出车辆总数：0000"));
    QCOMPARE(w.text("enteredCounter"), QStringLiteral("今天进出车辆总数：0000 "));
    QCOMPARE(w.text("leftCounter"), QStringLiteral("今天离开车辆总数：0000 "));
}

void tst_MainWindow::refreshCountersFromTheMenu()
{
    MainWindow w;
    w.start();
    QCOMPARE(w.text("enteredCounter"), VisitCounters::enteredText(0));
    // Entries do not move the counters by themselves.
    ShellFixture::addVisit(w.f.db(), QStringLiteral("2024-05-03 13:00:00"));
    // Adding a visit does not refresh the counters. Only the menu action recounts.
    QCOMPARE(w.text("enteredCounter"), VisitCounters::enteredText(0));
    w.action(QStringLiteral("menuRefreshCounters"))->trigger();
    // The visit added above counts for the month and as entered today, but not as left.
    QCOMPARE(w.text("monthCounter"), VisitCounters::monthText(1));
    QCOMPARE(w.text("enteredCounter"), VisitCounters::enteredText(1));
    QCOMPARE(w.text("leftCounter"), VisitCounters::leftText(0));
    QVERIFY(w.f.prompter.shown.isEmpty());

    // A month's count that fails offers the restore here as at the preparation
    // (on the server: what the server said).
    w.f.db().execute(QStringLiteral("drop table 数据表"));
    // The single answer declines the restore, so the window stays up.
    w.f.prompter.answers = {false};
    w.action(QStringLiteral("menuRefreshCounters"))->trigger();
    QCOMPARE(w.f.prompter.texts().size(), 1);
    // A server reports its own error text, which names the table. A file database gets the restore
    // question instead.
    if (TestDatabase::onServer())
        QVERIFY2(w.f.prompter.texts().first().contains(QStringLiteral("数据表")),
                 qPrintable(w.f.prompter.texts().first()));
    else
        QCOMPARE(w.f.prompter.texts(), QStringList {RestoreOffer::question()});
    // A failed refresh leaves the last good month count on the panel.
    QCOMPARE(w.text("monthCounter"), VisitCounters::monthText(1));
    QVERIFY(w.form.isVisible());
}

void tst_MainWindow::permissions_data()
{
    QTest::addColumn<QString>("permission");
    QTest::addColumn<bool>("adminOnlyCards");
    // A row uses either a tree entry or a toolbar action; the other column is left empty.
    QTest::addColumn<QString>("treeEntry"); // clicked in the tree, or
    QTest::addColumn<QString>("toolbarAction"); // triggered on the toolbar
    QTest::addColumn<bool>("refused");

    const QString admin = Session::administratorPermission();
    QTest::newRow("operator: 数据统计") << Clerk << false << "数据统计"
                                        << "" << true;
    QTest::newRow("operator: 结算记录") << Clerk << false << "结算记录"
                                        << "" << true;
    QTest::newRow("operator: 操作日志") << Clerk << false << ""
                                        << "actionOperationLog" << true;
    QTest::newRow("operator: 系统设置") << Clerk << false << ""
                                        << "actionSystemSettings" << true;
    QTest::newRow("operator: 月卡管理 reserved") << Clerk << true << ""
                                                 << "actionMonthlyCards" << true;
    QTest::newRow("operator: 月卡管理 open to all") << Clerk << false << ""
                                                    << "actionMonthlyCards" << false;
    QTest::newRow("operator: 值班记录") << Clerk << false << "值班记录"
                                        << "" << false;
    // The administrator check compares the permission text exactly, so a trailing space is enough
    // to be refused.
    QTest::newRow("permission in other case is no administrator")
        << QStringLiteral("管理员 ") << false << "数据统计"
        << "" << true;
    QTest::newRow("administrator: 数据统计") << admin << false << "数据统计"
                                             << "" << false;
    QTest::newRow("administrator: 结算记录") << admin << false << "结算记录"
                                             << "" << false;
    QTest::newRow("administrator: 操作日志") << admin << false << ""
                                             << "actionOperationLog" << false;
    QTest::newRow("administrator: 系统设置") << admin << false << ""
                                             << "actionSystemSettings" << false;
    QTest::newRow("administrator: 月卡管理 reserved") << admin << true << ""
                                                      << "actionMonthlyCards" << false;
}

void tst_MainWindow::permissions()
{
    QFETCH(QString, permission);
    QFETCH(bool, adminOnlyCards);
    QFETCH(QString, treeEntry);
    QFETCH(QString, toolbarAction);
    QFETCH(bool, refused);

    MainWindow w;
    w.f.logInAs(QStringLiteral("clerk"), permission);
    w.start();
    // Set after start(), so the reserved-cards rule must be read when the action is triggered, not
    // during preparation.
    w.f.context.session().settings.adminOnlyCards = adminOnlyCards;
    QCOMPARE(w.form.currentPage(), Page::InLot);

    if (!treeEntry.isEmpty())
        w.clickTree(treeEntry);
    else
        w.action(toolbarAction)->trigger();

    // Only the three window slots are checked. A refused row must show none of them.
    const bool windowShown
        = w.logWindow.isVisible() || w.cardsWindow.isVisible() || w.settingsWindow.isVisible();
    if (refused) {
        QCOMPARE(w.f.prompter.texts(), QStringList {Session::noPermissionMessage()});
        QCOMPARE(w.form.currentPage(), Page::InLot);
        QVERIFY(!windowShown);
    } else {
        QVERIFY(w.f.prompter.shown.isEmpty());
        // An allowed route either changes the page away from the in-lot list or shows a window.
        // Which of the two depends on the row.
        QVERIFY(w.form.currentPage() != Page::InLot || windowShown);
    }
}

void tst_MainWindow::shortcutKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Page>("page");

    QTest::newRow("F5: in-lot list") << int(Qt::Key_F5) << Page::InLot;
    QTest::newRow("F8: entry") << int(Qt::Key_F8) << Page::Entry;
    QTest::newRow("F9: release") << int(Qt::Key_F9) << Page::Release;
}

void tst_MainWindow::shortcutKeys()
{
    QFETCH(int, key);
    QFETCH(Page, page);

    MainWindow w;
    w.start();
    // Starting from the records page makes every key in the table, F5 included, a visible change
    // of page.
    w.action(QStringLiteral("actionRecords"))->trigger();
    QCOMPARE(w.form.currentPage(), Page::Records);
    // Key clicks go to the window handle, so the window must be active first.
    QVERIFY(QTest::qWaitForWindowActive(&w.form));

    // The key reaches the window first and then the focused control.
    auto *tree = w.form.findChild<QTreeWidget *>(QStringLiteral("navigationTree"));
    // The tree holds the focus so the filter can see whether the key still reaches the focused
    // control after the window's shortcut has acted.
    tree->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), tree);
    KeyCounter counter;
    tree->installEventFilter(&counter);
    QTest::keyClick(w.form.windowHandle(), Qt::Key(key));

    QCOMPARE(w.form.currentPage(), page);
    // Exactly one press reached the tree, so the shortcut did not swallow the key.
    QCOMPARE(counter.keys, QList<int> {key});
    QVERIFY(w.f.prompter.shown.isEmpty());
}

// Pages and windows put in before the login hear that the session and the
// lists are ready, once, after the preparation; a page put in later hears it at once.
void tst_MainWindow::partsHearTheRunsMoments()
{
    MainWindow w;
    auto *inLot = new FakePart;
    auto *entry = new FakePart;
    FakePart settingsWindow;
    w.form.setPage(Page::InLot, inLot);
    w.form.setPage(Page::Entry, entry);
    w.form.setWindow(Target::SystemSettings, &settingsWindow);
    // Putting a page in before the session starts tells it nothing.
    QVERIFY(entry->moments.isEmpty());

    // What the pages read when told is already in the context.
    int categoriesWhenTold = -1;
    QString operatorWhenTold;
    // The lambda records what the context holds at the moment prepared is emitted. This shows that
    // the session and the lists are filled before the signal.
    connect(&w.form, &TForm1::prepared, this, [&] {
        categoriesWhenTold = int(w.f.context.referenceLists().categories.size());
        operatorWhenTold = w.f.context.session().currentOperator;
    });
    w.start();
    QCOMPARE(entry->moments, QStringList({QStringLiteral("session ready"), QStringLiteral("lists loaded")}));
    QCOMPARE(settingsWindow.moments, entry->moments);
    // The in-lot list is the page on top after the preparation.
    QCOMPARE(inLot->moments,
             QStringList({QStringLiteral("session ready"), QStringLiteral("lists loaded"),
                          QStringLiteral("opened")}));
    // 3 is the number of categories in the fixture's initial data, and admin is its operator.
    QCOMPARE(categoriesWhenTold, 3);
    QCOMPARE(operatorWhenTold, QStringLiteral("admin"));

    auto *late = new FakePart;
    w.form.setPage(Page::Release, late);
    // A page put in after the preparation hears both moments straight away, but is not opened.
    QCOMPARE(late->moments, QStringList({QStringLiteral("session ready"), QStringLiteral("lists loaded")}));
}

void tst_MainWindow::navigationOpensThePart_data()
{
    QTest::addColumn<QString>("how"); // a toolbar action, a tree entry or a key
    QTest::addColumn<Page>("page");
    // The moments expected on the opened page. The other pages expect the same list minus its last
    // entry.
    QTest::addColumn<QStringList>("moments"); // of the page opened

    const QString opened = QStringLiteral("opened");
    const QString byKey = QStringLiteral("opened by key");
    const QString tree = QStringLiteral("tree clicked");
    QTest::newRow("toolbar 车辆进入") << "actionEntry" << Page::Entry << QStringList {opened};
    QTest::newRow("tree 车辆进入") << "车辆进入" << Page::Entry << QStringList {tree, opened};
    QTest::newRow("F8") << "F8" << Page::Entry << QStringList {byKey};
    QTest::newRow("toolbar 车辆放行") << "actionRelease" << Page::Release << QStringList {opened};
    QTest::newRow("F9") << "F9" << Page::Release << QStringList {byKey};
    QTest::newRow("F5") << "F5" << Page::InLot << QStringList {byKey};
    QTest::newRow("tree 值班记录") << "值班记录" << Page::DutyRecords << QStringList {tree, opened};
}

void tst_MainWindow::navigationOpensThePart()
{
    QFETCH(QString, how);
    QFETCH(Page, page);
    QFETCH(QStringList, moments);

    MainWindow w;
    QHash<Page, FakePart *> parts;
    // Fresh parts in four slots. The hash maps each page to its part for the checks below.
    for (Page slot : {Page::InLot, Page::Entry, Page::Release, Page::DutyRecords}) {
        parts.insert(slot, new FakePart);
        w.form.setPage(slot, parts.value(slot));
    }
    w.start();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    // Moving to the records page first makes each target a real change. The moments recorded up to
    // here are then cleared so only the navigation under test is seen.
    w.action(QStringLiteral("actionRecords"))->trigger();
    for (FakePart *part : parts)
        part->moments.clear();

    const QHash<QString, Qt::Key> keys = {{QStringLiteral("F5"), Qt::Key_F5},
                                          {QStringLiteral("F8"), Qt::Key_F8},
                                          {QStringLiteral("F9"), Qt::Key_F9}};
    // The row's text picks the route: a key name, a toolbar action named with the "action" prefix,
    // or else a tree entry.
    if (keys.contains(how))
        QTest::keyClick(w.form.windowHandle(), keys.value(how));
    else if (how.startsWith(u"action"))
        w.action(how)->trigger();
    else
        w.clickTree(how);

    QCOMPARE(w.form.currentPage(), page);
    QCOMPARE(parts.value(page)->moments, moments);
    // The other pages hear of a tree click, and of nothing else.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (it.key() != page)
            QCOMPARE(it.value()->moments, moments.mid(0, moments.size() - 1));
    }
    QVERIFY(w.f.prompter.shown.isEmpty());
}

// Every click on a tree entry is told to every part first (the release page
// puts its confirmation away), also on the root and on an entry refused.
void tst_MainWindow::treeClickTellsEveryPart()
{
    MainWindow w;
    auto *release = new FakePart;
    FakePart cardsWindow;
    w.form.setPage(Page::Release, release);
    w.form.setWindow(Target::MonthlyCards, &cardsWindow);
    w.f.logInAs(QStringLiteral("clerk"), Clerk);
    w.start();
    // The root and an entry the operator may not open. Both must still be told to every part, and
    // neither changes the page.
    for (const QString &entry : {QStringLiteral("控制总台"), QStringLiteral("数据统计")}) {
        release->moments.clear();
        cardsWindow.moments.clear();
        w.clickTree(entry);
        QCOMPARE(release->moments, QStringList {QStringLiteral("tree clicked")});
        QCOMPARE(cardsWindow.moments, release->moments);
        QCOMPARE(w.form.currentPage(), Page::InLot);
    }
    // Only the refused entry shows a message. Clicking the root shows none.
    QCOMPARE(w.f.prompter.texts(), QStringList {Session::noPermissionMessage()});
    QCOMPARE(w.f.prompter.shown.first().window, &w.form);
}

// Each time the main window becomes active, the card reader's text goes to the
// release page's card number: the focus it puts there stays.
void tst_MainWindow::activationFocusesTheReleaseCardNumber()
{
    MainWindow w;
    auto *release = new FakePart;
    w.form.setPage(Page::Release, release);
    w.start();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    // The first activation comes after start(), so QTRY_COMPARE waits for it.
    QTRY_COMPARE(release->count(QStringLiteral("activated")), 1);
    w.action(QStringLiteral("actionRelease"))->trigger();
    release->plate->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), release->plate);

    // Activating another window and then coming back gives the main window a real second
    // activation.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));

    QCOMPARE(release->count(QStringLiteral("activated")), 2);
    // The second activation moved the focus from the plate field back to the card number.
    QTRY_COMPARE(QApplication::focusWidget(), release->cardNo);
}

// A question of the main window opens over it; when it closes the window is
// active again, which is no new activation: the focus stays where the operator left it.
void tst_MainWindow::closingBoxIsNoNewActivation()
{
    MainWindow w;
    // A prompter that shows real message boxes, so the box is a window of its own that takes the
    // activation away.
    MessageBoxPrompter boxes;
    // A separate context that shares the fixture's clock and a copy of its session, with the
    // operator permission so that statistics is refused.
    ShellContext context(boxes, w.f.clock);
    context.session() = w.f.context.session();
    context.session().currentPermission = Clerk;
    // The fixture's connection is closed before the form is given a new one, as start() does.
    w.f.context.closeDb();
    TForm1 form(context);
    auto *release = new FakePart;
    form.setPage(Page::Release, release);
    form.startSession(w.f.newConnection());
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(release->count(QStringLiteral("activated")), 1);
    form.open(Target::Release);
    release->plate->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), release->plate);

    // Runs the call, answers the box it shows with true, and returns what that box showed.
    const ShownBox shown = answerBox([&] { form.open(Target::Statistics); }, true);
    QCOMPARE(shown.text, Session::noPermissionMessage());
    QCOMPARE(shown.parent.data(), &form);
    // As the window system does when the box goes.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The count is still 1 and the focus stays on the plate field: returning from the box is not
    // treated as a new activation.
    QCOMPARE(release->count(QStringLiteral("activated")), 1);
    QCOMPARE(QApplication::focusWidget(), release->plate);
}

void tst_MainWindow::restoreOffer_data()
{
    // True points the session at a database that does not exist; false drops the visit table from
    // the real one.
    QTest::addColumn<bool>("fileMissing"); // else: the visit table is gone
    QTest::addColumn<bool>("answer");

    QTest::newRow("unreadable database, No") << false << false;
    QTest::newRow("unreadable database, Yes") << false << true;
    QTest::newRow("chosen file missing, No") << true << false;
    QTest::newRow("chosen file missing, Yes") << true << true;
}

void tst_MainWindow::restoreOffer()
{
    QFETCH(bool, fileMissing);
    QFETCH(bool, answer);

    MainWindow w;
    // The backup is made first, so a Yes answer has something to copy.
    makeBackup(w.f.dir());
    // On a server the missing target is a made-up name; with files it is a path that was never
    // created.
    if (fileMissing && TestDatabase::onServer())
        w.f.context.session().databasePath = w.f.database.newTarget({}) + QStringLiteral("_missing");
    else if (fileMissing)
        w.f.context.session().databasePath = QDir(w.f.dir()).filePath(QStringLiteral("其他.fdm"));
    else
        w.f.db().execute(QStringLiteral("drop table 数据表"));
    auto *entry = new FakePart;
    w.form.setPage(Page::Entry, entry);
    QSignalSpy finished(&w.form, &TForm1::finished);
    QSignalSpy prepared(&w.form, &TForm1::prepared);
    // Exactly one answer is queued, for the restore question.
    w.f.prompter.answers = {answer};
    w.start();

    // On a server, the one message is the server's error, not the question. Nothing is prepared or
    // finished, and no database file appears in the directory.
    if (TestDatabase::onServer()) {
        // The backup is a file: a station on the server is told what the server
        // said, and nothing is copied.
        QCOMPARE(w.f.prompter.shown.size(), 1);
        QVERIFY(w.f.prompter.shown.first().text != RestoreOffer::question());
        QCOMPARE(prepared.count(), 0);
        QCOMPARE(finished.count(), 0);
        QVERIFY(!QFile::exists(QDir(w.f.dir()).filePath(RestoreOffer::databaseFileName())));
        return;
    }

    QCOMPARE(w.f.prompter.shown.first().text, RestoreOffer::question());
    QCOMPARE(w.f.prompter.shown.first().icon, Prompter::Icon::Question);
    QCOMPARE(w.f.prompter.shown.first().window, &w.form);
    // After the question, a Yes answer is followed by only the restored message. A No answer adds
    // nothing.
    QCOMPARE(w.f.prompter.texts().mid(1),
             answer ? QStringList {RestoreOffer::restoredMessage()} : QStringList());
    // The preparation stops at the offer, whatever the answer.
    QCOMPARE(prepared.count(), 0);
    QVERIFY(!entry->moments.contains(QStringLiteral("session ready")));
    QVERIFY(!entry->moments.contains(QStringLiteral("lists loaded")));
    // The panels keep their initial texts because the preparation never reached them.
    QCOMPARE(w.text("welcomePanel"), QString());
    QCOMPARE(w.text("monthCounter"), VisitCounters::initialMonthText());
    // Yes finishes the run and hides the window. No leaves it visible with nothing prepared.
    QCOMPARE(finished.count(), answer ? 1 : 0);
    QCOMPARE(w.form.isVisible(), !answer);

    // The context's connection is closed and a new one opened, so the database can be read as the
    // restore left it.
    w.f.context.closeDb();
    std::unique_ptr<Db> projData = w.f.newConnection();
    // The backup's lot name shows that the file was copied. The log stays empty because the
    // stopped preparation wrote no login row.
    QCOMPARE(SettingsStore::lotName(*projData),
             answer ? QStringLiteral("备份停车场") : QStringLiteral("澜岫停车场"));
    QVERIFY(ShellFixture::logRows(*projData).isEmpty());
}

void tst_MainWindow::startupTimerFiresOnce()
{
    MainWindow w;
    QSignalSpy fired(&w.form, &TForm1::startupTimerFired);
    // A message during the preparation (the clock-in may show one) waits for the
    // operator in an event loop of its own; the timer only starts after it.
    int firedDuringPreparation = -1;
    // The handler waits inside prepared, during the preparation, to check that the timer has not
    // yet started.
    connect(&w.form, &TForm1::prepared, this, [&] {
        QTest::qWait(1300);
        firedDuringPreparation = int(fired.count());
    });
    w.start();
    QCOMPARE(firedDuringPreparation, 0);
    QCOMPARE(fired.count(), 0);
    // After the preparation the timer must fire within three seconds. A further wait then shows
    // that it does not fire a second time.
    QVERIFY(fired.wait(3000));
    QTest::qWait(1200);
    QCOMPARE(fired.count(), 1);
}

void tst_MainWindow::close_data()
{
    QTest::addColumn<QStringList>("files");
    // For the blocked row, temp.jpg is made a folder with a file in it, so removing it fails.
    QTest::addColumn<bool>("blocked"); // images/temp.jpg is a folder with a file in it
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("no work files") << QStringList {} << false << QStringList {};
    QTest::newRow("both work files") << QStringList {QStringLiteral("images/temp.jpg"),
                                                     QStringLiteral("images/temp.BMP")}
                                     << false << QStringList {};
    // Only temp.BMP is created as a file in this row. The blocked temp.jpg is expected to produce
    // the close-failed message.
    QTest::newRow("work file that cannot be removed")
        << QStringList {QStringLiteral("images/temp.BMP")} << true
        << QStringList {WorkFiles::closeFailedMessage()};
}

void tst_MainWindow::close()
{
    QFETCH(QStringList, files);
    QFETCH(bool, blocked);
    QFETCH(QStringList, shown);

    MainWindow w;
    const QDir dir(w.f.dir());
    QVERIFY(dir.mkpath(QStringLiteral("images")));
    for (const QString &name : files) {
        // Opening for writing creates an empty work file.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (blocked) {
        QVERIFY(dir.mkpath(QStringLiteral("images/temp.jpg")));
        QFile inside(dir.filePath(QStringLiteral("images/temp.jpg/keep")));
        QVERIFY(inside.open(QIODevice::WriteOnly));
    }
    w.start();
    // The spy is made after start(), so it counts only the finish that exit causes.
    QSignalSpy finished(&w.form, &TForm1::finished);
    w.action(QStringLiteral("menuExit"))->trigger();

    // The expected messages are none, or the close-failed message for the blocked row.
    QCOMPARE(w.f.prompter.texts(), shown);
    // The run finishes once, hides the window and closes the database even when a work file could
    // not be removed.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!w.form.isVisible());
    QVERIFY(!w.f.context.hasDb());
    // Every file created as a real file is gone, including temp.BMP in the blocked row.
    for (const QString &name : files)
        QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
}

// Generates main() for this test class. The moc include is needed because a Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
