/*
 * The main window of the run: menus, toolbar with counters, navigation tree, a stack of pages and
 * a three-panel status bar. Pages start as placeholders and are swapped in by setPage; separate
 * windows are registered with setWindow. Any widget that is a ShellPart hears the run's moments.
 * startSession takes over the login connection and runs the preparation once, telling the parts
 * which steps were reached. A filter on the native window sees keys first for F5, F8 and F9, and
 * closing the window closes the connection and ends the run.
 */
#include "shell/TForm1.h"

#include "cards/MonthlyCards.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/AppConfig.h"
#include "data/Db.h"
#include "data/DbError.h"
#include "shell/PlaceholderPage.h"
#include "shell/ShellContext.h"
#include "shell/StatusTexts.h"
#include "shell/VisitCounters.h"
#include "shell/WorkFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>

#include <utility>

namespace {

using Target = Navigation::Target;
using Opening = ShellPart::Opening;
using Step = MainWindowPreparation::Step;

// Pixel width fixed on the welcome panel; showWelcomeLine shrinks the font to fit it.
constexpr int WelcomePanelWidth = 350;
// The smallest size the welcome line is set in to fit its panel.
constexpr qreal WelcomeMinimumPointSize = 7.0;
constexpr int TreeWidth = 170;

// One slot of the page stack: its Page, the object name, and the placeholder's title and hint.
struct SlotInfo
{
    TForm1::Page page;
    const char *objectName;
    QString title;
    QString hint;
};

// The order here is the order of the stack and of the pages in parts(); the list is built anew on
// each call.
QList<SlotInfo> slotInfos()
{
    using Page = TForm1::Page;
    return {
        {Page::Records, "page_records", QStringLiteral("  数据列表↓"), {}},
        {Page::InLot, "page_inLot", QStringLiteral("〖场内车辆〗"), QStringLiteral("快捷键(F5键)")},
        {Page::Entry, "page_entry", QStringLiteral("〖车辆进入〗"), QStringLiteral("快捷键(F8键)")},
        {Page::Release, "page_release", QStringLiteral("〖车辆放行〗"), QStringLiteral("快捷键(F9键)")},
        {Page::Statistics, "page_statistics", QStringLiteral(" 数据统计↓"), {}},
        {Page::Settlement, "page_settlement", QStringLiteral("〖下班结算〗"), {}},
        {Page::SettlementRecords, "page_settlementRecords", QStringLiteral("〖结算记录〗"), {}},
        {Page::DutyRecords, "page_dutyRecords", QStringLiteral("〖值班记录〗"), {}},
    };
}

} // namespace

TForm1::TForm1(ShellContext &context, QWidget *parent)
    : QMainWindow(parent)
    , m_context(context)
{
    // The pages and the tree must exist before the splitter below takes them.
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(context.prompter().applicationTitle());
    buildMenus();
    buildToolBar();
    buildPages();
    buildTree();
    buildStatusBar();

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_pages);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);

    // A single shot one second after startSession starts it; the clock timer repeats every second
    // from the end of a successful preparation.
    m_startupTimer.setSingleShot(true);
    m_startupTimer.setInterval(1000);
    connect(&m_startupTimer, &QTimer::timeout, this, &TForm1::startupTimerFired);
    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, &TForm1::tickClock);
    // A completed clock-out ends the run.
    connect(&context.requests(), &ShellRequests::mainWindowCloseRequested, this, &QWidget::close);
}

TForm1::~TForm1() = default;

void TForm1::buildMenus()
{
    // Gives each action a Latin-1 object name and returns it so the caller can connect it.
    auto add = [this](QMenu *menu, const char *name, const QString &text) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    QMenu *login = menuBar()->addMenu(QStringLiteral("登录操作(&A)"));
    login->setObjectName(QStringLiteral("menuLogin"));
    // Clock-in happens at login; the item only shows that it did.
    add(login, "menuClockedIn", QStringLiteral("已登记上班"))->setEnabled(false);
    connect(add(login, "menuSettlement", QStringLiteral("下班结算")), &QAction::triggered, this,
            [this] { open(Target::Settlement); });
    login->addSeparator();
    connect(add(login, "menuBackup", QStringLiteral("备份数据库")), &QAction::triggered, this,
            [this] { emit m_context.requests().backupRequested(); });
    connect(add(login, "menuRestore", QStringLiteral("恢复数据库")), &QAction::triggered, this,
            [this] { emit m_context.requests().restoreRequested(); });
    login->addSeparator();
    // Does nothing while no password window has been set, because showWindow ignores null.
    connect(add(login, "menuChangePassword", QStringLiteral("修改密码")), &QAction::triggered, this,
            [this] { showWindow(m_passwordWindow, Opening::Navigation); });
    login->addSeparator();
    // Exit goes through close(), and so through closeEvent.
    connect(add(login, "menuExit", QStringLiteral("退出")), &QAction::triggered, this, &QWidget::close);

    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助信息(&B)"));
    help->setObjectName(QStringLiteral("menuHelp"));
    connect(add(help, "menuUpgrade", QStringLiteral("更新数据库")), &QAction::triggered, this,
            [this] { emit m_context.requests().upgradeRequested(); });
    connect(add(help, "menuTicketTemplates", QStringLiteral("自定义小票格式")), &QAction::triggered, this,
            [this] { emit m_context.requests().ticketTemplatesRequested(); });
    help->addSeparator();
    connect(add(help, "menuRefreshCounters", QStringLiteral("刷新进出车辆数")), &QAction::triggered, this,
            &TForm1::refreshCounters);
    connect(add(help, "menuPasteExcel", QStringLiteral("批量粘贴EXCEL数据")), &QAction::triggered, this,
            [this] { open(Target::PasteImport); });
    help->addSeparator();
    add(help, "menuCancel", QStringLiteral("取消"));
}

void TForm1::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("toolbar"));
    bar->setObjectName(QStringLiteral("mainToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(32, 32));
    // With the toggle action hidden and no context menu on the window, the toolbar cannot be
    // hidden.
    bar->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    struct Button
    {
        const char *name;
        QString text;
        QStyle::StandardPixmap icon;
        Target target;
    };
    const QList<Button> buttons = {
        {"actionRecords", QStringLiteral("数据总表"), QStyle::SP_FileDialogDetailedView, Target::Records},
        {"actionInLot", QStringLiteral("场内车辆"), QStyle::SP_DirHomeIcon, Target::InLot},
        {"actionEntry", QStringLiteral("车辆进入"), QStyle::SP_ArrowRight, Target::Entry},
        {"actionRelease", QStringLiteral("车辆放行"), QStyle::SP_ArrowLeft, Target::Release},
        {"actionMonthlyCards", QStringLiteral("月卡管理"), QStyle::SP_FileDialogContentsView,
         Target::MonthlyCards},
        {"actionOperationLog", QStringLiteral("操作日志"), QStyle::SP_FileDialogInfoView,
         Target::OperationLog},
        {"actionSystemSettings", QStringLiteral("系统设置"), QStyle::SP_DialogResetButton,
         Target::SystemSettings},
    };
    for (const Button &button : buttons) {
        QAction *action = bar->addAction(style()->standardIcon(button.icon), button.text);
        action->setObjectName(QString::fromLatin1(button.name));
        // The target is captured by value, so each button opens its own target.
        const Target target = button.target;
        connect(action, &QAction::triggered, this, [this, target] { open(target); });
    }

    // The expanding spacer pushes the counters to the right end of the bar.
    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);

    // The month's count sits above the two counts of the day, its left edge on theirs.
    auto *counters = new QWidget(bar);
    auto *grid = new QGridLayout(counters);
    grid->setContentsMargins(8, 2, 12, 2);
    grid->setHorizontalSpacing(16);
    m_monthCounter = new QLabel(VisitCounters::initialMonthText(), counters);
    m_monthCounter->setObjectName(QStringLiteral("monthCounter"));
    m_enteredCounter = new QLabel(VisitCounters::initialEnteredText(), counters);
    m_enteredCounter->setObjectName(QStringLiteral("enteredCounter"));
    m_leftCounter = new QLabel(VisitCounters::initialLeftText(), counters);
    m_leftCounter->setObjectName(QStringLiteral("leftCounter"));
    // The month label spans both columns of row 0; the day's two counts take row 1.
    grid->addWidget(m_monthCounter, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(m_enteredCounter, 1, 0, Qt::AlignLeft);
    grid->addWidget(m_leftCounter, 1, 1, Qt::AlignLeft);
    bar->addWidget(counters);
}

void TForm1::buildPages()
{
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pageArea"));
    // Each Page gets a placeholder; m_slots maps int(Page) to whatever widget fills that slot now.
    for (const SlotInfo &info : slotInfos()) {
        auto *page = new PlaceholderPage(info.title, info.hint, m_pages);
        page->setObjectName(QString::fromLatin1(info.objectName));
        m_pages->addWidget(page);
        m_slots.insert(int(info.page), page);
    }
}

void TForm1::buildTree()
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("navigationTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setMinimumWidth(TreeWidth);
    m_tree->setIconSize(QSize(20, 20));

    // The root has no target: clicking it reaches the parts but opens nothing.
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("控制总台")});
    root->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
    struct Entry
    {
        QString text;
        QStyle::StandardPixmap icon;
        Target target;
    };
    const QList<Entry> entries = {
        {QStringLiteral("数据总表"), QStyle::SP_FileDialogDetailedView, Target::Records},
        {QStringLiteral("场内车辆"), QStyle::SP_DirHomeIcon, Target::InLot},
        {QStringLiteral("车辆进入"), QStyle::SP_ArrowRight, Target::Entry},
        {QStringLiteral("车辆放行"), QStyle::SP_ArrowLeft, Target::Release},
        {QStringLiteral("数据统计"), QStyle::SP_FileDialogListView, Target::Statistics},
        {QStringLiteral("下班结算"), QStyle::SP_DialogApplyButton, Target::Settlement},
        {QStringLiteral("结算记录"), QStyle::SP_FileIcon, Target::SettlementRecords},
        {QStringLiteral("值班记录"), QStyle::SP_DirIcon, Target::DutyRecords},
    };
    for (const Entry &entry : entries) {
        auto *item = new QTreeWidgetItem(root, {entry.text});
        item->setIcon(0, style()->standardIcon(entry.icon));
        // Only these child items are in m_treeTargets.
        m_treeTargets.insert(item, entry.target);
    }
    // treeClicked reads the tree's current item rather than the clicked one.
    connect(m_tree, &QTreeWidget::itemClicked, this, &TForm1::treeClicked);
}

void TForm1::buildStatusBar()
{
    m_welcomePanel = new QLabel(this);
    m_welcomePanel->setObjectName(QStringLiteral("welcomePanel"));
    m_welcomePanel->setFixedWidth(WelcomePanelWidth);
    m_clockPanel = new QLabel(this);
    m_clockPanel->setObjectName(QStringLiteral("clockPanel"));
    for (QLabel *panel : {m_welcomePanel, m_clockPanel}) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        panel->setIndent(0);
    }
    m_expiringPanel = new QLabel(this);
    m_expiringPanel->setObjectName(QStringLiteral("expiringCardsPanel"));
    m_expiringPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_expiringPanel->setContentsMargins(4, 0, 4, 0);
    statusBar()->addWidget(m_welcomePanel);
    // The clock panel stretches over the room left; the expiring-cards panel stays at the right
    // end.
    statusBar()->addWidget(m_clockPanel, 1);
    statusBar()->addPermanentWidget(m_expiringPanel);
}

// Without a connection the panel keeps its last text.
void TForm1::showExpiringCards()
{
    if (!m_context.hasDb())
        return;
    try {
        // Counts the cards that expire within ExpiringCardDays of today's date on the run's clock.
        const qint64 count
            = MonthlyCards::expiringCount(m_context.db(), m_context.clock().now().date(), ExpiringCardDays);
        m_expiringPanel->setText(QStringLiteral("%1天内到期月卡：%2张").arg(ExpiringCardDays).arg(count));
    } catch (const DbError &) {
        // Only a reminder: the next change of a card or refresh of the counters tries again.
        m_expiringPanel->clear();
    }
}

void TForm1::setPage(Page slot, QWidget *page)
{
    // Every slot is filled in buildPages, so an old widget is always found.
    QWidget *old = m_slots.value(int(slot));
    const int index = m_pages->indexOf(old);
    const bool wasCurrent = m_pages->currentWidget() == old;
    // Inserting at the old index pushes the old widget one place on; removing it puts the new page
    // where the old one was.
    m_pages->insertWidget(index, page);
    m_pages->removeWidget(old);
    // Deleted later, from the event loop, not at once.
    old->deleteLater();
    m_slots.insert(int(slot), page);
    // The new page stays in front only if the one it replaced was in front.
    if (wasCurrent)
        m_pages->setCurrentWidget(page);
    // A page set after the preparation still gets the calls it missed.
    tell(page);
}

QWidget *TForm1::page(Page slot) const
{
    return m_slots.value(int(slot));
}

TForm1::Page TForm1::currentPage() const
{
    // A linear search over the slots; a current widget outside them gives Records.
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it) {
        if (it.value() == m_pages->currentWidget())
            return Page(it.key());
    }
    return Page::Records;
}

void TForm1::setWindow(Navigation::Target target, QWidget *window)
{
    // Held by QPointer, so a deleted window turns null; parts() skips it and showWindow ignores
    // it.
    m_windows.insert(int(target), window);
    tell(window);
}

void TForm1::setKeyWatcher(KeyWatcher watcher)
{
    // The watcher sees each key press on the window first; returning true consumes the key.
    m_keyWatcher = std::move(watcher);
}

void TForm1::setPasswordWindow(QWidget *window)
{
    m_passwordWindow = window;
}

// A part that arrives late hears of the moments it missed.
void TForm1::tell(QWidget *widget)
{
    // Widgets that are not parts are skipped. The calls come in the same order as in prepare().
    auto *part = dynamic_cast<ShellPart *>(widget);
    if (!part)
        return;
    if (m_sessionReady)
        part->sessionReady();
    if (m_listsLoaded)
        part->referenceListsLoaded();
}

QList<ShellPart *> TForm1::parts() const
{
    // Pages in slot order, then the registered windows; built on each call, so replaced pages and
    // deleted windows are accounted for.
    QList<ShellPart *> result;
    for (const SlotInfo &info : slotInfos()) {
        if (auto *part = dynamic_cast<ShellPart *>(page(info.page)))
            result.append(part);
    }
    for (const QPointer<QWidget> &window : m_windows) {
        if (auto *part = dynamic_cast<ShellPart *>(window.data()))
            result.append(part);
    }
    return result;
}

void TForm1::startSession(std::unique_ptr<Db> loginDatabase)
{
    // From here the connection is the context's, shared with every page.
    m_context.setDb(std::move(loginDatabase));
    setWindowTitle(m_context.session().settings.lotName);
    // A desktop without a window manager does not maximise: cover the screen then.
    if (QScreen *current = screen())
        setGeometry(current->availableGeometry());
    // The geometry above is set first; showMaximized may then do nothing on such a desktop.
    showMaximized();
    prepare();
    // Started once the preparation is over, so that it cannot fire while a message
    // of the preparation waits for the operator; not at all when the window closed.
    if (isVisible())
        m_startupTimer.start();
}

void TForm1::prepare()
{
    // Set before the run, so a second call during the preparation's own messages returns here.
    if (m_prepared)
        return;
    m_prepared = true;
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    // Result tells how far the steps got. Everything below reacts only to the steps reached.
    const MainWindowPreparation::Result result = MainWindowPreparation::run(m_context);

    showCounters(result);
    // Parts learn of the session before the reference lists, as the steps run.
    if (result.reached(Step::CountToday)) {
        m_sessionReady = true;
        for (ShellPart *part : parts())
            part->sessionReady();
    }
    if (result.reached(Step::LoadPositionalSettings))
        m_tree->expandAll();
    if (result.reached(Step::WelcomeLine))
        showWelcomeLine(result.welcomeLine);
    if (result.reached(Step::LoadAccounts)) {
        m_listsLoaded = true;
        for (ShellPart *part : parts())
            part->referenceListsLoaded();
    }
    // On failure the counters and welcome line of the reached steps stay, but no page opens and
    // the clock does not start.
    if (!showFailure(result))
        return;
    showExpiringCards();
    open(Target::InLot, Opening::Navigation);
    // Fills the clock panel at once instead of after the first second.
    tickClock();
    m_clockTimer.start();
    // The clock-in message comes after the in-lot page is shown.
    if (!result.clockInMessage.isEmpty())
        m_context.prompter().inform(result.clockInMessage);
    // Emitted only when every step went through.
    emit prepared();
}

void TForm1::showCounters(const MainWindowPreparation::Result &result)
{
    // A step not reached leaves the initial counter text.
    if (result.reached(Step::CountMonth))
        m_monthCounter->setText(VisitCounters::monthText(result.month));
    if (result.reached(Step::CountToday)) {
        m_enteredCounter->setText(VisitCounters::enteredText(result.enteredToday));
        m_leftCounter->setText(VisitCounters::leftText(result.leftToday));
    }
}

// False when the steps stopped early. After the restore offer the question was
// the message; a restored file is only opened by the next start.
bool TForm1::showFailure(const MainWindowPreparation::Result &result)
{
    if (result.complete())
        return true;
    // Restored closes the window, which ends the run. When an offer was made but not accepted,
    // nothing more is shown here. Only when there was no offer is the error warned.
    if (result.restore == RestoreOffer::Outcome::Restored)
        close();
    else if (!result.restore)
        m_context.prompter().warn(result.error);
    return false;
}

// The panel keeps its designed width. With the fonts of many desktops the line
// is wider than that: it is set a little smaller rather than cut, down to a size
// still read with ease; a line longer still shows whole in the tooltip.
void TForm1::showWelcomeLine(const QString &line)
{
    // The room is the fixed width less margins and frame. Starting at the status bar's size, each
    // step takes off 0.5 pt, so a 9 pt font reaches the 7 pt floor after four steps. The floor
    // holds even if the line still does not fit.
    m_welcomePanel->setText(line);
    m_welcomePanel->setToolTip(line);
    QFont font = statusBar()->font();
    const int room = m_welcomePanel->contentsRect().width();
    while (font.pointSizeF() > WelcomeMinimumPointSize && QFontMetrics(font).horizontalAdvance(line) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    // The clock beside it in the same size, so that the status bar reads as one line.
    m_welcomePanel->setFont(font);
    m_clockPanel->setFont(font);
}

void TForm1::refreshCounters()
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    // Repeats only the counting steps. A failure may still close the window after a restore, and
    // the expiring-cards panel is retried regardless.
    const MainWindowPreparation::Result result = MainWindowPreparation::refreshCounters(m_context);
    showCounters(result);
    showFailure(result);
    showExpiringCards();
}

void TForm1::open(Navigation::Target target)
{
    open(target, Opening::Navigation);
}

void TForm1::open(Navigation::Target target, ShellPart::Opening how)
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    // Every target, pages and windows alike, goes through the permission check first; a refusal
    // shows the message and changes nothing.
    if (!Navigation::allowed(target, m_context.session())) {
        m_context.prompter().inform(Session::noPermissionMessage());
        return;
    }
    switch (target) {
    case Target::Records:
        showPage(Page::Records, how);
        break;
    case Target::InLot:
        showPage(Page::InLot, how);
        break;
    case Target::Entry:
        showPage(Page::Entry, how);
        break;
    case Target::Release:
        showPage(Page::Release, how);
        break;
    case Target::Statistics:
        showPage(Page::Statistics, how);
        break;
    case Target::Settlement:
        showPage(Page::Settlement, how);
        break;
    case Target::SettlementRecords:
        showPage(Page::SettlementRecords, how);
        break;
    case Target::DutyRecords:
        showPage(Page::DutyRecords, how);
        break;
    case Target::MonthlyCards:
    case Target::PasteImport:
    case Target::OperationLog:
    case Target::SystemSettings:
        // A window never registered with setWindow comes out null and nothing opens.
        showWindow(m_windows.value(int(target)), how);
        break;
    }
}

void TForm1::treeClicked()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    // Any entry, the root and refused ones included (the release page puts its confirmation away).
    for (ShellPart *part : parts())
        part->treeClicked();
    // The parts hear of the click before any page opens; the root, with no target, stops here.
    if (m_treeTargets.contains(item))
        open(m_treeTargets.value(item));
}

void TForm1::showPage(Page slot, ShellPart::Opening how)
{
    QWidget *shown = page(slot);
    // opened() comes even when the page was already in front.
    m_pages->setCurrentWidget(shown);
    if (auto *part = dynamic_cast<ShellPart *>(shown))
        part->opened(how);
}

void TForm1::showWindow(QWidget *window, ShellPart::Opening how)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
    if (auto *part = dynamic_cast<ShellPart *>(window))
        part->opened(how);
}

void TForm1::tickClock()
{
    // Runs every second on the clock timer.
    m_clockPanel->setText(StatusTexts::clockLine(m_context.clock().now()));
}

// F5, F8 and F9 count as handled even when open() refuses the target.
bool TForm1::handleShortcut(int key)
{
    switch (key) {
    case Qt::Key_F5:
        open(Target::InLot, Opening::ShortcutKey);
        return true;
    case Qt::Key_F8:
        open(Target::Entry, Opening::ShortcutKey);
        return true;
    case Qt::Key_F9:
        open(Target::Release, Opening::ShortcutKey);
        return true;
    default:
        return false;
    }
}

// The window sees every key before the focused control: the platform delivers
// keys to the window first, and the filter lets them go on to the control that
// had the focus when the key was pressed, also when the shortcut moved it.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the native window handle are taken here.
    if (watched != m_keyWindow || event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (m_keyWatcher && m_keyWatcher(*key))
        return true;
    // The focused object is remembered before the shortcut, which may move the focus.
    const QPointer<QObject> receiver = m_keyWindow->focusObject();
    // A key that is not a shortcut, or a shortcut that left the focus where it was, goes on as
    // usual.
    if (!handleShortcut(key->key()) || !receiver || m_keyWindow->focusObject() == receiver)
        return false;
    // The focus moved: a full copy goes to the control that had it, and the original is swallowed
    // so the newly focused control does not see the key.
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                   key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(receiver, &copy);
    return true;
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The filter is installed once, on the first show that has a native window.
    if (!m_keyWindow && windowHandle()) {
        m_keyWindow = windowHandle();
        m_keyWindow->installEventFilter(this);
    }
}

// A message box or dialog of this window: its closing gives the activation back.
bool TForm1::ownsDialog(const QWidget *window) const
{
    // A null or non-dialog widget is never one of ours.
    if (!qobject_cast<const QDialog *>(window))
        return false;
    // Walks the whole parent chain, so dialogs parented to a child of this window count too.
    for (const QWidget *owner = window->parentWidget(); owner; owner = owner->parentWidget()) {
        if (owner == this)
            return true;
    }
    return false;
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        // Some platforms pass through "no active window" on the way to the box.
        const QWidget *taker = QApplication::activeWindow();
        // Falls back to the active modal widget when no window is active at the moment.
        m_inOwnDialog = ownsDialog(taker ? taker : QApplication::activeModalWidget());
        return;
    }
    // The operator answered a question of this window: the activation work
    // (icons reloaded, focus to the release page) would undo what the answer led to.
    if (std::exchange(m_inOwnDialog, false))
        return;
    for (ShellPart *part : parts())
        part->mainWindowActivated();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    // Emitted first, while the connection is still open.
    emit closing();
    m_startupTimer.stop();
    m_clockTimer.stop();
    // Pages that use db() after this get DbError.
    m_context.closeDb();
    if (!WorkFiles::removePhotoWorkFiles(AppConfig::programDir()))
        m_context.prompter().inform(WorkFiles::closeFailedMessage());
    // The close is always accepted.
    event->accept();
    QMainWindow::closeEvent(event);
    // Emitted last, after the connection is closed and the work files are handled.
    emit finished();
}
