/*
 * Shows the rows of one stored statement in a grid with a record count under it. showQuery records
 * the title and, only while the window is hidden, the SQL and its parameters. Each non-spontaneous
 * show event then runs that statement into the grid's model. The run first derives the columns, a
 * key column and the footer rows from the statement, then hands the query to the model. The count
 * panel follows the model: it is refreshed on model reset, on a change of the current row and
 * after every run. Database errors clear the grid and show a warning.
 */
#include "records/TShowSQLTable.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "records/GridModel.h"
#include "records/GridPrintPreview.h"
#include "records/QueryResult.h"
#include "records/SaveGrid.h"
#include "shell/ShellContext.h"
#include "ui/GridView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

TShowSQLTable::TShowSQLTable(ShellContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
    , m_title(QueryResult::DefaultTitle.toString())
    , m_titleLabel(new QLabel(m_title, this))
    , m_grid(new GridView(this))
    , m_countPanel(new QLabel(QueryResult::CountDesignText.toString(), this))
{
    setObjectName(QStringLiteral("TShowSQLTable"));
    setWindowTitle(QueryResult::Caption.toString());
    // Starting size only; the window stays resizable through its size grip.
    resize(776, 545);

    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_titleLabel->setFont(titleFont);

    auto *preview = new QPushButton(QueryResult::PreviewButton.toString(), this);
    auto *exportButton = new QPushButton(QueryResult::ExportButton.toString(), this);
    auto *close = new QPushButton(QueryResult::CloseButton.toString(), this);
    preview->setObjectName(QStringLiteral("previewButton"));
    exportButton->setObjectName(QStringLiteral("exportButton"));
    close->setObjectName(QStringLiteral("closeButton"));
    // No button becomes an automatic default, so Enter is not turned into a press on Preview,
    // Export or Close.
    for (QPushButton *button : {preview, exportButton, close})
        button->setAutoDefault(false);
    connect(preview, &QPushButton::clicked, this, &TShowSQLTable::printPreview);
    connect(exportButton, &QPushButton::clicked, this, &TShowSQLTable::exportGrid);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *header = new QHBoxLayout;
    header->addWidget(m_titleLabel, 1);
    header->addWidget(preview);
    header->addWidget(exportButton);
    header->addWidget(close);

    m_grid->setFitColumnsToWidth(true);
    connect(m_grid, &GridView::currentRowChanged, this, &TShowSQLTable::showCount);
    // setQuery and clear reset the model, which refreshes the count without waiting for runQuery's
    // own call.
    connect(&m_grid->model(), &QAbstractItemModel::modelReset, this, &TShowSQLTable::showCount);
    // Failures the model meets after setQuery arrive through this signal rather than as exceptions
    // in runQuery.
    connect(&m_grid->model(), &GridModel::readFailed, this, [this](const QString &message) {
        Prompter::AskingWindow asking(m_context.prompter(), this);
        m_context.prompter().warn(message);
    });

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(true);
    m_countPanel->setObjectName(QStringLiteral("countPanel"));
    m_countPanel->setMinimumWidth(140);
    status->addWidget(m_countPanel);
    status->addWidget(new QLabel(QueryResult::MaximiseHint.toString(), this));
    status->addWidget(new QLabel(QueryResult::SortHint.toString(), this), 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);
    layout->addWidget(status);
}

TShowSQLTable::~TShowSQLTable() = default;

void TShowSQLTable::showQuery(const QString &title, const QString &sql, const SqlParams &params)
{
    m_title = title;
    m_titleLabel->setText(title);
    // While visible, only the title changes. m_sql and m_params keep the statement from the last
    // opening, and nothing is rerun.
    if (isVisible()) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        return;
    }
    m_sql = sql;
    m_params = params;
    show();
    raise();
    activateWindow();
}

void TShowSQLTable::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // brought back from the task bar: not a new opening
    // Centred on the primary screen only at the first opening; later openings keep the position
    // the user left.
    if (!m_placed) {
        m_placed = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // Each opening from a hidden state reruns the stored statement, so reopening after Close shows
    // fresh rows.
    runQuery();
}

void TShowSQLTable::runQuery()
{
    GridModel &model = m_grid->model();
    try {
        const Db &db = m_context.db();
        // The columns are read first because the key column and the footer rows are both derived
        // from them.
        const QList<GridColumn> columns = PagedTable::columnsOf(db, m_sql, m_params);
        const QString key = QueryResult::keyColumn(columns);
        model.setQuery(db, QueryResult::query(m_sql, m_params, key), QueryResult::footers(columns, key));
    } catch (const DbError &error) {
        // Clearing keeps rows of an earlier statement from standing under the new title.
        model.clear();
        Prompter::AskingWindow asking(m_context.prompter(), this);
        m_context.prompter().warn(error.displayText());
    }
    showCount();
    m_grid->setFocus();
}

void TShowSQLTable::showCount()
{
    m_countPanel->setText(QueryResult::countText(m_grid->model().totalRows()));
}

void TShowSQLTable::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window; every other key goes to the base class.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TShowSQLTable::printPreview()
{
    // The preview is given today's date from the context's clock along with the title.
    GridPrintPreview::show(*m_grid, m_title, m_context.clock().now().date(), m_context.prompter());
}

void TShowSQLTable::exportGrid()
{
    // The title as the proposed file name, without the blanks that set it off on screen.
    savegrid(*m_grid, m_title.trimmed(), m_context.prompter());
}
