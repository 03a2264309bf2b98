/*
 * Builds and runs the settings window: six tabs whose boxes show the session's settings, two
 * editable grids for accounts and units, a price grid that is only shown, and save buttons that
 * write through SettingsSaves. Every database call goes through attempt, which shows a DbError
 * instead of throwing it and reports whether the action finished. The account and unit grids each
 * keep a list of their stored rows in grid order (m_accountRows, m_unitRows) and remember one
 * edited row. Leaving that row, adding a row, resetting a password or pressing save stores it.
 * m_filling is raised whenever the code itself changes a grid, so the grid's change signals do not
 * mark rows as edited. opened loads the grids and hideEvent empties them again.
 */
#include "admin/TSetForm.h"

#include "admin/CategoryPrices.h"
#include "common/Prompter.h"
#include "data/AppConfig.h"
#include "data/Backup.h"
#include "data/Db.h"
#include "records/GridModel.h"
#include "shell/ShellContext.h"
#include "ui/DigitsOnlyFilter.h"
#include "ui/GridView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Length limits: LongText for names and ticket lines, ShortText for ports and numbers.
constexpr int LongText = 36;
constexpr int ShortText = 12;
constexpr int WindowWidth = 640;
constexpr int WindowHeight = 520;

// Column indexes of the account grid. AccountPermission holds a QComboBox as a cell widget, not an
// item.
enum AccountColumn
{
    AccountName,
    AccountPermission
};

// Column indexes of the unit grid; both columns hold plain text items.
enum UnitColumn
{
    UnitName,
    UnitSpace
};

// The box is owned by parent and carries a fixed object name and length limit.
QLineEdit *textBox(QWidget *parent, const char *name, int maxLength)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(maxLength);
    return box;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

// Notes wrap and are drawn in dark blue, so they read apart from the captions.
QLabel *note(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::darkBlue);
    label->setPalette(palette);
    return label;
}

// Grids start with no rows and select one whole row at a time, so currentRow is the row that
// delete and reset act on.
QTableWidget *editGrid(QWidget *parent, const char *name, const QStringList &titles)
{
    auto *grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->setDefaultSectionSize(24);
    return grid;
}

// The stretch at the end keeps the buttons packed to the left.
QHBoxLayout *buttonBar(const QList<QPushButton *> &buttons)
{
    auto *bar = new QHBoxLayout;
    for (QPushButton *b : buttons)
        bar->addWidget(b);
    bar->addStretch(1);
    return bar;
}

} // namespace

// All tabs are built before the connections at the end, because those connections use member boxes
// that the build functions create.
TSetForm::TSetForm(ShellContext &context, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("TSetForm"));
    setWindowTitle(QStringLiteral("系统设置"));

    auto *banner = new QLabel(QStringLiteral("系统设置"), this);
    banner->setObjectName(QStringLiteral("bannerLabel"));
    banner->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    banner->setContentsMargins(16, 8, 16, 8);
    QFont bannerFont = banner->font();
    bannerFont.setPointSize(bannerFont.pointSize() + 8);
    bannerFont.setBold(true);
    banner->setFont(bannerFont);
    banner->setAutoFillBackground(true);
    QPalette bannerPalette = banner->palette();
    bannerPalette.setColor(QPalette::Window, QColor(0x2f, 0x5d, 0x9a));
    bannerPalette.setColor(QPalette::WindowText, Qt::white);
    banner->setPalette(bannerPalette);

    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    // The order of addTab fixes the tab indexes; opened() returns to index 0, the basic tab.
    m_tabs->addTab(buildBasicTab(), QStringLiteral("基础设置"));
    m_tabs->addTab(buildAccountsTab(), QStringLiteral("用户管理"));
    m_tabs->addTab(buildPricesTab(), QStringLiteral("价格管理"));
    m_tabs->addTab(buildUnitsTab(), QStringLiteral("车属单位"));
    m_tabs->addTab(buildDevicesTab(), QStringLiteral("外接设置"));
    m_tabs->addTab(buildChargingTab(), QStringLiteral("收费设置"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(8);
    layout->addWidget(banner);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addWidget(m_tabs);
    layout->addLayout(body, 1);
    // A fixed size goes with the fixed-size dialog hint given to QWidget above.
    setFixedSize(WindowWidth, WindowHeight);

    // The run reads these from the boxes as they are, saved or not.
    Settings &settings = m_context.session().settings;
    // These four boxes write straight into the session's Settings through a reference, so the
    // running program follows them at once, saved or not. The free-minutes box feeds
    // settings.firstTierHours, the same field showSettings reads it back from.
    connect(m_billingMode, &QComboBox::currentTextChanged, this,
            [&settings](const QString &text) { settings.billingMode = text; });
    connect(m_freeMinutes, &QLineEdit::textChanged, this,
            [&settings](const QString &text) { settings.firstTierHours = text; });
    connect(m_tempCardSkipsPlate, &QCheckBox::toggled, this,
            [&settings](bool ticked) { settings.tempCardSkipsPlate = ticked; });
    connect(m_entrySwipeSkipsHistory, &QCheckBox::toggled, this,
            [&settings](bool ticked) { settings.entrySwipeSkipsHistory = ticked; });
}

TSetForm::~TSetForm() = default;

QWidget *TSetForm::buildBasicTab()
{
    auto *tab = new QWidget;
    // The basic tab's boxes are members because showSettings fills them and basicAndDevices reads
    // them long after construction.
    m_lotName = textBox(tab, "lotNameBox", LongText);
    m_defaultPlate = textBox(tab, "defaultPlateBox", LongText);
    m_adminOnlyCards = new QCheckBox(QStringLiteral("管理员才有权限使用月卡管理"), tab);
    m_adminOnlyCards->setObjectName(QStringLiteral("adminOnlyCardsBox"));
    m_customFeeName = textBox(tab, "customFeeNameBox", LongText);
    m_priceChangePassword = new QLineEdit(tab);
    m_priceChangePassword->setObjectName(QStringLiteral("priceChangePasswordBox"));
    m_priceChangePassword->setEchoMode(QLineEdit::Password);
    m_priceChangePassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_backupTime = new QLabel(tab);
    m_backupTime->setObjectName(QStringLiteral("backupTimeLabel"));
    m_popupOnInOut = new QCheckBox(QStringLiteral("进出刷卡后弹出确认提示框"), tab);
    m_popupOnInOut->setObjectName(QStringLiteral("popupOnInOutBox"));
    m_tempCardSkipsPlate = new QCheckBox(QStringLiteral("进场不读取车牌号"), tab);
    m_tempCardSkipsPlate->setObjectName(QStringLiteral("tempCardSkipsPlateBox"));
    // Starts ticked; showSettings later sets the stored value.
    m_tempCardSkipsPlate->setChecked(true);

    // Despite its name, this button saves the basic and device tabs together through
    // saveBasicAndDevices, the same slot the device tab's button uses.
    QPushButton *saveLotName = button(tab, "saveBasicButton", QStringLiteral("保存"));
    QPushButton *saveFeeName = button(tab, "saveCustomFeeNameButton", QStringLiteral("保存"));
    QPushButton *savePassword = button(tab, "savePriceChangePasswordButton", QStringLiteral("保存"));
    QPushButton *clearHistory = button(tab, "clearHistoryButton", QStringLiteral("清空历史数据"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("停车场名字："), tab), row, 0, Qt::AlignRight);
    grid->addWidget(m_lotName, row, 1);
    grid->addWidget(saveLotName, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("默认车牌号："), tab), row, 0, Qt::AlignRight);
    grid->addWidget(m_defaultPlate, row++, 1);
    grid->addWidget(note(tab, QStringLiteral("提示：如果要自动生成车牌号请留空，再保存。")), row++, 1, 1, 2);
    grid->addWidget(m_adminOnlyCards, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("设定费用名："), tab), row, 0, Qt::AlignRight);
    grid->addWidget(m_customFeeName, row, 1);
    grid->addWidget(saveFeeName, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("实收价格修改密码："), tab), row, 0, Qt::AlignRight);
    grid->addWidget(m_priceChangePassword, row, 1);
    grid->addWidget(savePassword, row++, 2);
    // The backup-time label shares its row with the clear button; opened() fills the label each
    // time the window opens.
    grid->addWidget(m_backupTime, row, 1);
    grid->addWidget(clearHistory, row++, 2);
    grid->addWidget(m_popupOnInOut, row++, 1, 1, 2);
    grid->addWidget(m_tempCardSkipsPlate, row++, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(24, 16, 24, 12);
    layout->addLayout(grid);
    layout->addStretch(1);
    QLabel *restart = note(tab, QStringLiteral("1.设置管理好后，请重新启动程序才能生效。"));
    restart->setObjectName(QStringLiteral("restartNote"));
    layout->addWidget(restart);

    connect(saveLotName, &QPushButton::clicked, this, &TSetForm::saveBasicAndDevices);
    connect(saveFeeName, &QPushButton::clicked, this, &TSetForm::saveCustomFeeName);
    connect(savePassword, &QPushButton::clicked, this, &TSetForm::savePriceChangePassword);
    // The click only emits the shell's request signal; the window clears nothing itself.
    connect(clearHistory, &QPushButton::clicked, &m_context.requests(),
            &ShellRequests::historyClearRequested);
    return tab;
}

QWidget *TSetForm::buildAccountsTab()
{
    auto *tab = new QWidget;
    m_accounts = editGrid(tab, "accountsGrid", {QStringLiteral("帐号"), QStringLiteral("权限")});
    QPushButton *add = button(tab, "addAccountButton", QStringLiteral("新增"));
    QPushButton *remove = button(tab, "deleteAccountButton", QStringLiteral("删除"));
    QPushButton *store = button(tab, "saveAccountButton", QStringLiteral("保存"));
    QPushButton *reload = button(tab, "refreshAccountsButton", QStringLiteral("刷新"));
    QPushButton *reset = button(tab, "resetPasswordButton", QStringLiteral("重置密码"));

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(note(tab, Accounts::note()));
    layout->addWidget(m_accounts, 1);
    layout->addLayout(buttonBar({add, remove, store, reload, reset}));

    connect(add, &QPushButton::clicked, this, &TSetForm::addAccount);
    connect(remove, &QPushButton::clicked, this, &TSetForm::deleteAccount);
    connect(store, &QPushButton::clicked, this, &TSetForm::storeAccount);
    connect(reload, &QPushButton::clicked, this, &TSetForm::reloadAccounts);
    connect(reset, &QPushButton::clicked, this, &TSetForm::resetAccountPassword);
    // Typing in a name cell marks that row as edited unless the code is filling the grid.
    // Permission combo boxes mark rows through their own connection in insertAccountRow.
    connect(m_accounts, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling)
            m_editedAccount = item->row();
    });
    // Moving to another row stores the edited row being left; see accountCellMoved.
    connect(m_accounts, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow) { accountCellMoved(row, previousRow); });
    return tab;
}

QWidget *TSetForm::buildPricesTab()
{
    auto *tab = new QWidget;
    m_prices = new GridView(tab);
    m_prices->setObjectName(QStringLiteral("pricesGrid"));
    m_prices->setFitColumnsToWidth(true);
    // The categories and their prices come with the database: shown, never edited here.
    m_prices->setEnabled(false);
    auto *bar = new QWidget(tab);
    bar->setObjectName(QStringLiteral("pricesButtons"));
    auto *barLayout = buttonBar({button(bar, "addCategoryButton", QStringLiteral("新增")),
                                 button(bar, "deleteCategoryButton", QStringLiteral("删除")),
                                 button(bar, "saveCategoryButton", QStringLiteral("保存")),
                                 button(bar, "refreshCategoriesButton", QStringLiteral("刷新")),
                                 button(bar, "syncPricesButton", QStringLiteral("同步数据总表价格"))});
    barLayout->setContentsMargins(0, 0, 0, 0);
    bar->setLayout(barLayout);
    // The buttons are created but not connected, and the whole bar is disabled, so none of them
    // can be pressed.
    bar->setEnabled(false);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(note(tab, CategoryPrices::note()));
    layout->addWidget(m_prices, 1);
    layout->addWidget(bar);
    return tab;
}

QWidget *TSetForm::buildUnitsTab()
{
    auto *tab = new QWidget;
    m_units = editGrid(tab, "unitsGrid", {QStringLiteral("车属单位"), QStringLiteral("车位信息")});
    QPushButton *add = button(tab, "addUnitButton", QStringLiteral("新增"));
    QPushButton *remove = button(tab, "deleteUnitButton", QStringLiteral("删除"));
    QPushButton *store = button(tab, "saveUnitButton", QStringLiteral("保存"));
    QPushButton *reload = button(tab, "refreshUnitsButton", QStringLiteral("刷新"));

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(note(tab, Units::note()));
    layout->addWidget(m_units, 1);
    layout->addLayout(buttonBar({add, remove, store, reload}));

    connect(add, &QPushButton::clicked, this, &TSetForm::addUnit);
    connect(remove, &QPushButton::clicked, this, &TSetForm::deleteUnit);
    connect(store, &QPushButton::clicked, this, &TSetForm::storeUnit);
    connect(reload, &QPushButton::clicked, this, &TSetForm::reloadUnits);
    // Editing either cell of a unit row marks the row; it is stored on leaving the row, as with
    // accounts.
    connect(m_units, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling)
            m_editedUnit = item->row();
    });
    connect(m_units, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow) { unitCellMoved(row, previousRow); });
    return tab;
}

QWidget *TSetForm::buildDevicesTab()
{
    auto *tab = new QWidget;
    // Names and captions share the indexes 0 to 2, so m_headers[i] and m_footers[i] match ticket
    // lines one to three, as showSettings and basicAndDevices expect.
    const char *headerNames[] = {"header1Box", "header2Box", "header3Box"};
    const char *footerNames[] = {"footer1Box", "footer2Box", "footer3Box"};
    const QString headerCaptions[]
        = {QStringLiteral("顶一："), QStringLiteral("顶二："), QStringLiteral("顶三：")};
    const QString footerCaptions[]
        = {QStringLiteral("底一："), QStringLiteral("底二："), QStringLiteral("底三：")};

    auto *ticket = new QGridLayout;
    ticket->setHorizontalSpacing(8);
    for (int i = 0; i < 3; ++i) {
        m_headers[i] = textBox(tab, headerNames[i], LongText);
        m_footers[i] = textBox(tab, footerNames[i], LongText);
        ticket->addWidget(new QLabel(headerCaptions[i], tab), i, 0, Qt::AlignRight);
        ticket->addWidget(m_headers[i], i, 1);
        ticket->addWidget(new QLabel(footerCaptions[i], tab), i, 2, Qt::AlignRight);
        ticket->addWidget(m_footers[i], i, 3);
    }
    ticket->setColumnStretch(1, 1);
    ticket->setColumnStretch(3, 1);

    m_defaultPrinter = new QRadioButton(QStringLiteral("默认打印机"), tab);
    m_defaultPrinter->setObjectName(QStringLiteral("defaultPrinterButton"));
    m_portPrinter = new QRadioButton(QStringLiteral("直接写端口"), tab);
    m_portPrinter->setObjectName(QStringLiteral("portPrinterButton"));
    auto *printGroup = new QButtonGroup(tab);
    printGroup->addButton(m_defaultPrinter);
    printGroup->addButton(m_portPrinter);
    // Each radio pair starts on its first choice. showSettings changes the printer pair only for
    // printMode "2" and the capture pair only for "1" or "2".
    m_defaultPrinter->setChecked(true);

    m_printerPort = textBox(tab, "printerPortBox", ShortText);
    m_printerPort->setPlaceholderText(QStringLiteral("端口一般为LPT1或LPT2"));
    m_printerPort->setToolTip(m_printerPort->placeholderText());
    m_displayPort = textBox(tab, "displayPortBox", ShortText);
    m_displayPort->setPlaceholderText(QStringLiteral("端口一般为COM1或COM2"));
    m_displayPort->setToolTip(m_displayPort->placeholderText());
    m_autoPrint = new QCheckBox(QStringLiteral("开启自动打印选项"), tab);
    m_autoPrint->setObjectName(QStringLiteral("autoPrintBox"));
    m_printFeeExplanation = new QCheckBox(QStringLiteral("收费小票打印计费说明"), tab);
    m_printFeeExplanation->setObjectName(QStringLiteral("printFeeExplanationBox"));
    m_printFeeExplanation->setToolTip(QStringLiteral("在收费小票上打印金额是怎样算出来的"));

    m_scanner = new QRadioButton(QStringLiteral("扫描仪"), tab);
    m_scanner->setObjectName(QStringLiteral("scannerButton"));
    m_camera = new QRadioButton(QStringLiteral("摄像头"), tab);
    m_camera->setObjectName(QStringLiteral("cameraButton"));
    auto *captureGroup = new QButtonGroup(tab);
    captureGroup->addButton(m_scanner);
    captureGroup->addButton(m_camera);
    m_scanner->setChecked(true);

    auto *printing = new QGridLayout;
    printing->setHorizontalSpacing(8);
    printing->addWidget(m_defaultPrinter, 0, 1);
    printing->addWidget(m_portPrinter, 0, 2);
    printing->addWidget(new QLabel(QStringLiteral("热敏打印机端口："), tab), 1, 0, Qt::AlignRight);
    printing->addWidget(m_printerPort, 1, 1, 1, 2);
    printing->addWidget(new QLabel(QStringLiteral("顾客显示屏端口："), tab), 2, 0, Qt::AlignRight);
    printing->addWidget(m_displayPort, 2, 1, 1, 2);
    printing->addWidget(m_autoPrint, 3, 1);
    printing->addWidget(m_printFeeExplanation, 3, 2);
    printing->addWidget(m_scanner, 4, 1);
    printing->addWidget(m_camera, 4, 2);
    printing->setColumnStretch(3, 1);

    QPushButton *save = button(tab, "saveDevicesButton", QStringLiteral("保存设置"));
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(ticket);
    layout->addSpacing(12);
    layout->addLayout(printing);
    layout->addStretch(1);
    layout->addWidget(note(tab, QStringLiteral("提示：必须使用A4才能使用自定义格式。")));
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(save);
    layout->addLayout(bar);

    connect(save, &QPushButton::clicked, this, &TSetForm::saveBasicAndDevices);
    return tab;
}

QWidget *TSetForm::buildChargingTab()
{
    auto *tab = new QWidget;
    auto *group = new QGroupBox(QStringLiteral("收费设定"), tab);
    group->setObjectName(QStringLiteral("chargingGroup"));

    m_periodHours = textBox(group, "periodHoursBox", ShortText);
    m_periodHours->setText(QStringLiteral("0"));
    // Only the period and free-minute boxes get DigitsOnlyFilter. Text typed into 多少小时 is caught
    // only by chargingRefusal at save time.
    DigitsOnlyFilter::install(m_periodHours);
    m_freeMinutes = textBox(group, "freeMinutesBox", ShortText);
    m_freeMinutes->setText(QStringLiteral("0"));
    DigitsOnlyFilter::install(m_freeMinutes);
    m_hoursPerDay = textBox(group, "hoursPerDayBox", ShortText);
    m_hoursPerDay->setText(QStringLiteral("0"));
    m_billingMode = new QComboBox(group);
    m_billingMode->setObjectName(QStringLiteral("billingModeBox"));
    // Editable without insertion: a mode missing from the list can be shown and saved as typed,
    // but typing never adds it to the list.
    m_billingMode->setEditable(true);
    m_billingMode->setInsertPolicy(QComboBox::NoInsert);
    m_billingMode->addItems(SettingsSaves::billingModes());
    // No mode is selected until showSettings sets the stored one.
    m_billingMode->setCurrentIndex(-1);
    m_sameDayReentryFree = new QCheckBox(QStringLiteral("当天重复进入车辆不计费"), group);
    m_sameDayReentryFree->setObjectName(QStringLiteral("sameDayReentryFreeBox"));
    m_entrySwipeSkipsHistory = new QCheckBox(QStringLiteral("车辆进场刷卡不读取历史记录"), group);
    m_entrySwipeSkipsHistory->setObjectName(QStringLiteral("entrySwipeSkipsHistoryBox"));
    m_entrySwipeSkipsHistory->setChecked(true);

    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // Each tuple is caption, box and hint, laid out one tuple per row.
    const QList<std::tuple<QString, QLineEdit *, QString>> numbers = {
        {QStringLiteral("时 间 段："), m_periodHours,
         QStringLiteral("0则无效(如8，则8小时内算基价，8小时后算日价）")},
        {QStringLiteral("停留超过："), m_freeMinutes,
         QStringLiteral("分钟开始计费(设置为零的话就可以取消这个功能)")},
        {QStringLiteral("多少小时："), m_hoursPerDay, QStringLiteral("算一天(如: 24小时算一天)")},
    };
    int row = 0;
    for (const auto &[caption, box, hint] : numbers) {
        // All three number boxes get the same width, with caption, box and hint placed across
        // columns 0 to 2.
        box->setFixedWidth(90);
        grid->addWidget(new QLabel(caption, group), row, 0, Qt::AlignRight);
        grid->addWidget(box, row, 1);
        grid->addWidget(new QLabel(hint, group), row++, 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("计费方式："), group), row, 0, Qt::AlignRight);
    grid->addWidget(m_billingMode, row++, 1, 1, 2, Qt::AlignLeft);
    m_billingMode->setMinimumWidth(220);
    grid->addWidget(m_sameDayReentryFree, row++, 1, 1, 2);
    grid->addWidget(m_entrySwipeSkipsHistory, row++, 1, 1, 2);
    grid->setColumnStretch(2, 1);

    QPushButton *save = button(tab, "saveChargingButton", QStringLiteral("保 存 设 置"));
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(group);
    layout->addStretch(1);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(save);
    layout->addLayout(bar);

    connect(save, &QPushButton::clicked, this, &TSetForm::saveCharging);
    return tab;
}

// The boxes take the settings the run loaded once; after that they keep what
// the operator leaves in them.
void TSetForm::referenceListsLoaded()
{
    // Overwrites every box with the session's settings, including anything typed and not yet
    // saved.
    showSettings();
}

void TSetForm::showSettings()
{
    // Takes a copy because setting the boxes below fires the constructor's lambdas, which write
    // into the session. Reading from the copy keeps those writes from changing values still
    // waiting to be shown.
    const Settings s = m_context.session().settings;
    m_lotName->setText(s.lotName);
    m_defaultPlate->setText(s.defaultPlate);
    m_adminOnlyCards->setChecked(s.adminOnlyCards);
    m_customFeeName->setText(s.customFeeName);
    m_priceChangePassword->setText(s.priceChangePassword);
    m_popupOnInOut->setChecked(s.popupOnInOut);
    m_tempCardSkipsPlate->setChecked(s.tempCardSkipsPlate);

    const QString headers[] = {s.ticketHeader1, s.ticketHeader2, s.ticketHeader3};
    const QString footers[] = {s.ticketFooter1, s.ticketFooter2, s.ticketFooter3};
    for (int i = 0; i < 3; ++i) {
        m_headers[i]->setText(headers[i]);
        m_footers[i]->setText(footers[i]);
    }
    // Other values than "2" leave the designed choice.
    if (s.printMode == u"2")
        m_portPrinter->setChecked(true);
    m_printerPort->setText(s.printerPort);
    m_displayPort->setText(s.displayPort);
    m_autoPrint->setChecked(s.autoPrint);
    m_printFeeExplanation->setChecked(s.printFeeExplanation);
    // Any other captureDevice value leaves the radio buttons as they are.
    if (s.captureDevice == u"1")
        m_scanner->setChecked(true);
    else if (s.captureDevice == u"2")
        m_camera->setChecked(true);

    m_periodHours->setText(s.periodHours);
    m_freeMinutes->setText(s.firstTierHours);
    // hoursPerDay is a number in Settings and is shown as its decimal text.
    m_hoursPerDay->setText(QString::number(s.hoursPerDay));
    // findText gives -1 for an unknown mode, which clears the selection; setEditText still puts
    // the stored text into the editable box.
    m_billingMode->setCurrentIndex(m_billingMode->findText(s.billingMode));
    m_billingMode->setEditText(s.billingMode);
    m_sameDayReentryFree->setChecked(s.sameDayReentryFree);
    m_entrySwipeSkipsHistory->setChecked(s.entrySwipeSkipsHistory);
}

void TSetForm::opened(Opening)
{
    // Each opening starts on the first tab, reloads the grids that hideEvent emptied, and reads
    // the backup time again.
    m_tabs->setCurrentIndex(0);
    openGrids();
    m_backupTime->setText(Backup::offeredBackupTimeLabel(AppConfig::programDir()));
}

void TSetForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centred on the primary screen only the first time; later showings keep wherever the operator
    // moved the window.
    if (m_placed)
        return;
    m_placed = true;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Closing hides the window; its grids let go of their rows until it opens again.
void TSetForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_prices->model().clear();
    // m_filling keeps the row removal from marking rows. The edit marks are reset afterwards, so
    // no stale row index is stored when the window opens again.
    m_filling = true;
    m_accounts->setRowCount(0);
    m_units->setRowCount(0);
    m_filling = false;
    m_accountRows.clear();
    m_unitRows.clear();
    m_editedAccount = -1;
    m_editedUnit = -1;
}

template<typename Action>
bool TSetForm::attempt(Action action)
{
    // The AskingWindow guard spans both the action and any warning. Only DbError is caught here;
    // other exceptions pass through.
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        action();
        return true;
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
        return false;
    }
}

void TSetForm::openGrids()
{
    // One attempt covers all three loads. If the accounts fail to load, units and prices are not
    // loaded either, and one warning is shown.
    attempt([this] {
        showAccounts(Accounts::load(m_context.db()));
        showUnits(Units::load(m_context.db()));
        m_prices->model().setQuery(m_context.db(), CategoryPrices::query());
    });
}

SettingsSaves::BasicAndDevices TSetForm::basicAndDevices() const
{
    SettingsSaves::BasicAndDevices v;
    v.lotName = m_lotName->text();
    // Only the first button of each radio pair is read; unchecked means its partner in the button
    // group is chosen. m_scanner below works the same way.
    v.defaultPrinter = m_defaultPrinter->isChecked();
    v.ticketHeader1 = m_headers[0]->text();
    v.ticketHeader2 = m_headers[1]->text();
    v.ticketHeader3 = m_headers[2]->text();
    v.printerPort = m_printerPort->text();
    v.autoPrint = m_autoPrint->isChecked();
    v.printFeeExplanation = m_printFeeExplanation->isChecked();
    v.displayPort = m_displayPort->text();
    v.ticketFooter1 = m_footers[0]->text();
    v.ticketFooter2 = m_footers[1]->text();
    v.ticketFooter3 = m_footers[2]->text();
    v.scanner = m_scanner->isChecked();
    v.defaultPlate = m_defaultPlate->text();
    v.adminOnlyCards = m_adminOnlyCards->isChecked();
    v.popupOnInOut = m_popupOnInOut->isChecked();
    v.tempCardSkipsPlate = m_tempCardSkipsPlate->isChecked();
    return v;
}

SettingsSaves::Charging TSetForm::charging() const
{
    SettingsSaves::Charging v;
    v.sameDayReentryFree = m_sameDayReentryFree->isChecked();
    v.entrySwipeSkipsHistory = m_entrySwipeSkipsHistory->isChecked();
    v.freeMinutes = m_freeMinutes->text();
    v.hoursPerDay = m_hoursPerDay->text();
    v.periodHours = m_periodHours->text();
    v.billingMode = m_billingMode->currentText();
    return v;
}

void TSetForm::saveBasicAndDevices()
{
    // The success message appears only when attempt returned true, which means the transaction
    // committed and the session was updated.
    if (attempt([this] {
            const SettingsSaves::BasicAndDevices values = basicAndDevices();
            SettingsSaves::run(m_context.db(), SettingsSaves::basicAndDevicesWrites(values));
            // The next charge ticket follows the saved choice.
            m_context.session().settings.printFeeExplanation = values.printFeeExplanation;
        }))
        m_context.prompter().inform(SettingsSaves::basicSavedMessage());
}

void TSetForm::saveCustomFeeName()
{
    if (attempt([this] {
            SettingsSaves::run(m_context.db(), {SettingsSaves::customFeeNameWrite(m_customFeeName->text())});
        }))
        m_context.prompter().inform(SettingsSaves::nameSavedMessage());
}

void TSetForm::savePriceChangePassword()
{
    if (attempt([this] {
            SettingsSaves::run(m_context.db(),
                               {SettingsSaves::priceChangePasswordWrite(m_priceChangePassword->text())});
        }))
        m_context.prompter().inform(SettingsSaves::nameSavedMessage());
}

void TSetForm::saveCharging()
{
    // The charging values are validated before any database work. A refusal is shown and nothing
    // is written: 多少小时 left at "0" stops here with hoursPerDayTooSmallMessage.
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    const SettingsSaves::Charging values = charging();
    const QString refusal = SettingsSaves::chargingRefusal(values);
    if (!refusal.isEmpty()) {
        m_context.prompter().inform(refusal);
        return;
    }
    // values is captured by reference and outlives the lambda, which attempt runs at once.
    if (attempt([&] { SettingsSaves::run(m_context.db(), SettingsSaves::chargingWrites(values)); }))
        m_context.prompter().inform(SettingsSaves::chargingSavedMessage());
}

// ---- accounts ----

void TSetForm::showAccounts(const QList<Accounts::Account> &accounts)
{
    // The grid is rebuilt under m_filling so that new items mark nothing. The edited mark is
    // dropped because every row is replaced.
    m_filling = true;
    m_accounts->setRowCount(0);
    m_accountRows.clear();
    m_editedAccount = -1;
    for (const Accounts::Account &account : accounts)
        insertAccountRow(int(m_accountRows.size()), account);
    m_filling = false;
    // This selection runs after m_filling is lowered, but its previousRow is -1, so
    // accountCellMoved stores nothing.
    if (!m_accountRows.isEmpty())
        m_accounts->setCurrentCell(0, AccountName);
}

void TSetForm::insertAccountRow(int row, const Accounts::Account &account)
{
    // Saves and restores the caller's m_filling. A call from showAccounts leaves it raised, and a
    // call from addAccount leaves it lowered again.
    const bool filling = std::exchange(m_filling, true);
    m_accounts->insertRow(row);
    // m_accountRows gets the entry at the same index as the grid row, keeping the two aligned.
    m_accountRows.insert(row, account);
    m_accounts->setItem(row, AccountName, new QTableWidgetItem(account.name));
    auto *permission = new QComboBox(m_accounts);
    permission->addItems(Accounts::permissions());
    // A permission an older file holds is shown as it is.
    if (!account.permission.isEmpty() && permission->findText(account.permission) < 0)
        permission->addItem(account.permission);
    // For an empty permission findText gives -1, so the box shows no choice.
    permission->setCurrentIndex(permission->findText(account.permission));
    m_accounts->setCellWidget(row, AccountPermission, permission);
    // Rows shift when others are inserted or removed, so the combo's row is found by searching for
    // the widget rather than captured when it was created.
    connect(permission, &QComboBox::currentTextChanged, this, [this, permission] {
        if (m_filling)
            return;
        for (int r = 0; r < m_accounts->rowCount(); ++r) {
            if (m_accounts->cellWidget(r, AccountPermission) == permission) {
                m_editedAccount = r;
                // Making this row current means that a later move away finds previousRow equal to
                // m_editedAccount and stores the change.
                m_accounts->setCurrentCell(r, AccountPermission);
            }
        }
    });
    m_filling = filling;
}

void TSetForm::refreshAccountList()
{
    // Reloads the context's account list after a stored change, so the lists held by the context
    // follow the file.
    m_context.referenceLists().accounts = ReferenceLists::loadAccounts(m_context.db());
}

void TSetForm::accountCellMoved(int row, int previousRow)
{
    // Stores only when leaving the row marked as edited. Moves made while filling, within the same
    // row, or from no row do nothing.
    if (m_filling || row == previousRow || previousRow != m_editedAccount || previousRow < 0)
        return;
    storeAccount();
}

void TSetForm::addAccount()
{
    // Any pending edit is stored first, so marking the new row as edited below cannot drop it.
    storeAccount();
    // With no current row (-1) the new row goes to the top; otherwise it is inserted above the
    // current row.
    const int row = qMax(0, m_accounts->currentRow());
    Accounts::Account account;
    account.permission = QStringLiteral("操作员");
    insertAccountRow(row, account);
    // Raised so that moving into the new row reaches accountCellMoved as filling and is ignored.
    m_filling = true;
    m_accounts->setCurrentCell(row, AccountName);
    m_filling = false;
    // Marked as edited now, so leaving the new row or pressing save stores it as an insert (id 0).
    m_editedAccount = row;
    m_accounts->editItem(m_accounts->item(row, AccountName));
}

void TSetForm::deleteAccount()
{
    const int row = m_accounts->currentRow();
    if (row < 0 || row >= m_accountRows.size())
        return;
    const qint64 id = m_accountRows.at(row).id;
    if (id == 0) { // typed, never stored
        m_filling = true;
        // Removed under m_filling, so the row change this causes stores nothing.
        m_accounts->removeRow(row);
        m_accountRows.removeAt(row);
        m_filling = false;
        m_editedAccount = -1;
        return;
    }
    attempt([&] {
        // A refusal is shown; either way the grid is reloaded, so it shows what the file holds.
        const QString refusal = Accounts::remove(m_context.db(), id);
        if (!refusal.isEmpty())
            m_context.prompter().inform(refusal);
        showAccounts(Accounts::load(m_context.db()));
        refreshAccountList();
    });
}

void TSetForm::storeAccount()
{
    // The mark is cleared before storing. A store triggered again from inside, for example by the
    // reload after a refusal moving the current cell, then finds nothing to do.
    const int row = std::exchange(m_editedAccount, -1);
    if (row < 0 || row >= m_accountRows.size())
        return;
    // Starts from the stored row to keep its id; name and permission are taken from the grid.
    Accounts::Account account = m_accountRows.at(row);
    account.name = m_accounts->item(row, AccountName)->text();
    // Every account row gets its combo box in insertAccountRow, so this cast finds one.
    account.permission
        = qobject_cast<QComboBox *>(m_accounts->cellWidget(row, AccountPermission))->currentText();
    attempt([&] {
        const QString refusal = Accounts::store(m_context.db(), account);
        if (!refusal.isEmpty()) {
            m_context.prompter().inform(refusal);
            // The grid shows what is stored, not the refused edit.
            showAccounts(Accounts::load(m_context.db()));
            return;
        }
        // After success account.id holds the new ID for an insert, so this row's next store is an
        // update.
        m_accountRows[row] = account;
        refreshAccountList();
    });
}

void TSetForm::reloadAccounts()
{
    attempt([this] { showAccounts(Accounts::load(m_context.db())); });
}

void TSetForm::resetAccountPassword()
{
    // Stores pending edits first. A reset needs a stored row, so a row with id 0 is skipped.
    storeAccount();
    const int row = m_accounts->currentRow();
    if (row < 0 || row >= m_accountRows.size() || m_accountRows.at(row).id == 0)
        return;
    const Accounts::Account account = m_accountRows.at(row);
    // Reading the reset password, asking, and writing share one attempt: a failed read shows a
    // warning and asks nothing.
    attempt([&] {
        const QString password = Accounts::resetPassword(m_context.db());
        // The operator sees the password before it is set; answering No writes nothing.
        if (!m_context.prompter().askYesNo(Accounts::resetQuestion(account.name, password)))
            return;
        Accounts::setPassword(m_context.db(), account.id, password);
        m_context.prompter().inform(Accounts::resetDoneMessage(password));
    });
}

// ---- units ----

void TSetForm::showUnits(const QList<Units::Unit> &units)
{
    // Each unit row keeps its stored Unit, which later serves as the old value for store and the
    // key for remove.
    m_filling = true;
    m_units->setRowCount(0);
    m_unitRows.clear();
    m_editedUnit = -1;
    for (const Units::Unit &unit : units) {
        const int row = m_units->rowCount();
        m_units->insertRow(row);
        m_units->setItem(row, UnitName, new QTableWidgetItem(unit.unit));
        m_units->setItem(row, UnitSpace, new QTableWidgetItem(unit.space));
        m_unitRows.append(unit);
    }
    m_filling = false;
    if (!m_unitRows.isEmpty())
        m_units->setCurrentCell(0, UnitName);
}

void TSetForm::refreshUnitList()
{
    m_context.referenceLists().units = ReferenceLists::loadUnits(m_context.db());
}

void TSetForm::unitCellMoved(int row, int previousRow)
{
    if (m_filling || row == previousRow || previousRow != m_editedUnit || previousRow < 0)
        return;
    storeUnit();
}

void TSetForm::addUnit()
{
    storeUnit();
    const int row = qMax(0, m_units->currentRow());
    m_filling = true;
    m_units->insertRow(row);
    m_units->setItem(row, UnitName, new QTableWidgetItem);
    m_units->setItem(row, UnitSpace, new QTableWidgetItem);
    // std::nullopt marks a unit not stored yet and is passed to Units::store as the old value.
    m_unitRows.insert(row, std::nullopt);
    // Unlike in addAccount, the move to the new row happens inside m_filling together with the
    // insertion.
    m_units->setCurrentCell(row, UnitName);
    m_filling = false;
    m_editedUnit = row;
    m_units->editItem(m_units->item(row, UnitName));
}

void TSetForm::deleteUnit()
{
    const int row = m_units->currentRow();
    if (row < 0 || row >= m_unitRows.size())
        return;
    // Copied rather than referenced because showUnits, run inside the attempt, replaces
    // m_unitRows.
    const std::optional<Units::Unit> stored = m_unitRows.at(row);
    if (!stored) {
        m_filling = true;
        m_units->removeRow(row);
        m_unitRows.removeAt(row);
        m_filling = false;
        m_editedUnit = -1;
        return;
    }
    attempt([&] {
        // A unit is removed by its stored values, not by an ID.
        Units::remove(m_context.db(), *stored);
        showUnits(Units::load(m_context.db()));
        refreshUnitList();
    });
}

void TSetForm::storeUnit()
{
    const int row = std::exchange(m_editedUnit, -1);
    if (row < 0 || row >= m_unitRows.size())
        return;
    // Both cells are read as text. The old stored value, or nullopt for a new row, goes to
    // Units::store with them.
    const Units::Unit edited {m_units->item(row, UnitName)->text(), m_units->item(row, UnitSpace)->text()};
    attempt([&] {
        Units::store(m_context.db(), m_unitRows.at(row), edited);
        // The grid's values become the stored values only after store returned without throwing.
        m_unitRows[row] = edited;
        refreshUnitList();
    });
}

void TSetForm::reloadUnits()
{
    attempt([this] { showUnits(Units::load(m_context.db())); });
}
