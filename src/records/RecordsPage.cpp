/*
 * Builds the records page: a header row with the date window, an editable mode box, a value field
 * and the query buttons, above a GridView whose model runs the statement that RecordQueries::query
 * builds. runQuery, also reached through Enter in the value field and the menu's "刷新数据", reads the
 * search bar, hands the GridQuery and its footers to the grid's model, and puts the model's total
 * in the count label. sessionReady sets the date window and loads an empty result, so the saved
 * column layout has columns to arrange. Corrections go through correct(), which reads the current
 * row into a Visit, calls a RecordCorrections function and re-reads the list unless nothing
 * changed. Database failures arrive as DbError and are shown as warnings through the prompter.
 */
#include "records/RecordsPage.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/AppConfig.h"
#include "data/DbError.h"
#include "records/GridModel.h"
#include "records/GridPrintPreview.h"
#include "records/RecordCorrections.h"
#include "records/RecordQueries.h"
#include "records/SaveGrid.h"
#include "shell/ShellContext.h"
#include "ui/BusyCursor.h"
#include "ui/GridView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr QStringView ExportQuestion = u"是否真的要另存为EXCEL?";
constexpr QStringView ExportFileName = u"车辆明细表";
constexpr QStringView PrintTitle = u"车辆数据明细";

// The serial number as the lists show it: at least six digits.
class SerialDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Shows 456 as "000456". A value that doesn't convert to a whole number keeps the default
    // text.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        bool ok = false;
        const qint64 id = value.toLongLong(&ok);
        return ok ? RecordQueries::serialText(id) : QStyledItemDelegate::displayText(value, locale);
    }
};

// Busy cursor and the query button off while a query runs, back afterwards, also
// when it failed.
class Busy
{
public:
    // Disables the button for the guard's lifetime. The destructor enables it again even when the
    // guarded code throws, because it runs while the stack unwinds.
    explicit Busy(QPushButton *button)
        : m_button(button)
    {
        m_button->setEnabled(false);
    }
    ~Busy() { m_button->setEnabled(true); }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    QPushButton *m_button;
    const BusyCursor m_cursor;
};

} // namespace

// Every widget is created with the page or its header as parent, so Qt deletes them with the page.
RecordsPage::RecordsPage(ShellContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_count(new QLabel(RecordQueries::CountDesignText.toString(), this))
    , m_from(new QDateEdit(this))
    , m_to(new QDateEdit(this))
    , m_mode(new QComboBox(this))
    , m_value(new QLineEdit(this))
    , m_queryButton(new QPushButton(RecordQueries::QueryButton.toString(), this))
    , m_grid(new GridView(this))
{
    setObjectName(QStringLiteral("page_records"));

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("recordsHeader"));
    header->setFrameShape(QFrame::StyledPanel);
    auto *caption = new QLabel(RecordQueries::HeaderCaption.toString(), header);
    caption->setObjectName(QStringLiteral("headerCaption"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);

    m_count->setObjectName(QStringLiteral("countLabel"));
    m_count->setMinimumWidth(150);
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_from->setObjectName(QStringLiteral("fromDate"));
    m_to->setObjectName(QStringLiteral("toDate"));
    m_mode->setObjectName(QStringLiteral("modeBox"));
    // An editable box with NoInsert lets the operator type a mode without adding it to the list.
    // query() throws for a typed mode that is not a column mode.
    m_mode->setEditable(true);
    m_mode->setInsertPolicy(QComboBox::NoInsert);
    m_mode->addItems(RecordQueries::modes());
    m_mode->setCurrentText(RecordQueries::InitialMode.toString());
    m_mode->setMinimumWidth(130);
    m_value->setObjectName(QStringLiteral("valueEdit"));
    m_value->setMinimumWidth(140);
    m_queryButton->setObjectName(QStringLiteral("queryButton"));
    auto *combined = new QPushButton(RecordQueries::CombinedQueryButton.toString(), header);
    combined->setObjectName(QStringLiteral("combinedQueryButton"));

    auto *row = new QHBoxLayout(header);
    row->addWidget(caption);
    row->addSpacing(12);
    row->addWidget(m_count);
    row->addWidget(m_from);
    row->addWidget(new QLabel(RecordQueries::DateSeparator.toString(), header));
    row->addWidget(m_to);
    row->addWidget(m_mode);
    row->addWidget(m_value);
    row->addWidget(m_queryButton);
    row->addWidget(combined);
    row->addStretch(1);

    m_grid->setObjectName(QStringLiteral("recordsGrid"));
    m_grid->table()->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addWidget(m_grid, 1);

    // m_menu starts as nullptr, and the context-menu connection below uses it, so buildMenu has to
    // run before any right click can reach that lambda.
    buildMenu();

    connect(m_queryButton, &QPushButton::clicked, this, &RecordsPage::runQuery);
    connect(m_value, &QLineEdit::returnPressed, this, &RecordsPage::runQuery);
    connect(combined, &QPushButton::clicked, this,
            [this] { emit m_context.requests().combinedQueryRequested(); });
    connect(m_grid->table(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->popup(m_grid->table()->viewport()->mapToGlobal(at)); });
    connect(m_grid, &GridView::rowActivated, this, &RecordsPage::activate);
    // Read errors that the model reports by signal, outside any call made here, are shown as
    // warnings with the page as the asking window.
    connect(&m_grid->model(), &GridModel::readFailed, this, [this](const QString &message) {
        const Prompter::AskingWindow asking(m_context.prompter(), this);
        m_context.prompter().warn(message);
    });
}

void RecordsPage::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("recordsMenu"));
    // `auto slot` takes both member-function pointers and lambdas. The page is the context of each
    // connection, so the connections end with the page.
    auto item = [this](const QString &text, auto slot) {
        QAction *action = m_menu->addAction(text);
        connect(action, &QAction::triggered, this, slot);
    };
    item(QStringLiteral("刷新数据"), &RecordsPage::runQuery);
    m_menu->addSeparator();
    item(QStringLiteral("删除所选数据"), &RecordsPage::deleteSelected);
    item(QStringLiteral("修改收费总额"), &RecordsPage::changeTotal);
    item(QStringLiteral("修改免收总额"), &RecordsPage::changeWaived);
    item(QStringLiteral("修改车主电话"), &RecordsPage::changePhone);
    m_menu->addSeparator();
    item(QStringLiteral("导出到EXCEL"), &RecordsPage::exportGrid);
    item(QStringLiteral("打印预览"), &RecordsPage::printPreview);
    m_menu->addSeparator();
    item(QStringLiteral("收费统计表"), [this] { emit m_context.requests().operatorTakingsRequested(); });
    item(QStringLiteral("月份统计表"), [this] { emit m_context.requests().vehicleTypeTakingsRequested(); });
    m_menu->addSeparator();
    // Closing the menu is all it does.
    m_menu->addAction(QStringLiteral("取消"));
}

void RecordsPage::sessionReady()
{
    // The window runs from 31 days back to tomorrow. Because the window ends at 00:00 of the `to`
    // day, starting `to` at tomorrow keeps today's visits inside it.
    const QDate today = m_context.clock().now().date();
    m_from->setDate(today.addDays(-31));
    m_to->setDate(today.addDays(1));
    // The columns before any query, so that the layout kept from the last run has
    // columns to arrange.
    try {
        // The "所有数据" statement has no where clause, so appending " where 1 = 0" returns the
        // columns with no rows.
        GridQuery none = RecordQueries::query(
            m_context.db(), {RecordQueries::AllMode.toString(), {}, m_from->date(), m_to->date()});
        none.select += QStringLiteral(" where 1 = 0");
        none.narrowSelect.clear(); // it would count every visit
        m_grid->model().setQuery(m_context.db(), none, RecordQueries::footers());
        showColumns();
    } catch (const DbError &error) {
        const Prompter::AskingWindow asking(m_context.prompter(), this);
        m_context.prompter().warn(error.displayText());
    }
    // This runs even when the empty query failed, so the stored layout is still applied to
    // whatever columns the grid has.
    restoreLayout();
}

void RecordsPage::showColumns()
{
    GridModel &model = m_grid->model();
    const int serial = model.columnIndex(RecordQueries::SerialColumn.toString());
    // A negative index means the grid has no 流水号 column, and then the default text stays. The
    // delegate is parented to the table, which deletes it.
    if (serial >= 0)
        m_grid->table()->setItemDelegateForColumn(serial, new SerialDelegate(m_grid->table()));
    for (const QString &name : RecordQueries::hiddenColumns())
        m_grid->setColumnHidden(model.columnIndex(name), true);
}

void RecordsPage::opened(Opening how)
{
    // The tree and the toolbar run the query of the search bar as it stands.
    if (how == Opening::Navigation && m_context.hasDb())
        runQuery();
}

void RecordsPage::runQuery()
{
    // The guards are destroyed in reverse order: Busy first enables the button again and restores
    // the cursor, then the asking window ends, also when DbError was caught.
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    const Busy busy(m_queryButton);
    GridModel &model = m_grid->model();
    try {
        const Db &db = m_context.db();
        model.setQuery(
            db,
            RecordQueries::query(db, {m_mode->currentText(), m_value->text(), m_from->date(), m_to->date()}),
            RecordQueries::footers());
        // The count comes from the model after setQuery, so it counts the whole result and not
        // just the rows on screen.
        m_count->setText(RecordQueries::countText(model.totalRows()));
    } catch (const DbError &error) {
        // Clearing the model keeps the previous query's rows from standing under an error about
        // the new one.
        model.clear();
        m_context.prompter().warn(error.displayText());
    }
}

QString RecordsPage::layoutFile()
{
    return QDir(AppConfig::programDir()).filePath(QStringLiteral("dbgirdset.ini"));
}

QString RecordsPage::layoutSection()
{
    return QStringLiteral("main");
}

void RecordsPage::saveLayout()
{
    if (m_grid->model().columnCount() == 0)
        return; // never queried: the file keeps what it had
    try {
        m_grid->saveLayout(layoutFile(), layoutSection());
    } catch (const DbError &error) {
        const Prompter::AskingWindow asking(m_context.prompter(), this);
        m_context.prompter().warn(error.displayText());
    }
}

void RecordsPage::restoreLayout()
{
    try {
        m_grid->restoreLayout(layoutFile(), layoutSection());
    } catch (const DbError &error) {
        const Prompter::AskingWindow asking(m_context.prompter(), this);
        m_context.prompter().warn(error.displayText());
    }
}

bool RecordsPage::currentVisit(RecordCorrections::Visit &visit)
{
    const GridModel &model = m_grid->model();
    const int row = m_grid->currentRow();
    // Either no row is current or no query has given the grid columns.
    if (row < 0 || model.columnCount() == 0) {
        m_context.prompter().inform(QStringLiteral("请先选择一条记录。"));
        return false;
    }
    auto value = [&](QStringView column) { return model.value(row, model.columnIndex(column.toString())); };
    const QVariant id = value(RecordQueries::SerialColumn);
    // A row with no ID counts as no selection, the same as having none.
    if (id.isNull()) {
        m_context.prompter().inform(QStringLiteral("请先选择一条记录。"));
        return false;
    }
    visit.id = id.toLongLong();
    visit.plate = textOf(value(u"车牌号"));
    visit.total = value(u"总额");
    visit.waived = value(u"免收金额");
    visit.phone = value(u"车主电话");
    return true;
}

void RecordsPage::afterCorrection(int row)
{
    // The list reads the row again at once, so the grid never shows the old value
    // next to the message that the new one is stored.
    GridModel &model = m_grid->model();
    try {
        // If the re-read fails, the count and the selection keep their old state and only the
        // warning is shown.
        model.refresh();
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
        return;
    }
    m_count->setText(RecordQueries::countText(model.totalRows()));
    if (model.rowCount() > 0)
        m_grid->selectRow(qMin(row, model.rowCount() - 1));
}

void RecordsPage::correct(RecordCorrections::Outcome (*correction)(ShellContext &,
                                                                   const RecordCorrections::Visit &))
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    RecordCorrections::Visit visit;
    if (!currentVisit(visit))
        return;
    // The row index is taken before the correction, because afterCorrection re-reads the model and
    // uses it to put the selection back in the same place.
    const int row = m_grid->currentRow();
    try {
        // Unchanged means the operator made no change, so the list is not read again. Any other
        // outcome re-reads it.
        if (correction(m_context, visit) != RecordCorrections::Outcome::Unchanged)
            afterCorrection(row);
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
}

void RecordsPage::deleteSelected()
{
    correct(RecordCorrections::deleteVisit);
}

void RecordsPage::changeTotal()
{
    correct(RecordCorrections::changeTotal);
}

void RecordsPage::changeWaived()
{
    correct(RecordCorrections::changeWaived);
}

void RecordsPage::changePhone()
{
    correct(RecordCorrections::changePhone);
}

void RecordsPage::exportGrid()
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    // Nothing is written unless the operator answers yes.
    if (!m_context.prompter().askYesNo(ExportQuestion.toString()))
        return;
    savegrid(*m_grid, ExportFileName.toString(), m_context.prompter());
}

void RecordsPage::printPreview()
{
    GridPrintPreview::show(*m_grid, PrintTitle.toString(), m_context.clock().now().date(),
                           m_context.prompter());
}

void RecordsPage::activate(int row)
{
    const GridModel &model = m_grid->model();
    // Double-clicking passes the visit's ID as decimal text to the release page. A row with a null
    // ID is ignored.
    const QVariant id = model.value(row, model.columnIndex(RecordQueries::SerialColumn.toString()));
    if (!id.isNull())
        emit m_context.requests().releaseRequested(QString::number(id.toLongLong()));
}
