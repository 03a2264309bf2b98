/*
 * Builds the monthly-card window: a tree on the left picks one of six stacked pages (card list,
 * issuing, renewing, payment history, recharging, recharge history). Each page's buttons gather
 * widget texts into a form or a query and hand it to MonthlyCards or CardLists. Every database
 * action runs through guarded, which turns a DbError into a warning. A successful write refreshes
 * the lists it touches, and issuing, renewing, recharging or deleting a card also emits
 * cardsChanged. The three lists are first loaded by showList when the window is first shown with a
 * database, and the page order in the tree, the stack and the Page enum must match because indexes
 * are cast between them.
 */
#include "cards/TMemberForm.h"

#include "cards/CardLists.h"
#include "cards/MonthlyCards.h"
#include "charging/WholeNumber.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/DbError.h"
#include "records/GridExport.h"
#include "records/GridModel.h"
#include "records/PagedExportSource.h"
#include "records/SaveGrid.h"
#include "shell/ShellContext.h"
#include "ui/GridView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Captions and messages shared by the export path; FileInUse is shown when an existing target file
// cannot be written.
const QString ExportFieldsCaption = QStringLiteral("导出字段选定");
const QString SaveCaption = QStringLiteral("保存为");
const QString XlsFilter = QStringLiteral("微软电子表格(MS-EXCEL文件) (*.XLS *.xls)");
const QString FileInUse = QStringLiteral("文件正在使用中,不能覆盖文件!");
// Days used by the "N天内到期" search when the value box is left empty.
constexpr int DefaultReminderDays = 7;

// Creates a line edit with an object name, so widgets can be found by name; text defaults to
// empty.
QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &text = {})
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// A read-only edit for fields that are filled from a looked-up card rather than typed.
QLineEdit *displayEdit(QWidget *parent, const char *name)
{
    QLineEdit *edit = lineEdit(parent, name);
    edit->setReadOnly(true);
    return edit;
}

// All date pickers share the calendar popup and the ISO-like day format, so every page shows dates
// the same way.
QDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Bold title scaled by 1.3, so a 9 pt default font gives 11.7 pt.
QLabel *pageTitle(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}

// A page of entry fields: the title, the group with its fields, the buttons under it.
QWidget *entryPage(QWidget *parent, const QString &title, QGroupBox *group,
                   const QList<QPushButton *> &buttons)
{
    // The stretch after the group keeps the group at its own width, on the left, instead of
    // filling the page; the last stretch pushes everything to the top.
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(page, title));
    auto *row = new QHBoxLayout;
    row->addWidget(group);
    row->addStretch(1);
    layout->addLayout(row);
    auto *buttonRow = new QHBoxLayout;
    for (QPushButton *b : buttons)
        buttonRow->addWidget(b);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    layout->addStretch(1);
    return page;
}

} // namespace

TMemberForm::TMemberForm(ShellContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
{
    // The window title comes from caption(), so the title and any caller that matches windows by
    // caption use one string.
    setObjectName(QStringLiteral("TMemberForm"));
    setWindowTitle(caption());

    // The tree has a single root whose children map to the pages; the root itself is not in
    // m_treePages, so clicking it changes nothing.
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("cardTree"));
    m_tree->setHeaderHidden(true);
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("控制总台")});
    const QStringList names
        = {QStringLiteral("月卡总表"), QStringLiteral("发行新卡"), QStringLiteral("月卡缴费"),
           QStringLiteral("缴费记录"), QStringLiteral("余额充值"), QStringLiteral("余额明细")};
    // Child i maps to stack index i, which is why the names must stay in the same order as the
    // addWidget calls and the Page enum.
    for (int i = 0; i < names.size(); ++i)
        m_treePages.insert(new QTreeWidgetItem(root, {names.at(i)}), i);
    m_tree->setMinimumWidth(130);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (m_treePages.contains(item))
            showPage(Page(m_treePages.value(item)));
    });

    // Pages are added in Page enum order: Cards, Issue, Renew, Payments, Recharge, Recharges;
    // showPage and currentPage cast between the enum and these indexes.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("cardPages"));
    m_pages->addWidget(buildCardsPage());
    m_pages->addWidget(buildIssuePage());
    m_pages->addWidget(buildRenewPage());
    // buildHistoryPage is called twice, true for the payment history and false for the recharge
    // history, and each call stores its widgets in a different set of members.
    m_pages->addWidget(buildHistoryPage(true));
    m_pages->addWidget(buildRechargePage());
    m_pages->addWidget(buildHistoryPage(false));

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_pages);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    // Initial split gives the tree 150 pixels and the pages the rest; the stretch factor makes
    // only the pages grow when the window widens.
    splitter->setSizes({150, 1090});

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("cardStatus"));
    status->setSizeGripEnabled(false);
    // The status label is set once; its text never changes while the window is open.
    status->addWidget(new QLabel(statusText(), status));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter, 1);
    layout->addWidget(status);
    resize(1240, 680);
}

TMemberForm::~TMemberForm() = default;

// Static texts used for the window and by code that looks the window or its items up by text.
QString TMemberForm::caption()
{
    return QStringLiteral("月卡管理");
}

QString TMemberForm::statusText()
{
    return QStringLiteral("提醒：缴费操作后系统需要稍候3-5秒钟数据才会更新");
}

// Matched against the selector's current text in searchCards to switch from a column search to the
// expiry search.
QString TMemberForm::expiringItem()
{
    return QStringLiteral("N天内到期");
}

QString TMemberForm::daysNotWholeMessage()
{
    return QStringLiteral("到期天数必须为整数!");
}

QWidget *TMemberForm::buildCardsPage()
{
    auto *page = new QWidget(this);
    m_searchColumn = new QComboBox(page);
    m_searchColumn->setObjectName(QStringLiteral("searchColumn"));
    // The column names come from CardLists, and the reminder item is added after them, so it is
    // always the last entry.
    m_searchColumn->addItems(CardLists::searchColumns());
    // Beside the columns, the renewal reminder: the value is then a number of days.
    m_searchColumn->addItem(expiringItem());
    m_searchValue = lineEdit(page, "searchValue");
    // The placeholder shows that an empty value lists every card.
    m_searchValue->setPlaceholderText(QStringLiteral("全部"));
    QPushButton *search = button(page, "searchButton", QStringLiteral("查询"));
    QPushButton *remove = button(page, "deleteCardButton", QStringLiteral("删除该卡"));
    QPushButton *exportButton = button(page, "exportCardsButton", QStringLiteral("导出下表"));

    m_cards = new GridView(page);
    m_cards->setObjectName(QStringLiteral("cardList"));
    // The custom policy makes the table emit customContextMenuRequested instead of showing a
    // default menu, so the re-type menu below can pop up.
    m_cards->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_cardMenu = new QMenu(this);
    m_cardMenu->setObjectName(QStringLiteral("cardMenu"));
    // Both actions act on the current row through retypeCard, with the category constant from
    // MonthlyCards.
    QAction *toCar = m_cardMenu->addAction(QStringLiteral("更改为小车"));
    toCar->setObjectName(QStringLiteral("toSmallCar"));
    QAction *toBike = m_cardMenu->addAction(QStringLiteral("更改为摩托"));
    toBike->setObjectName(QStringLiteral("toMotorbike"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral(" "), page));
    bar->addWidget(m_searchColumn);
    bar->addWidget(new QLabel(QStringLiteral(" = "), page));
    bar->addWidget(m_searchValue, 1);
    bar->addWidget(search);
    bar->addWidget(remove);
    bar->addWidget(exportButton);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(page, QStringLiteral("〖月卡总表〗")));
    layout->addLayout(bar);
    layout->addWidget(m_cards, 1);
    // Double-click goes through rowActivated to cardActivated, which loads the card into the
    // renewal page.
    layout->addWidget(new QLabel(QStringLiteral("双击记录可以进行月卡缴费操作。"), page));

    connect(search, &QPushButton::clicked, this, &TMemberForm::searchCards);
    connect(m_searchValue, &QLineEdit::returnPressed, this, &TMemberForm::searchCards);
    connect(remove, &QPushButton::clicked, this, &TMemberForm::deleteCard);
    connect(exportButton, &QPushButton::clicked, this,
            [this] { exportList(*m_cards, QStringLiteral("月卡总表")); });
    connect(m_cards, &GridView::rowActivated, this, &TMemberForm::cardActivated);
    // The position arrives in viewport coordinates, so it is mapped from the viewport, not the
    // table, to place the menu under the cursor.
    connect(m_cards->table(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_cardMenu->popup(m_cards->table()->viewport()->mapToGlobal(pos)); });
    connect(toCar, &QAction::triggered, this, [this] { retypeCard(MonthlyCards::SmallCar); });
    connect(toBike, &QAction::triggered, this, [this] { retypeCard(MonthlyCards::Motorbike); });
    return page;
}

QWidget *TMemberForm::buildIssuePage()
{
    auto *group = new QGroupBox(QStringLiteral("请填写下列资料"), this);
    m_issuePlate = lineEdit(group, "issuePlate");
    m_issueCategory = new QComboBox(group);
    m_issueCategory->setObjectName(QStringLiteral("issueCategory"));
    m_issueOwner = lineEdit(group, "issueOwner");
    m_issuePhone = lineEdit(group, "issuePhone");
    m_issueCard = lineEdit(group, "issueCard");
    // Fee and opening amount start at "0" and clearIssue resets them to "0", not to empty.
    m_issueFee = lineEdit(group, "issueFee", QStringLiteral("0"));
    m_issueExpiry = dateEdit(group, "issueExpiry");
    m_temporary = new QCheckBox(QStringLiteral("临时卡"), group);
    m_temporary->setObjectName(QStringLiteral("temporaryCard"));
    // Expiry and the temporary-card box share one row so the box sits beside the date it controls.
    m_issueOpening = lineEdit(group, "issueOpening", QStringLiteral("0"));
    auto *expiryRow = new QHBoxLayout;
    expiryRow->addWidget(m_issueExpiry, 1);
    expiryRow->addWidget(m_temporary);

    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("车 牌 号："), m_issuePlate);
    form->addRow(QStringLiteral("车辆类型："), m_issueCategory);
    form->addRow(QStringLiteral("车 主 名："), m_issueOwner);
    form->addRow(QStringLiteral("电    话："), m_issuePhone);
    form->addRow(QStringLiteral("卡    号："), m_issueCard);
    form->addRow(QStringLiteral("月    费："), m_issueFee);
    form->addRow(QStringLiteral("到期时间："), expiryRow);
    form->addRow(QStringLiteral("开卡金额："), m_issueOpening);
    group->setMinimumWidth(380);

    QPushButton *ok = button(this, "issueButton", QStringLiteral("确定"));
    QPushButton *clear = button(this, "clearIssueButton", QStringLiteral("清空"));
    connect(ok, &QPushButton::clicked, this, &TMemberForm::issueCard);
    connect(clear, &QPushButton::clicked, this, &TMemberForm::clearIssue);
    // Ticking the box sets the expiry to MonthlyCards' temporary expiry; unticking sets it to
    // today, not back to the 30-day default that showEvent sets.
    connect(m_temporary, &QCheckBox::toggled, this, [this](bool on) {
        m_issueExpiry->setDate(on ? MonthlyCards::temporaryCardExpiry() : m_context.clock().now().date());
    });
    return entryPage(this, QStringLiteral("〖发行新卡〗"), group, {ok, clear});
}

QWidget *TMemberForm::buildRenewPage()
{
    auto *group = new QGroupBox(QStringLiteral("请输入卡号"), this);
    // Only the card number and fee are editable; plate, category and owner are filled by
    // loadRenewCard when Enter is pressed in the card box.
    m_renewCard = lineEdit(group, "renewCard");
    m_renewPlate = displayEdit(group, "renewPlate");
    m_renewCategory = displayEdit(group, "renewCategory");
    m_renewOwner = displayEdit(group, "renewOwner");
    m_renewFee = lineEdit(group, "renewFee");
    // The new expiry date is taken as picked; renewCard passes it unchanged in the form.
    m_renewExpiry = dateEdit(group, "renewExpiry");
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("卡    号："), m_renewCard);
    form->addRow(QStringLiteral("车 牌 号："), m_renewPlate);
    form->addRow(QStringLiteral("车辆类型："), m_renewCategory);
    form->addRow(QStringLiteral("车 主 名："), m_renewOwner);
    form->addRow(QStringLiteral("月    费："), m_renewFee);
    form->addRow(QStringLiteral("到期时间："), m_renewExpiry);
    group->setMinimumWidth(380);

    QPushButton *ok = button(this, "renewButton", QStringLiteral("确定"));
    QPushButton *clear = button(this, "clearRenewButton", QStringLiteral("清空"));
    connect(ok, &QPushButton::clicked, this, &TMemberForm::renewCard);
    connect(clear, &QPushButton::clicked, this, &TMemberForm::clearRenew);
    connect(m_renewCard, &QLineEdit::returnPressed, this, &TMemberForm::loadRenewCard);
    return entryPage(this, QStringLiteral("〖月卡缴费〗"), group, {ok, clear});
}

QWidget *TMemberForm::buildRechargePage()
{
    auto *group = new QGroupBox(QStringLiteral("请输入卡号"), this);
    m_rechargeCard = lineEdit(group, "rechargeCard");
    m_rechargePlate = displayEdit(group, "rechargePlate");
    m_rechargeCategory = displayEdit(group, "rechargeCategory");
    m_rechargeOwner = displayEdit(group, "rechargeOwner");
    // Editable so any amount can be typed; NoInsert keeps typed values out of the preset list.
    // Negative presets allow taking money off a balance.
    m_rechargeAmount = new QComboBox(group);
    m_rechargeAmount->setObjectName(QStringLiteral("rechargeAmount"));
    m_rechargeAmount->setEditable(true);
    m_rechargeAmount->setInsertPolicy(QComboBox::NoInsert);
    m_rechargeAmount->addItems({QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200"),
                                QStringLiteral("300"), QStringLiteral("400"), QStringLiteral("500"),
                                QStringLiteral("800"), QStringLiteral("1000"), QStringLiteral("-50"),
                                QStringLiteral("-100"), QStringLiteral("-200"), QStringLiteral("-500")});
    // Starts at "0", while clearRecharge later leaves the edit text empty.
    m_rechargeAmount->setEditText(QStringLiteral("0"));
    // Balance is display-only and is filled from the card record by loadRechargeCard; rechargeCard
    // sends this shown value along with the amount.
    m_rechargeBalance = displayEdit(group, "rechargeBalance");
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("卡    号："), m_rechargeCard);
    form->addRow(QStringLiteral("车 牌 号："), m_rechargePlate);
    form->addRow(QStringLiteral("车辆类型："), m_rechargeCategory);
    form->addRow(QStringLiteral("车 主 名："), m_rechargeOwner);
    form->addRow(QStringLiteral("充值金额："), m_rechargeAmount);
    form->addRow(QStringLiteral("余    额："), m_rechargeBalance);
    group->setMinimumWidth(380);

    QPushButton *ok = button(this, "rechargeButton", QStringLiteral("确定"));
    QPushButton *clear = button(this, "clearRechargeButton", QStringLiteral("清空"));
    connect(ok, &QPushButton::clicked, this, &TMemberForm::rechargeCard);
    connect(clear, &QPushButton::clicked, this, &TMemberForm::clearRecharge);
    connect(m_rechargeCard, &QLineEdit::returnPressed, this, &TMemberForm::loadRechargeCard);
    return entryPage(this, QStringLiteral("〖余额充值〗"), group, {ok, clear});
}

QWidget *TMemberForm::buildHistoryPage(bool payments)
{
    auto *page = new QWidget(this);
    // The payments flag picks every object name, label and title, so both history pages share one
    // layout but stay distinguishable by name.
    QLineEdit *card = lineEdit(page, payments ? "paymentCard" : "rechargeListCard");
    card->setPlaceholderText(QStringLiteral("全部"));
    QDateEdit *from = dateEdit(page, payments ? "paymentFrom" : "rechargeFrom");
    QDateEdit *to = dateEdit(page, payments ? "paymentTo" : "rechargeTo");
    QPushButton *search = button(page, payments ? "searchPaymentsButton" : "searchRechargesButton",
                                 QStringLiteral("模糊查询"));
    // The time-range button label differs: payment time for payments, operation time for
    // recharges.
    QPushButton *between
        = button(page, payments ? "paymentsBetweenButton" : "rechargesBetweenButton",
                 payments ? QStringLiteral("按缴费时间段查询") : QStringLiteral("按操作时间段查询"));
    QPushButton *remove
        = button(page, payments ? "deletePaymentButton" : "deleteRechargeButton", QStringLiteral("删除"));
    QPushButton *exportButton
        = button(page, payments ? "exportPaymentsButton" : "exportRechargesButton", QStringLiteral("导出"));
    auto *grid = new GridView(page);
    grid->setObjectName(QString::fromLatin1(payments ? "paymentList" : "rechargeList"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("卡号 = "), page));
    bar->addWidget(card, 1);
    bar->addWidget(search);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("从"), page));
    bar->addWidget(from);
    bar->addWidget(new QLabel(QStringLiteral("到"), page));
    bar->addWidget(to);
    bar->addWidget(between);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(remove);
    buttons->addWidget(exportButton);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        pageTitle(page, payments ? QStringLiteral("〖缴费记录〗") : QStringLiteral("〖余额明细记录〗")));
    layout->addLayout(bar);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);

    // The built widgets are stored in the matching members and wired to the matching slots; only
    // the recharge page also searches when Enter is pressed in the card box.
    if (payments) {
        m_paymentCard = card;
        m_paymentFrom = from;
        m_paymentTo = to;
        m_payments = grid;
        connect(search, &QPushButton::clicked, this, &TMemberForm::searchPayments);
        connect(between, &QPushButton::clicked, this, &TMemberForm::paymentsBetween);
        connect(remove, &QPushButton::clicked, this, &TMemberForm::deletePayment);
        connect(exportButton, &QPushButton::clicked, this,
                [this] { exportList(*m_payments, QStringLiteral("缴费记录")); });
    } else {
        m_rechargeListCard = card;
        m_rechargeFrom = from;
        m_rechargeTo = to;
        m_recharges = grid;
        connect(search, &QPushButton::clicked, this, &TMemberForm::searchRecharges);
        connect(card, &QLineEdit::returnPressed, this, &TMemberForm::searchRecharges);
        connect(between, &QPushButton::clicked, this, &TMemberForm::rechargesBetween);
        connect(remove, &QPushButton::clicked, this, &TMemberForm::deleteRecharge);
        connect(exportButton, &QPushButton::clicked, this,
                [this] { exportList(*m_recharges, QStringLiteral("充值记录")); });
    }
    return page;
}

// Called when the shared reference lists arrive; the category list is rebuilt from them each time.
void TMemberForm::referenceListsLoaded()
{
    m_issueCategory->clear();
    m_issueCategory->addItems(m_context.referenceLists().categories);
    // Index -1 leaves no category selected, so an untouched issue form sends an empty category.
    m_issueCategory->setCurrentIndex(-1);
}

// Valid only while the stack order matches the Page enum.
TMemberForm::Page TMemberForm::currentPage() const
{
    return Page(m_pages->currentIndex());
}

void TMemberForm::showPage(Page page)
{
    m_pages->setCurrentIndex(int(page));
}

// Spontaneous shows come from the window system, such as restoring a minimized window; those keep
// the user's page, dates and lists. Only a show requested by code resets the window.
void TMemberForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    showPage(Page::Cards);
    m_tree->expandAll();
    // Both expiry pickers default to 30 days from today; the history ranges run from the first of
    // the current month to tomorrow.
    const QDate today = m_context.clock().now().date();
    m_issueExpiry->setDate(today.addDays(30));
    m_renewExpiry->setDate(today.addDays(30));
    const QDate first(today.year(), today.month(), 1);
    m_paymentFrom->setDate(first);
    m_rechargeFrom->setDate(first);
    m_paymentTo->setDate(today.addDays(1));
    m_rechargeTo->setDate(today.addDays(1));
    // The lists are opened once per form and only when a database exists; later shows leave their
    // queries and contents as they are.
    if (!m_listsOpened && m_context.hasDb()) {
        m_listsOpened = true;
        guarded([this] {
            // The card list starts with the first search column and an empty value, so it shows
            // every card; both histories also start unfiltered.
            showList(*m_cards, *CardLists::cards(CardLists::searchColumns().first(), QString()),
                     CardLists::cardFooters());
            showList(*m_payments, CardLists::payments(QString()), CardLists::paymentFooters());
            showList(*m_recharges, CardLists::recharges(QString()), CardLists::rechargeFooters());
        });
    }
}

void TMemberForm::closeEvent(QCloseEvent *event)
{
    // Unticking here fires the toggled handler, so a temporary expiry does not carry over to the
    // next show.
    m_temporary->setChecked(false);
    QWidget::closeEvent(event);
}

// Runs an action of a button: a database failure ends it with the database's text.
bool TMemberForm::guarded(const std::function<void()> &action)
{
    // The AskingWindow lives for the whole action, so any prompt raised inside it is tied to this
    // window. Only DbError is caught; any other exception propagates. The result is ignored by the
    // callers in this file.
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        action();
        return true;
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
        return false;
    }
}

void TMemberForm::showList(GridView &grid, const GridQuery &query, const QList<GridFooter> &footers)
{
    // Each call replaces the grid's query and footers, so a search always rebuilds the list rather
    // than filtering the old rows.
    grid.model().setQuery(m_context.db(), query, footers);
    // The key column is kept in the model for deletes but hidden from view; a query without it
    // returns -1 and nothing is hidden.
    const int key = grid.model().columnIndex(CardLists::KeyColumn.toString());
    if (key >= 0)
        grid.setColumnHidden(key, true);
    // Times and amounts read whole: each column as wide as what the first screen
    // shows, once the footer has its sums (its cells follow the titles from then on).
    QMetaObject::invokeMethod(
        &grid,
        [&grid] {
            // The lambda runs from the event queue after this call returns; it is queued to the
            // grid, so it is dropped if the grid is destroyed first.
            grid.table()->resizeColumnsToContents();
            grid.applyColumnLayout(grid.columnLayout());
        },
        Qt::QueuedConnection);
}

void TMemberForm::refreshList(GridView &grid)
{
    // A list that was never opened, such as one without a database, is left alone rather than
    // refreshed.
    if (grid.model().table().isOpen())
        grid.model().refresh();
}

// Reads a column of the current row as text; with no current row or an unknown column name, the
// result is an empty string.
QString TMemberForm::cell(GridView &grid, const QString &column) const
{
    const int row = grid.currentRow();
    const int index = grid.model().columnIndex(column);
    if (row < 0 || index < 0)
        return {};
    return PagedTable::cellText(grid.model().value(row, index));
}

// Both branches show the result in the card list and leave it unchanged when the input is
// rejected.
void TMemberForm::searchCards()
{
    guarded([this] {
        const QString column = m_searchColumn->currentText();
        if (column == expiringItem()) {
            const QString text = m_searchValue->text().trimmed();
            const WholeNumber::Parsed days = WholeNumber::parse(text);
            if (!text.isEmpty()
                && (days.status != WholeNumber::Status::Ok || days.value < 0 || days.value > 36500)) {
                m_context.prompter().inform(daysNotWholeMessage());
                return;
            }
            const int n = text.isEmpty() ? DefaultReminderDays : int(days.value);
            showList(*m_cards, CardLists::expiringCards(m_context.clock().now().date(), n),
                     CardLists::cardFooters());
            return;
        }
        // CardLists::cards returns no query for input it does not accept; the list then keeps its
        // previous rows.
        if (const std::optional<GridQuery> query = CardLists::cards(column, m_searchValue->text()))
            showList(*m_cards, *query, CardLists::cardFooters());
    });
}

// Card number and plate are read from the current row before the action; MonthlyCards::deleteCard
// decides whether it goes ahead, and only a true result refreshes the list and emits cardsChanged.
void TMemberForm::deleteCard()
{
    if (m_cards->currentRow() < 0)
        return;
    const QString card = cell(*m_cards, QStringLiteral("卡号"));
    const QString plate = cell(*m_cards, QStringLiteral("车牌号"));
    guarded([&] {
        if (MonthlyCards::deleteCard(m_context, card, plate)) {
            refreshList(*m_cards);
            emit cardsChanged();
        }
    });
}

// Sets the category of the current card; unlike the other card writes, it refreshes only the card
// list and does not emit cardsChanged.
void TMemberForm::retypeCard(QStringView category)
{
    if (m_cards->currentRow() < 0)
        return;
    const QString card = cell(*m_cards, QStringLiteral("卡号"));
    guarded([&] {
        if (MonthlyCards::retype(m_context, card, category))
            refreshList(*m_cards);
    });
}

// The row only gates the call: the card number is read from the grid's current row, then loaded
// into the renewal page before that page is shown.
void TMemberForm::cardActivated(int row)
{
    if (row < 0)
        return;
    m_renewCard->setText(cell(*m_cards, QStringLiteral("卡号")));
    loadRenewCard();
    showPage(Page::Renew);
}

// Every field is passed as raw text, with the fee and opening amount unparsed; MonthlyCards::issue
// gets the form as typed.
void TMemberForm::issueCard()
{
    IssueForm form;
    form.cardNo = m_issueCard->text();
    form.plate = m_issuePlate->text();
    form.category = m_issueCategory->currentText();
    form.owner = m_issueOwner->text();
    form.phone = m_issuePhone->text();
    form.fee = m_issueFee->text();
    form.expiry = m_issueExpiry->date();
    form.openingAmount = m_issueOpening->text();
    guarded([&] {
        // A false result leaves the form filled so it can be corrected; on success all three lists
        // are refreshed because issuing can add a card, a payment and a recharge row.
        if (MonthlyCards::issue(m_context, form)) {
            clearIssue();
            refreshList(*m_cards);
            refreshList(*m_payments);
            refreshList(*m_recharges);
            emit cardsChanged();
        }
    });
}

// Expiry date and the temporary-card box are left as they are; only text fields and the category
// are reset.
void TMemberForm::clearIssue()
{
    for (QLineEdit *edit : {m_issueCard, m_issuePlate, m_issueOwner, m_issuePhone})
        edit->clear();
    m_issueCategory->setCurrentIndex(-1);
    m_issueFee->setText(QStringLiteral("0"));
    m_issueOpening->setText(QStringLiteral("0"));
}

// When no card matches, the display fields keep whatever they showed before.
void TMemberForm::loadRenewCard()
{
    guarded([this] {
        if (const std::optional<CardRow> card = MonthlyCards::find(m_context.db(), m_renewCard->text())) {
            m_renewPlate->setText(card->plate);
            m_renewCategory->setText(card->category);
            m_renewOwner->setText(card->owner);
            m_renewFee->setText(card->fee);
        }
    });
}

// Plate, category and owner come from the display fields, so they are whatever loadRenewCard last
// filled in, or empty if nothing was loaded.
void TMemberForm::renewCard()
{
    const RenewForm form {m_renewCard->text(),  m_renewPlate->text(), m_renewCategory->text(),
                          m_renewOwner->text(), m_renewFee->text(),   m_renewExpiry->date()};
    guarded([&] {
        // On success the card and payment lists are refreshed; the recharge list is not affected
        // by a renewal.
        if (MonthlyCards::renew(m_context, form)) {
            clearRenew();
            refreshList(*m_cards);
            refreshList(*m_payments);
            emit cardsChanged();
        }
    });
}

// The expiry date is not reset.
void TMemberForm::clearRenew()
{
    for (QLineEdit *edit : {m_renewCard, m_renewPlate, m_renewCategory, m_renewOwner, m_renewFee})
        edit->clear();
}

void TMemberForm::loadRechargeCard()
{
    guarded([this] {
        if (const std::optional<CardRow> card = MonthlyCards::find(m_context.db(), m_rechargeCard->text())) {
            m_rechargePlate->setText(card->plate);
            m_rechargeCategory->setText(card->category);
            m_rechargeOwner->setText(card->owner);
            // An empty stored balance is shown as "0".
            m_rechargeBalance->setText(card->balance.isEmpty() ? QStringLiteral("0") : card->balance);
        }
    });
}

void TMemberForm::rechargeCard()
{
    // The amount is the combo's current text, either a preset or a typed value, and the balance is
    // the value shown on the page.
    const RechargeForm form {m_rechargeCard->text(),          m_rechargePlate->text(),
                             m_rechargeCategory->text(),      m_rechargeOwner->text(),
                             m_rechargeAmount->currentText(), m_rechargeBalance->text()};
    guarded([&] {
        // On success the card and recharge lists are refreshed and the form is cleared.
        if (MonthlyCards::recharge(m_context, form)) {
            clearRecharge();
            refreshList(*m_cards);
            refreshList(*m_recharges);
            emit cardsChanged();
        }
    });
}

void TMemberForm::clearRecharge()
{
    for (QLineEdit *edit :
         {m_rechargeCard, m_rechargePlate, m_rechargeCategory, m_rechargeOwner, m_rechargeBalance})
        edit->clear();
    m_rechargeAmount->setEditText(QString());
}

// The card text may be empty, which lists every payment, as the placeholder says.
void TMemberForm::searchPayments()
{
    guarded([this] {
        showList(*m_payments, CardLists::payments(m_paymentCard->text()), CardLists::paymentFooters());
    });
}

// The two dates are passed as picked; CardLists::paymentsBetween decides how the range is bounded.
void TMemberForm::paymentsBetween()
{
    guarded([this] {
        showList(*m_payments, CardLists::paymentsBetween(m_paymentFrom->date(), m_paymentTo->date()),
                 CardLists::paymentFooters());
    });
}

void TMemberForm::deletePayment()
{
    if (m_payments->currentRow() < 0)
        return;
    // The row key comes from the hidden key column; an empty or non-numeric cell gives 0.
    const qint64 id = cell(*m_payments, CardLists::KeyColumn.toString()).toLongLong();
    const QString card = cell(*m_payments, QStringLiteral("卡号"));
    const QString plate = cell(*m_payments, QStringLiteral("车牌号"));
    // Card, plate and fee from the same row are passed along with the key; only a true result from
    // deletePayment refreshes the payment list.
    const QString fee = cell(*m_payments, QStringLiteral("月费"));
    guarded([&] {
        if (MonthlyCards::deletePayment(m_context, id, card, plate, fee))
            refreshList(*m_payments);
    });
}

void TMemberForm::searchRecharges()
{
    guarded([this] {
        showList(*m_recharges, CardLists::recharges(m_rechargeListCard->text()),
                 CardLists::rechargeFooters());
    });
}

void TMemberForm::rechargesBetween()
{
    guarded([this] {
        showList(*m_recharges, CardLists::rechargesBetween(m_rechargeFrom->date(), m_rechargeTo->date()),
                 CardLists::rechargeFooters());
    });
}

void TMemberForm::deleteRecharge()
{
    if (m_recharges->currentRow() < 0)
        return;
    // Plate and amount from the row are passed with its key; only a true result refreshes the
    // recharge list.
    const qint64 id = cell(*m_recharges, CardLists::KeyColumn.toString()).toLongLong();
    const QString plate = cell(*m_recharges, QStringLiteral("车牌号"));
    const QString amount = cell(*m_recharges, QStringLiteral("充值金额"));
    guarded([&] {
        if (MonthlyCards::deleteRecharge(m_context, id, plate, amount))
            refreshList(*m_recharges);
    });
}

// Both dialogs and the write run under one AskingWindow, so every prompt belongs to this window.
void TMemberForm::exportList(GridView &grid, const QString &name)
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    // Only visible columns are offered, so the hidden key column never appears in the field list.
    const QList<int> shown = grid.visibleColumns();
    QDialog choose(this);
    choose.setObjectName(QStringLiteral("exportFields"));
    choose.setWindowTitle(ExportFieldsCaption);
    auto *fields = new QListWidget(&choose);
    fields->setObjectName(QStringLiteral("exportFieldList"));
    for (int column : shown) {
        auto *item = new QListWidgetItem(grid.model().headerData(column, Qt::Horizontal).toString(), fields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // Each item keeps its model column index, so the export uses model indexes, not list
        // positions. With columns 0, 2 and 3 shown and the second item unticked, the export gets
        // {0, 3}.
        item->setData(Qt::UserRole, column);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &choose);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, &choose, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &choose, &QDialog::reject);
    auto *layout = new QVBoxLayout(&choose);
    layout->addWidget(fields);
    layout->addWidget(buttons);
    if (choose.exec() != QDialog::Accepted)
        return;
    QList<int> columns;
    for (int i = 0; i < fields->count(); ++i) {
        if (fields->item(i)->checkState() == Qt::Checked)
            columns.append(fields->item(i)->data(Qt::UserRole).toInt());
    }
    // Unticking every field ends the export without a message.
    if (columns.isEmpty())
        return;

    QFileDialog dialog(this, SaveCaption);
    // The dialog is Qt's own, not the platform's, and the suggested name is the list name plus
    // ".xls".
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(XlsFilter);
    dialog.selectFile(name + QStringLiteral(".xls"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().first();
    // "report" becomes "report.xls"; "a.XLS" is kept as it is because the check ignores case.
    if (!path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        path += QStringLiteral(".xls");
    // The file is replaced only once the new one is written whole: a cancelled or
    // failed export leaves the old one as it was.
    if (QFile::exists(path) && !QFileInfo(path).isWritable()) {
        m_context.prompter().warn(FileInUse);
        return;
    }
    guarded([&] {
        // The source reads the grid's table for the chosen columns, and the write runs with a
        // progress display parented to this window. A DbError during the write skips the done
        // message and shows a warning instead.
        PagedExportSource source(grid.model().table(), columns);
        SaveGrid::writeWithProgress(source, {ExportFormat::Xls, path}, this);
        m_context.prompter().inform(GridExport::OperationDone.toString());
    });
}
