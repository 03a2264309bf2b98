/*
 * Builds one records page in one of two variants fixed by Kind: settlements or duties. Both have a
 * date window, query, preview and export buttons, a count label and a grid; only the settlement
 * variant has an operator box and an adjust button. The ShellPart hooks run first: sessionReady
 * sets the default window and referenceListsLoaded fills the operator list. The buttons then drive
 * runQuery, which gives the grid model a new query; printPreview and exportGrid, which hand the
 * grid itself onward; and adjustTotal, which changes the selected settlement and queries again.
 * Database errors are shown as warnings, both those thrown during a query and those the model
 * reports later through readFailed.
 */
#include "shifts/ShiftRecordsPage.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/DbError.h"
#include "records/GridModel.h"
#include "records/GridPrintPreview.h"
#include "records/SaveGrid.h"
#include "shell/ShellContext.h"
#include "shifts/ShiftRecords.h"
#include "ui/GridView.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ShiftRecordsPage::ShiftRecordsPage(ShellContext &context, Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_kind(kind)
    , m_from(new QDateEdit(this))
    , m_to(new QDateEdit(this))
    , m_count(new QLabel(ShiftRecords::CountDesignText.toString(), this))
    , m_grid(new GridView(this))
{
    // Every per-variant choice below (object names, title, operator box, adjust button, grid name)
    // hangs on this one flag.
    const bool settlements = kind == Kind::Settlements;
    setObjectName(settlements ? QStringLiteral("page_settlementRecords")
                              : QStringLiteral("page_dutyRecords"));

    auto *title = new QLabel(
        settlements ? ShiftRecords::SettlementTitle.toString() : ShiftRecords::DutyTitle.toString(), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont titleFont = title->font();
    // The page title is drawn 8 points larger than the label's default font, and bold.
    titleFont.setPointSize(titleFont.pointSize() + 8);
    titleFont.setBold(true);
    title->setFont(titleFont);

    // Both ends of the window share the calendar popup and the year-month-day format.
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_from->setObjectName(QStringLiteral("fromDate"));
    m_to->setObjectName(QStringLiteral("toDate"));
    m_count->setObjectName(QStringLiteral("countLabel"));
    m_count->setMinimumWidth(120);

    // Each button is parented to the page, so the page owns and deletes it; its object name comes
    // from the Latin-1 name given.
    auto button = [this](const char *name, QStringView text) {
        auto *b = new QPushButton(text.toString(), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton *query = button("queryButton", ShiftRecords::QueryButton);
    QPushButton *preview = button("previewButton", ShiftRecords::PreviewButton);
    QPushButton *exportButton = button("exportButton", ShiftRecords::ExportButton);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(ShiftRecords::DateSeparator.toString(), this));
    bar->addWidget(m_to);
    // Only the settlement variant creates the combo box; on the duty page m_operator stays null,
    // and every later use of it is guarded by the kind or by a null check.
    if (settlements) {
        m_operator = new QComboBox(this);
        m_operator->setObjectName(QStringLiteral("operatorBox"));
        m_operator->setMinimumWidth(110);
        bar->addSpacing(8);
        bar->addWidget(new QLabel(ShiftRecords::OperatorLabel.toString(), this));
        bar->addWidget(m_operator);
    }
    bar->addWidget(query);
    bar->addWidget(preview);
    bar->addWidget(exportButton);
    if (settlements) {
        // The adjust button is not kept in a member, so it is connected here, where it exists.
        QPushButton *adjust = button("adjustButton", ShiftRecords::AdjustButton);
        bar->addWidget(adjust);
        connect(adjust, &QPushButton::clicked, this, &ShiftRecordsPage::adjustTotal);
    }
    bar->addSpacing(8);
    bar->addWidget(m_count);
    bar->addStretch(1);

    m_grid->setObjectName(settlements ? QStringLiteral("settlementGrid") : QStringLiteral("dutyGrid"));
    m_grid->setFitColumnsToWidth(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignLeft);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);

    connect(query, &QPushButton::clicked, this, &ShiftRecordsPage::runQuery);
    connect(preview, &QPushButton::clicked, this, &ShiftRecordsPage::printPreview);
    connect(exportButton, &QPushButton::clicked, this, &ShiftRecordsPage::exportGrid);
    // The model can fail while reading rows after setQuery has returned, outside runQuery's try
    // block; this handler turns that failure into a warning.
    connect(&m_grid->model(), &GridModel::readFailed, this, [this](const QString &message) {
        const Prompter::AskingWindow asking(m_context.prompter(), this);
        m_context.prompter().warn(message);
    });
}

void ShiftRecordsPage::sessionReady()
{
    // The default window runs from 31 days before today to the day after today, both taken from
    // the context's clock.
    const QDate today = m_context.clock().now().date();
    m_from->setDate(today.addDays(-31));
    m_to->setDate(today.addDays(1));
}

void ShiftRecordsPage::referenceListsLoaded()
{
    // On the duty page there is no operator box to fill.
    if (!m_operator)
        return;
    // Clearing first keeps names from being listed twice when the reference lists load again.
    m_operator->clear();
    m_operator->addItems(ShiftRecords::operatorChoices(m_context.referenceLists().accounts));
    m_operator->setCurrentIndex(-1); // nothing chosen yet
}

void ShiftRecordsPage::runQuery()
{
    // The AskingWindow object lives to the end of the method, so it covers every prompt below,
    // including the warning in the catch block.
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    GridModel &model = m_grid->model();
    try {
        if (m_kind == Kind::Settlements) {
            const std::optional<GridQuery> query
                = ShiftRecords::settlementQuery(m_operator->currentText(), m_from->date(), m_to->date());
            // With no query to run, the operator is told ChooseOperatorMessage and the grid keeps
            // whatever rows it showed before.
            if (!query) {
                m_context.prompter().inform(ShiftRecords::ChooseOperatorMessage.toString());
                return;
            }
            model.setQuery(m_context.db(), *query, ShiftRecords::settlementFooters());
        } else {
            model.setQuery(m_context.db(), ShiftRecords::dutyQuery(m_from->date(), m_to->date()));
        }
        // The count is updated only after a query succeeds; when one fails, the label keeps its
        // previous text.
        m_count->setText(ShiftRecords::countText(model.totalRows()));
    } catch (const DbError &error) {
        // Clearing the model after a failed query keeps the grid from showing rows of an earlier
        // query under a new date window.
        model.clear();
        m_context.prompter().warn(error.displayText());
    }
}

void ShiftRecordsPage::printPreview()
{
    // The print title follows the page's kind, and the printed date is today's date by the
    // context's clock.
    GridPrintPreview::show(*m_grid,
                           m_kind == Kind::Settlements ? ShiftRecords::SettlementPrintTitle.toString()
                                                       : ShiftRecords::DutyPrintTitle.toString(),
                           m_context.clock().now().date(), m_context.prompter());
}

void ShiftRecordsPage::exportGrid()
{
    // The suggested file name follows the page's kind; saving and its prompts happen inside
    // savegrid.
    savegrid(*m_grid,
             m_kind == Kind::Settlements ? ShiftRecords::SettlementFileName.toString()
                                         : ShiftRecords::DutyFileName.toString(),
             m_context.prompter());
}

void ShiftRecordsPage::adjustTotal()
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    const GridModel &model = m_grid->model();
    const int row = m_grid->currentRow();
    // The permission first: an operator learns it even with nothing selected.
    if (!m_context.session().isAdministrator()) {
        m_context.prompter().inform(Session::noPermissionMessage());
        return;
    }
    // A negative row means no row is current, and zero columns means no query has filled the model
    // yet.
    if (row < 0 || model.columnCount() == 0) {
        m_context.prompter().inform(QStringLiteral("请先选择一条结算记录。"));
        return;
    }
    try {
        // The settlement is found by its 编号 and its current 总额 read from the selected row; the
        // number is passed on as a 64-bit integer.
        const QVariant number = model.value(row, model.columnIndex(QStringLiteral("编号")));
        const QVariant total = model.value(row, model.columnIndex(QStringLiteral("总额")));
        // The grid is queried again only when the correction changed something, so it shows the
        // stored total.
        if (ShiftRecords::adjustTotal(m_context, number.toLongLong(), total)
            != RecordCorrections::Outcome::Unchanged)
            runQuery();
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
}
