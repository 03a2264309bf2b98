#pragma once

#include "shell/MainWindowPreparation.h"
#include "shell/Navigation.h"
#include "shell/ShellPart.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class Db;
class QAction;
class QKeyEvent;
class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ShellContext;

// The main window: toolbar, navigation tree, eight pages on top of each other,
// the visit counters and the status bar. Shown once the login succeeds; closing
// it ends the program. It is the frame the pages and windows plug into: a page
// or window that implements ShellPart is told of the run's moments.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    enum class Page
    {
        Records,
        InLot,
        Entry,
        Release,
        Statistics,
        Settlement,
        SettlementRecords,
        DutyRecords
    };

    explicit TForm1(ShellContext &context, QWidget *parent = nullptr);
    ~TForm1() override;

    // Puts `page` into its slot in place of what was there (the slot's title page
    // at first). The window takes ownership. A page put in after the session or
    // the reference lists became ready is told so at once.
    void setPage(Page slot, QWidget *page);
    QWidget *page(Page slot) const;
    Page currentPage() const;

    // The windows opened from the toolbar and the menu; they stay owned by the caller.
    // Accepted targets: OperationLog, MonthlyCards, PasteImport, SystemSettings.
    void setWindow(Navigation::Target target, QWidget *window);
    void setPasswordWindow(QWidget *window);

    // Called by the login with its connection: shows the window maximised,
    // prepares it and then starts the start-up timer.
    void startSession(std::unique_ptr<Db> loginDatabase);

    // Navigation as the tree, the toolbar and the menu run it.
    void open(Navigation::Target target);
    // The menu's "刷新进出车辆数".
    void refreshCounters();
    // The status bar's count of monthly cards that expire within the next week.
    void showExpiringCards();
    static constexpr int ExpiringCardDays = 7;

    // Sees every key pressed in the window before the focused control does (the
    // card reader types like a keyboard); true when it took the key.
    using KeyWatcher = std::function<bool(const QKeyEvent &key)>;
    void setKeyWatcher(KeyWatcher watcher);

signals:
    // The start-up timer fired (once, a second after the login).
    void startupTimerFired();
    // The preparation after login is over: the operator is clocked in and was
    // told of a shift left open.
    void prepared();
    // The window is closing; pages save what they keep between runs.
    void closing();
    // The window has closed: the program ends.
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildTree();
    void buildPages();
    void buildStatusBar();

    void prepare();
    void showCounters(const MainWindowPreparation::Result &result);
    bool showFailure(const MainWindowPreparation::Result &result);
    void showWelcomeLine(const QString &line);
    void treeClicked();
    bool handleShortcut(int key);
    void open(Navigation::Target target, ShellPart::Opening how);
    void showPage(Page slot, ShellPart::Opening how);
    void showWindow(QWidget *window, ShellPart::Opening how);
    QList<ShellPart *> parts() const;
    void tell(QWidget *widget);
    bool ownsDialog(const QWidget *window) const;
    void tickClock();

    ShellContext &m_context;
    bool m_prepared = false;
    bool m_sessionReady = false;
    bool m_listsLoaded = false;
    // The window lost the activation to a box of its own, which gives it back on closing.
    bool m_inOwnDialog = false;

    QStackedWidget *m_pages = nullptr;
    QHash<int, QWidget *> m_slots;
    QTreeWidget *m_tree = nullptr;
    QHash<QTreeWidgetItem *, Navigation::Target> m_treeTargets;
    QLabel *m_monthCounter = nullptr;
    QLabel *m_enteredCounter = nullptr;
    QLabel *m_leftCounter = nullptr;
    QLabel *m_welcomePanel = nullptr;
    QLabel *m_clockPanel = nullptr;
    QLabel *m_expiringPanel = nullptr;

    QHash<int, QPointer<QWidget>> m_windows;
    QPointer<QWidget> m_passwordWindow;

    QTimer m_startupTimer;
    QTimer m_clockTimer;
    QPointer<QWindow> m_keyWindow;
    KeyWatcher m_keyWatcher;
};
