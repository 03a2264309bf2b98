/*
 * Shows the rows of a CardPasteTable in an editable grid window, with a toolbar, a copy and paste
 * menu and a totals footer. The table is built again from the context's database on each reload:
 * the first show, the refresh action, a clear, or a paste that throws. Every change made in the
 * grid goes through that table, and the grid is then drawn again from the table's rows. The
 * m_filling flag marks grid writes made by the code, so cellChanged does not send them back to the
 * table. DbError failures are shown through the context's prompter, and successful edits, saves,
 * deletes, clears and pastes that stored rows emit cardsChanged.
 */
#include "cards/TZThuman_Form.h"

#include "cards/CardPasteTable.h"
#include "common/Prompter.h"
#include "data/DbError.h"
#include "shell/ShellContext.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

// The grid starts with no rows and CardPasteTable::ColumnCount columns, and rows appear only when
// showEvent calls reload. Qt::Window makes this a top-level window even when it has a parent.
TZThuman_Form::TZThuman_Form(ShellContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
    , m_grid(new QTableWidget(0, CardPasteTable::ColumnCount, this))
    , m_footer(new QLabel(this))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("TZThuman_Form"));
    setWindowTitle(caption());

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("pasteToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    struct Tool
    {
        const char *name;
        QString text;
        void (TZThuman_Form::*slot)();
    };
    // Each entry gives a toolbar action its object name, its text and the member slot it triggers;
    // the loop below creates and connects them in this order.
    const QList<Tool> tools = {
        {"appendRowAction", QStringLiteral("新增一行"), &TZThuman_Form::appendRow},
        {"clearAction", QStringLiteral("清空"), &TZThuman_Form::clearAll},
        {"deleteAction", QStringLiteral("删除"), &TZThuman_Form::deleteRow},
        {"saveAction", QStringLiteral("保存"), &TZThuman_Form::saveRow},
        {"refreshAction", QStringLiteral("刷新"), &TZThuman_Form::reload},
    };
    for (const Tool &tool : tools) {
        QAction *action = bar->addAction(tool.text);
        action->setObjectName(QString::fromLatin1(tool.name));
        connect(action, &QAction::triggered, this, tool.slot);
    }

    m_grid->setObjectName(QStringLiteral("pasteGrid"));
    m_grid->setHorizontalHeaderLabels(CardPasteTable::columnNames());
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setAlternatingRowColors(true);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The date and time in one line; the other columns share what is left.
    m_grid->horizontalHeader()->setSectionResizeMode(CardPasteTable::Expiry, QHeaderView::ResizeToContents);
    m_grid->setWordWrap(false);
    // CustomContextMenu makes the grid emit customContextMenuRequested with a point in viewport
    // coordinates. The handler below maps that point through the viewport, not the grid, before it
    // pops up m_menu.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_footer->setObjectName(QStringLiteral("pasteFooter"));
    m_footer->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    QAction *copy = m_menu->addAction(QStringLiteral("复制数据"));
    copy->setObjectName(QStringLiteral("copyAction"));
    QAction *paste = m_menu->addAction(QStringLiteral("粘贴EXCEL"));
    paste->setObjectName(QStringLiteral("pasteAction"));
    m_menu->addSeparator();
    // The cancel action is connected to nothing, so choosing it only closes the menu.
    m_menu->addAction(QStringLiteral("取消"))->setObjectName(QStringLiteral("cancelAction"));
    connect(copy, &QAction::triggered, this, &TZThuman_Form::copyCells);
    connect(paste, &QAction::triggered, this, &TZThuman_Form::pasteCells);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });
    // WidgetShortcut makes the copy and paste keys fire only while the grid has focus.
    auto *pasteKey = new QShortcut(QKeySequence::Paste, m_grid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(pasteKey, &QShortcut::activated, this, &TZThuman_Form::pasteCells);
    auto *copyKey = new QShortcut(QKeySequence::Copy, m_grid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copyKey, &QShortcut::activated, this, &TZThuman_Form::copyCells);
    // cellChanged also fires for text the code sets, which is why cellEdited checks m_filling.
    connect(m_grid, &QTableWidget::cellChanged, this, &TZThuman_Form::cellEdited);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("pasteStatus"));
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(CardPasteTable::StatusText.toString(), status));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);
    layout->addWidget(status);
    resize(854, 558);
}

TZThuman_Form::~TZThuman_Form() = default;

QString TZThuman_Form::caption()
{
    return QStringLiteral("粘贴EXCEL数据");
}

void TZThuman_Form::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example a restore from minimized,
    // so only a show requested by the program centres the window and reloads it.
    if (event->spontaneous())
        return;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    reload();
}

void TZThuman_Form::reload()
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        // A connection opened after this window was made (a restore, another file) is the one to read.
        m_table = std::make_unique<CardPasteTable>(m_context.db());
        // If the constructor throws, the assignment never happens and m_table keeps the previous
        // table. In every case fill runs, so the grid matches whatever m_table holds.
        m_table->load();
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
    fill();
}

void TZThuman_Form::fill()
{
    // The flag stays set through setRowCount and the item writes. Without it each write would
    // reach cellEdited and be stored again. With no table the grid is emptied to zero rows.
    m_filling = true;
    m_grid->setRowCount(m_table ? m_table->rowCount() : 0);
    for (int row = 0; row < m_grid->rowCount(); ++row)
        showRow(row);
    m_filling = false;
    showFooter();
}

void TZThuman_Form::showRow(int row)
{
    // The flag is saved and restored, not cleared, because fill calls this while the flag is
    // already set and must keep it set. Requires a row the table has, with at least ColumnCount
    // cells. Missing items, such as those in rows that setRowCount just added, are created here.
    const bool filling = m_filling;
    m_filling = true;
    const QStringList &cells = m_table->rows().at(row).cells;
    for (int column = 0; column < CardPasteTable::ColumnCount; ++column) {
        QTableWidgetItem *item = m_grid->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            m_grid->setItem(row, column, item);
        }
        item->setText(cells.at(column));
    }
    m_filling = filling;
}

void TZThuman_Form::showFooter()
{
    // toLongLong gives 0 for empty or non-integer text, so cells like "12.5" or "" add nothing:
    // fees "30", "", "abc" total 30.
    qint64 fees = 0;
    qint64 balances = 0;
    if (m_table) {
        for (const CardPasteTable::Row &row : m_table->rows()) {
            fees += row.cells.at(CardPasteTable::Fee).toLongLong();
            balances += row.cells.at(CardPasteTable::Balance).toLongLong();
        }
    }
    m_footer->setText(QStringLiteral("共 %1 行    月费合计：%2    余额合计：%3")
                          .arg(m_grid->rowCount())
                          .arg(fees)
                          .arg(balances));
}

void TZThuman_Form::cellEdited(int row, int column)
{
    // This skips grid writes made by the code and rows the table does not have.
    if (m_filling || !m_table || row >= m_table->rowCount())
        return;
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        m_table->setCell(row, column, m_grid->item(row, column)->text());
        emit cardsChanged();
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
    // This runs whether setCell succeeded or threw. It rewrites the row from the table, so the
    // grid shows the value the table kept, not the text as it was typed.
    showRow(row);
    showFooter();
}

void TZThuman_Form::appendRow()
{
    if (!m_table)
        return;
    // Nothing is caught here. The grid grows to the table's new count, shows the new last row and
    // puts the cursor in its first column.
    m_table->appendRow();
    m_grid->setRowCount(m_table->rowCount());
    showRow(m_table->rowCount() - 1);
    m_grid->setCurrentCell(m_table->rowCount() - 1, 0);
    showFooter();
}

void TZThuman_Form::saveRow()
{
    // currentRow is -1 when no cell is current, and the check below then returns without doing
    // anything.
    const int row = m_grid->currentRow();
    if (!m_table || row < 0 || row >= m_table->rowCount())
        return;
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        m_table->storeRow(row);
        emit cardsChanged();
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
}

void TZThuman_Form::deleteRow()
{
    const int row = m_grid->currentRow();
    if (!m_table || row < 0 || row >= m_table->rowCount())
        return;
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        m_table->deleteRow(row);
        emit cardsChanged();
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
    // The whole grid is redrawn, not one row, because the rows after a deleted one move up.
    fill();
}

void TZThuman_Form::clearAll()
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    Prompter &prompter = m_context.prompter();
    // The question is asked only when a table exists, because the || stops at !m_table.
    if (!m_table || !prompter.askYesNo(CardPasteTable::ClearQuestion.toString(), Prompter::Icon::Warning))
        return;
    try {
        m_table->clearAll();
        emit cardsChanged();
        prompter.inform(CardPasteTable::ClearDone.toString());
    } catch (const DbError &error) {
        prompter.warn(error.displayText());
    }
    // Reloads even after a failure, so the grid shows what the database holds afterwards.
    reload();
}

void TZThuman_Form::copyCells()
{
    const QList<QTableWidgetSelectionRange> ranges = m_grid->selectedRanges();
    if (ranges.isEmpty())
        return;
    // Only the first selected range is copied, although extended selection allows several.
    const QTableWidgetSelectionRange range = ranges.first();
    QList<QStringList> cells;
    for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
        QStringList line;
        for (int column = range.leftColumn(); column <= range.rightColumn(); ++column)
            line.append(m_grid->item(row, column) ? m_grid->item(row, column)->text() : QString());
        cells.append(line);
    }
    auto *mime = new QMimeData;
    CardPasteTable::putCells(*mime, cells);
    // The clipboard takes ownership of the QMimeData.
    QGuiApplication::clipboard()->setMimeData(mime);
}

void TZThuman_Form::pasteCells()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!m_table || !mime)
        return;
    const QList<QStringList> lines = CardPasteTable::cellsFrom(*mime);
    if (lines.isEmpty())
        return;
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    // With no current cell, currentRow and currentColumn are -1, so the paste starts at row 0,
    // column 0.
    const int row = qMax(0, m_grid->currentRow());
    const int column = qMax(0, m_grid->currentColumn());
    try {
        const CardPasteTable::PasteResult result = m_table->paste(row, column, lines);
        fill();
        // After the redraw the cursor goes back to the cell where the paste started.
        m_grid->setCurrentCell(row, column);
        // A paste that stopped partway still emits when it stored some rows, and then warns with
        // the stopped message as well.
        if (result.stored > 0)
            emit cardsChanged();
        if (!result.complete())
            m_context.prompter().warn(CardPasteTable::stoppedMessage(result));
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
        // After a thrown error the table and grid are built again from the database.
        reload();
    }
}
