/*
 * Shows the operation journal for a date range in a three-column grid that can be sorted by
 * clicking a column title. A context menu on the grid can refresh the rows or delete the selected
 * one, and the Find key searches the cells. search reads the two date pickers and hands the range
 * to run. run queries OperationLog::search and remembers the range only when the query succeeds,
 * so refresh can repeat it. deleteSelected rebuilds the current row from the grid, passes it to
 * OperationLog::deleteEntry, and refreshes when that reports a deletion. Closing the window clears
 * both the rows and the remembered range.
 */
#include "shell/TLogForm.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/DbError.h"
#include "shell/ShellContext.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Indices of the grid's columns. ColumnCount sizes the grid and bounds find's column loop, so a
// new column must go before it.
enum Column
{
    OperatorColumn,
    ActionColumn,
    TimeColumn,
    ColumnCount
};

// A date picker with a calendar popup, shown in ISO order. Its parent owns it, so the form deletes
// it.
QDateEdit *dateEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

} // namespace

TLogForm::TLogForm(ShellContext &context, QWidget *parent)
    : QWidget(parent, Qt::Dialog)
    , m_context(context)
    , m_from(dateEdit(QStringLiteral("fromDate"), this))
    , m_to(dateEdit(QStringLiteral("toDate"), this))
    , m_grid(new QTableWidget(0, ColumnCount, this))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("TLogForm"));
    setWindowTitle(QStringLiteral("操作日志"));

    auto *searchButton = new QPushButton(QStringLiteral("开始查询"), this);
    searchButton->setObjectName(QStringLiteral("searchButton"));

    m_grid->setObjectName(QStringLiteral("logGrid"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("操作员"), QStringLiteral("操作"), QStringLiteral("时间")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    // Index -1 means no column is sorted, so rows keep the order they were inserted in. fill
    // resets the indicator the same way after each load.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_grid->setSortingEnabled(true);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setSectionResizeMode(ActionColumn, QHeaderView::Stretch);
    m_grid->setColumnWidth(OperatorColumn, 110);
    m_grid->setColumnWidth(TimeColumn, 170);
    // The grid then emits customContextMenuRequested instead of showing a built-in menu. The
    // lambda below pops up m_menu in response.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    QAction *refreshAction = m_menu->addAction(QStringLiteral("刷新数据"));
    refreshAction->setObjectName(QStringLiteral("refreshAction"));
    m_menu->addSeparator();
    QAction *deleteAction = m_menu->addAction(QStringLiteral("删除所选数据"));
    deleteAction->setObjectName(QStringLiteral("deleteAction"));
    m_menu->addSeparator();
    // This action is connected to nothing, so choosing it only closes the menu.
    m_menu->addAction(QStringLiteral("取消"))->setObjectName(QStringLiteral("cancelAction"));
    m_menu->setObjectName(QStringLiteral("logMenu"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("请选择查询时间段"), this));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(QStringLiteral("到"), this));
    bar->addWidget(m_to);
    bar->addWidget(searchButton);
    bar->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);
    setFixedSize(680, 460);

    connect(searchButton, &QPushButton::clicked, this, &TLogForm::search);
    connect(refreshAction, &QAction::triggered, this, &TLogForm::refresh);
    connect(deleteAction, &QAction::triggered, this, &TLogForm::deleteSelected);
    // pos is in viewport coordinates, so it is mapped through the viewport (not the grid) to reach
    // the screen point under the cursor.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });
    auto *findShortcut = new QShortcut(QKeySequence::Find, this);
    connect(findShortcut, &QShortcut::activated, this, &TLogForm::find);
}

TLogForm::~TLogForm() = default;

QString TLogForm::findCaption()
{
    return QStringLiteral("查找");
}

QString TLogForm::notFoundMessage(const QString &text)
{
    return QStringLiteral("没有找到“%1”。").arg(text);
}

// Spontaneous shows come from the window system, for example restoring from minimised. Only a show
// made by the program resets the range and recentres the window, so a restore keeps the operator's
// dates. The range runs from 31 days before the context clock's now to one day after it.
void TLogForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    const QDateTime now = m_context.clock().now();
    m_from->setDate(now.addDays(-31).date());
    m_to->setDate(now.addDays(1).date());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// With m_lastSearch cleared, refresh does nothing after reopening until a new search succeeds.
void TLogForm::closeEvent(QCloseEvent *event)
{
    m_grid->setRowCount(0);
    m_lastSearch.reset();
    QWidget::closeEvent(event);
}

void TLogForm::search()
{
    run({m_from->date(), m_to->date()});
}

void TLogForm::refresh()
{
    if (m_lastSearch)
        run(*m_lastSearch);
}

// If the query throws, fill is never reached and m_lastSearch keeps the previous range. The grid
// is left as it was and only a warning is shown. The dates are passed as picked, even when from is
// later than to.
void TLogForm::run(const Range &range)
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        fill(OperationLog::search(m_context.db(), range.from, range.to));
        m_lastSearch = range;
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
}

// Sorting is switched off while filling because, with it on, setItem can re-sort mid-loop and
// later items would land in the wrong rows. The id rides in the operator item's UserRole, so it
// stays with its row when the operator re-sorts.
void TLogForm::fill(const QList<LogEntry> &rows)
{
    m_grid->setSortingEnabled(false);
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const LogEntry &entry = rows.at(row);
        auto *operatorItem = new QTableWidgetItem(entry.operatorName);
        operatorItem->setData(Qt::UserRole, entry.id);
        m_grid->setItem(row, OperatorColumn, operatorItem);
        m_grid->setItem(row, ActionColumn, new QTableWidgetItem(entry.action));
        m_grid->setItem(row, TimeColumn, new QTableWidgetItem(entry.time));
    }
    // Newest first as the database returned them, until a title is clicked.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_grid->setSortingEnabled(true);
    // With no rows there is no current cell, so currentRow stays -1 and currentEntry yields
    // nothing.
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, OperatorColumn);
}

// Rebuilds the entry from the grid's items rather than from the query result, so it matches the
// row the operator sees after sorting. It returns nullopt when no row is current.
std::optional<LogEntry> TLogForm::currentEntry() const
{
    const int row = m_grid->currentRow();
    if (row < 0 || !m_grid->item(row, OperatorColumn))
        return std::nullopt;
    LogEntry entry;
    entry.id = m_grid->item(row, OperatorColumn)->data(Qt::UserRole).toLongLong();
    entry.operatorName = m_grid->item(row, OperatorColumn)->text();
    entry.action = m_grid->item(row, ActionColumn)->text();
    entry.time = m_grid->item(row, TimeColumn)->text();
    return entry;
}

// The optional goes to deleteEntry as is, so the no-selection case is decided there. refresh
// reruns m_lastSearch, which is set whenever the grid holds rows.
void TLogForm::deleteSelected()
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        if (OperationLog::deleteEntry(m_context, currentEntry()))
            refresh();
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
}

// The scan starts on the row after the current one and wraps, so the current row is checked last.
// For example, with 5 rows and row 3 current, the order is 4, 0, 1, 2, 3; with no current row (-1)
// it is 0 to 4. Zero rows skips the loop, avoiding a modulo by zero. contains is case-sensitive,
// and the first matching column in a row wins.
void TLogForm::find()
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    const std::optional<QString> text
        = m_context.prompter().askText(findCaption(), QStringLiteral("查找内容："));
    if (!text || text->isEmpty())
        return;
    const int rows = m_grid->rowCount();
    for (int step = 1; step <= rows; ++step) {
        const int row = (m_grid->currentRow() + step) % rows;
        for (int column = 0; column < ColumnCount; ++column) {
            if (m_grid->item(row, column) && m_grid->item(row, column)->text().contains(*text)) {
                m_grid->setCurrentCell(row, column);
                return;
            }
        }
    }
    m_context.prompter().inform(notFoundMessage(*text));
}
