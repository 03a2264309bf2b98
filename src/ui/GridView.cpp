/*
 * Builds the list grid from a QTableView over a GridModel, a GridFooterBar under it and a separate
 * horizontal scroll bar under the footer, all stacked in one frame. The table's column titles are
 * the master: their resize, move, geometry and count signals, the inner scroll bar's value and
 * resizes of the table's viewport all lead to syncFooter, which copies the titles' arrangement
 * onto the footer. Around a model reset the titles' state is saved and put back when the same
 * column names return; otherwise column widths are chosen afresh from the first rows.
 * m_restoringTitles marks sort-indicator changes made by code, so that only the operator's clicks
 * make the model sort. Export, print, find and the saved layout all work from visibleColumns:
 * logical indexes in visual order, hidden ones left out.
 */
#include "ui/GridView.h"

#include "records/GridModel.h"
#include "records/PagedExportSource.h"
#include "ui/GridFindDialog.h"
#include "ui/GridFooterBar.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

GridView::GridView(QWidget *parent)
    : QFrame(parent)
    , m_model(new GridModel(this))
    , m_table(new QTableView(this))
    , m_footer(new GridFooterBar(this))
    , m_scrollBar(new QScrollBar(Qt::Horizontal, this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_table->setObjectName(QStringLiteral("gridTable"));
    m_footer->setObjectName(QStringLiteral("gridFooter"));
    m_table->setFrameStyle(QFrame::NoFrame);
    // The model must be set before the selectionModel() connection further down, which needs the
    // selection model that setModel creates.
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    // Pixel scrolling keeps the inner bar's values in pixels, the same units the mirrored bar
    // below carries and the footer's offset copies.
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The grid's own scroll bar sits below the footer row, as in the other lists.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView *rows = m_table->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are not measured one by one: each is the font height plus 6, e.g. 16 + 6 = 22 pixels.
    rows->setDefaultSectionSize(fontMetrics().height() + 6);

    QHeaderView *titles = m_table->horizontalHeader();
    titles->setSectionsMovable(true);
    titles->setSectionsClickable(true);
    titles->setSortIndicatorShown(true);
    // Column -1 shows no indicator; the handler below ignores it.
    titles->setSortIndicator(-1, Qt::AscendingOrder);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    // sortIndicatorChanged fires for a click and also for setSortIndicator or restoreState called
    // by code; m_restoringTitles filters out the latter, and the bounds check drops -1 and columns
    // the model lacks.
    connect(titles, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        if (!m_restoringTitles && column >= 0 && column < m_model->columnCount())
            m_model->sort(column, order);
    });
    // Each of these title signals repaints the footer in the new arrangement, since the footer
    // does not watch the titles itself.
    connect(titles, &QHeaderView::sectionResized, this, &GridView::syncFooter);
    connect(titles, &QHeaderView::sectionMoved, this, &GridView::syncFooter);
    connect(titles, &QHeaderView::geometriesChanged, this, &GridView::syncFooter);
    connect(titles, &QHeaderView::sectionCountChanged, this, &GridView::syncFooter);

    m_footer->setModel(m_model);
    // As tall as a title row, also while there are no columns yet to measure.
    m_footer->setFixedHeight(fontMetrics().height() + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 2);

    QScrollBar *inner = m_table->horizontalScrollBar();
    // The visible bar copies the range and steps of the table's hidden one, and shows only when
    // there is something to scroll: a range of 0..0 hides it.
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int minimum, int maximum) {
        m_scrollBar->setRange(minimum, maximum);
        m_scrollBar->setPageStep(inner->pageStep());
        m_scrollBar->setSingleStep(inner->singleStep());
        m_scrollBar->setVisible(maximum > minimum);
    });
    // The two value links form a loop that stops after one round, because a QScrollBar emits
    // valueChanged only when the value actually changes.
    connect(inner, &QScrollBar::valueChanged, m_scrollBar, &QScrollBar::setValue);
    // Scrolling moves the titles' offset, which the footer must copy.
    connect(inner, &QScrollBar::valueChanged, this, &GridView::syncFooter);
    connect(m_scrollBar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    // Hidden until the first rangeChanged reports a range to scroll.
    m_scrollBar->hide();

    // The titles' state is saved before the reset and judged after it, while both the old and the
    // new column names can be read.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &GridView::modelAboutToBeReset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &GridView::modelWasReset);
    // A layout change leaves the sections as they are, so a repaint of the footer cells is enough.
    connect(m_model, &QAbstractItemModel::layoutChanged, m_footer,
            [this] { m_footer->viewport()->update(); });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // -1 when the current index is cleared, matching currentRow().
                emit currentRowChanged(current.isValid() ? current.row() : -1);
            });
    connect(m_table, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowActivated(index.row());
    });
    // A viewport resize changes the width the footer must take; see eventFilter.
    m_table->viewport()->installEventFilter(this);

    auto *find = new QAction(this);
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The shortcut fires only while focus is inside this grid, so several grids in one window do
    // not compete for Ctrl+F.
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QAction::triggered, this, &GridView::showFindDialog);
    addAction(find);

    auto *footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->addWidget(m_footer);
    // The stretch keeps the fixed-width footer at the left, leaving the space under the vertical
    // scroll bar empty.
    footerRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch factor 1: the table takes all spare height, while the footer and the scroll bar keep
    // their fixed heights.
    layout->addWidget(m_table, 1);
    layout->addLayout(footerRow);
    layout->addWidget(m_scrollBar);
    // Focus given to the frame goes to the table, which the Ctrl+F shortcut context and keyboard
    // navigation need.
    setFocusProxy(m_table);
}

GridView::~GridView() = default;

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    // Only the table viewport's resizes matter here; every event still goes on to the base filter.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        syncFooter();
    return QFrame::eventFilter(watched, event);
}

void GridView::syncFooter()
{
    // The footer is as wide as the rows above it, not under the vertical scroll bar.
    m_footer->setFixedWidth(m_table->viewport()->width());
    // Copies the titles' order, widths, hidden columns and offset; the repaint after it redraws
    // the footer texts even when nothing moved.
    m_footer->follow(*m_table->horizontalHeader());
    m_footer->viewport()->update();
}

void GridView::setFitColumnsToWidth(bool fit)
{
    // Remembered so that modelWasReset can apply the mode again to new columns, and so that chosen
    // or restored widths are skipped in fit mode.
    m_fit = fit;
    m_table->horizontalHeader()->setSectionResizeMode(fit ? QHeaderView::Stretch : QHeaderView::Interactive);
}

QStringList GridView::columnNames() const
{
    QStringList names;
    // Titles in the model's logical order; two lists are equal only when the same columns come in
    // the same order.
    for (int column = 0; column < m_model->columnCount(); ++column)
        names.append(m_model->headerData(column, Qt::Horizontal).toString());
    return names;
}

void GridView::modelAboutToBeReset()
{
    // Saved on every reset; modelWasReset decides whether to use it.
    m_columnsBeforeReset = columnNames();
    m_headerBeforeReset = m_table->horizontalHeader()->saveState();
}

void GridView::modelWasReset()
{
    QHeaderView *titles = m_table->horizontalHeader();
    // A reset from no columns never restores; e.g. a new date range keeps the names and its
    // arrangement, a different statement brings other names and takes the else branch.
    if (!m_columnsBeforeReset.isEmpty() && m_columnsBeforeReset == columnNames()) {
        // The arrangement only: the rows come in the new statement's order.
        m_restoringTitles = true;
        // restoreState can move the sort indicator back to the saved column; the flag keeps that
        // from starting a sort.
        titles->restoreState(m_headerBeforeReset);
        m_restoringTitles = false;
    } else {
        // Gives the new sections the current fit or interactive mode and forgets that widths were
        // ever chosen.
        setFitColumnsToWidth(m_fit);
        m_widthsChosen = false;
    }
    // An empty first result leaves the widths unchosen, so a later reset with rows still measures
    // them; once chosen, resets with the same columns keep them.
    if (!m_widthsChosen && !m_fit && m_model->rowCount() > 0) {
        fitColumnsToFirstRows();
        m_widthsChosen = true;
    }
    // After a restore the indicator shows the model's actual sort, not the saved one.
    showSortIndicator();
    syncFooter();
}

// New columns, once rows come, as wide as their title and the values of the first
// rows need (a time whole, not cut short), within reason, unless a saved layout
// has set them.
void GridView::fitColumnsToFirstRows()
{
    constexpr int FirstRows = 40;
    QHeaderView *titles = m_table->horizontalHeader();
    const int spare = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int widest = spare * 32;
    // Only the first 40 rows are measured, so a large result does not cost a full scan.
    titles->setResizeContentsPrecision(FirstRows);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        m_table->resizeColumnToContents(column);
        // A character's room to spare: the hint leaves none, and a font that
        // draws a digit a little wider than it measured would cut the last one.
        const int wanted = titles->sectionSize(column) + spare;
        // Kept between the default section size and 32 digit widths: with a 7-pixel digit, content
        // of 150 gives 157, and content of 300 is cut to 224.
        titles->resizeSection(column, qBound(titles->defaultSectionSize(), wanted, widest));
    }
}

void GridView::showSortIndicator()
{
    QHeaderView *titles = m_table->horizontalHeader();
    const PagedTable &table = m_model->table();
    // The flag keeps this code-made indicator change from asking the model to sort again.
    m_restoringTitles = true;
    titles->setSortIndicator(table.sortColumn(),
                             table.descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_restoringTitles = false;
    titles->viewport()->update();
}

int GridView::currentRow() const
{
    const QModelIndex current = m_table->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void GridView::selectRow(int row)
{
    // Rows outside the model's row count are ignored without any message.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QList<int> visible = visibleColumns();
    // The current index goes on the first visible column so it never sits on a hidden one; column
    // 0 when every column is hidden.
    const QModelIndex index = m_model->index(row, visible.isEmpty() ? 0 : visible.first());
    m_table->setCurrentIndex(index);
    m_table->selectRow(row);
    m_table->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void GridView::setColumnHidden(int column, bool hidden)
{
    // Hiding a section tells nobody, so the footer is told here.
    m_table->horizontalHeader()->setSectionHidden(column, hidden);
    syncFooter();
}

QList<int> GridView::visibleColumns() const
{
    const QHeaderView *titles = m_table->horizontalHeader();
    QList<int> columns;
    // Walks the visual order: with titles shown as 1, 2, 0 and column 2 hidden, the result is [1,
    // 0].
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int logical = titles->logicalIndex(visual);
        if (!titles->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

std::unique_ptr<GridExportSource> GridView::exportSource() const
{
    return std::make_unique<PagedExportSource>(m_model->table(), visibleColumns());
}

GridPrint::Job GridView::printJob(const QString &title, QDate date) const
{
    GridPrint::Job job;
    job.title = title;
    job.date = date;
    for (int column : visibleColumns())
        job.widths.append(m_table->horizontalHeader()->sectionSize(column));
    // The rows are fetched only when the job calls this, reading the visible columns as they are
    // then; this view must still exist at that time.
    job.rows = [this] { return exportSource(); };
    return job;
}

QList<GridColumnLayout> GridView::columnLayout() const
{
    const QHeaderView *titles = m_table->horizontalHeader();
    QList<GridColumnLayout> layout;
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int logical = titles->logicalIndex(visual);
        const bool hidden = titles->isSectionHidden(logical);
        layout.append({m_model->headerData(logical, Qt::Horizontal).toString(),
                       hidden ? titles->defaultSectionSize() : titles->sectionSize(logical), hidden});
    }
    return layout;
}

void GridView::applyColumnLayout(const QList<GridColumnLayout> &layout)
{
    QHeaderView *titles = m_table->horizontalHeader();
    int visual = 0;
    for (const GridColumnLayout &column : layout) {
        const int logical = m_model->columnIndex(column.name);
        // A column already placed before `visual` was named earlier in the layout, so a second
        // mention is skipped.
        if (logical < 0 || titles->visualIndex(logical) < visual)
            continue; // unknown, or named twice
        // Each named column moves to the next free visual slot: layout [C, A] over A, B, C gives
        // C, A, B.
        titles->moveSection(titles->visualIndex(logical), visual++);
        // In fit mode the widths belong to the grid, and a width of 0 or less is never applied.
        if (!m_fit && column.width > 0)
            titles->resizeSection(logical, column.width);
        titles->setSectionHidden(logical, column.hidden);
    }
    // An empty layout leaves the widths to be chosen from the first rows.
    if (!layout.isEmpty())
        m_widthsChosen = true; // the operator's, kept from the last run
    syncFooter(); // hiding a section tells nobody
}

void GridView::saveLayout(const QString &path, const QString &section) const
{
    GridLayout::write(path, section, columnLayout());
}

void GridView::restoreLayout(const QString &path, const QString &section)
{
    applyColumnLayout(GridLayout::read(path, section));
}

int GridView::findNext(const QString &text, int column, bool forward)
{
    const int current = currentRow();
    // Forward starts after the current row, or at 0 when there is none; backward starts before it,
    // or at the last of totalRows: e.g. current 5 gives 6 or 4, no current with 120 rows backward
    // gives 119.
    qint64 start = 0;
    if (forward)
        start = current < 0 ? 0 : current + 1;
    else
        start = current < 0 ? m_model->totalRows() - 1 : current - 1;
    const qint64 row = m_model->table().find(text, column, start, forward);
    // A row beyond the model's row count is reported as -1 and not selected.
    if (row < 0 || row >= m_model->rowCount())
        return -1;
    selectRow(int(row));
    return int(row);
}

GridFindDialog *GridView::findDialog() const
{
    return m_findDialog;
}

void GridView::showFindDialog()
{
    // Made once and parented to the grid; QPointer becomes null if the dialog is destroyed, and it
    // is then made again.
    if (!m_findDialog) {
        m_findDialog = new GridFindDialog(this);
        connect(m_findDialog, &GridFindDialog::findRequested, this,
                [this](const QString &text, int column, bool forward) {
                    QString message;
                    try {
                        // -1 becomes the NotFound text with the searched text, a DbError becomes
                        // its display text, and a hit leaves the message empty.
                        if (findNext(text, column, forward) < 0)
                            message = GridFindDialog::NotFound.toString().arg(text);
                    } catch (const DbError &error) {
                        message = error.displayText();
                    }
                    m_findDialog->showResult(message);
                });
    }
    // Refreshed on each show so the dialog offers the columns visible now, each title paired with
    // its logical index.
    QList<std::pair<QString, int>> columns;
    for (int column : visibleColumns())
        columns.append({m_model->headerData(column, Qt::Horizontal).toString(), column});
    m_findDialog->setColumns(columns);
    // Clears the result of an earlier search.
    m_findDialog->showResult(QString());
    m_findDialog->show();
    // Raising and activating bring an already open dialog to the front.
    m_findDialog->raise();
    m_findDialog->activateWindow();
}
