/*
 * Runs the vehicle entry page: it builds the widgets, keeps an EntryForm as the page's state, and
 * hands that form to VehicleLookup and EntryRegistration. Each action follows the same path:
 * readForm copies the typed text into m_form, the logic changes m_form, and showForm writes it
 * back to the widgets. run wraps each call: it keeps the prompter's asking window for the
 * duration, turns a DbError into a warning, and always calls showForm afterwards. An event filter
 * handles photo double-clicks, starts lookups when the card, plate, unit or space field loses
 * focus, and swallows quote keys in the free-text fields.
 */
#include "entry/EntryPage.h"

#include "common/Prompter.h"
#include "data/AppConfig.h"
#include "data/DateTimeText.h"
#include "data/DbError.h"
#include "entry/EntryRegistration.h"
#include "entry/Provinces.h"
#include "shell/ShellContext.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shown under the card and plate rows because Return in either field starts the history lookup in
// cardEntered or plateEntered.
const QString HistoryHint = QStringLiteral("按回车会自动读取车辆历史数据");
constexpr int PhotoWidth = 320;
constexpr int PhotoHeight = 240;
constexpr int FieldsWidth = 380;

// A gray caption label, used for hints placed beside or below fields.
QLabel *hint(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: gray"));
    return label;
}

// NoInsert keeps typed text out of the drop-down list. The typed value is taken only through
// currentText() in readForm.
QComboBox *editableCombo(const char *name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

} // namespace

// m_group has to exist before buildFields and buildPhoto run, because both create their widgets as
// its children. The final showForm copies the form's defaults (fee "0", the zero serial caption)
// into the fresh widgets.
EntryPage::EntryPage(ShellContext &context, TicketPrinter &printer, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_printer(printer)
    , m_photos(AppConfig::programDir())
{
    setObjectName(QStringLiteral("page_entry"));

    auto *title = new QLabel(QStringLiteral("〖车辆进入〗"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto *heading = new QHBoxLayout;
    heading->addWidget(title);
    heading->addWidget(hint(QStringLiteral("快捷键(F8键)"), this), 0, Qt::AlignBottom);
    heading->addStretch(1);

    // The group's title is the serial caption, and showForm updates it after each action.
    m_group = new QGroupBox(m_form.serialCaption, this);
    m_group->setObjectName(QStringLiteral("serialGroup"));
    auto *groupLayout = new QHBoxLayout(m_group);
    groupLayout->addWidget(buildFields());
    groupLayout->addWidget(buildPhoto(), 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(m_group, 0, Qt::AlignLeft);
    layout->addStretch(1);
    showForm();
}

// The edit is made a child of m_group, so this can only be called after the constructor has
// created m_group.
QLineEdit *EntryPage::addEdit(const char *name)
{
    auto *edit = new QLineEdit(m_group);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QWidget *EntryPage::buildFields()
{
    auto *fields = new QWidget(m_group);
    auto *form = new QFormLayout(fields);
    form->setLabelAlignment(Qt::AlignRight);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fields->setMinimumWidth(FieldsWidth);

    m_cardNo = addEdit("cardNo");
    form->addRow(QStringLiteral("ID 卡 号："), m_cardNo);
    form->addRow(QString(), hint(HistoryHint, fields));

    m_plate = addEdit("plate");
    auto *provinceButton = new QPushButton(QStringLiteral("S"), fields);
    provinceButton->setObjectName(QStringLiteral("provinceButton"));
    provinceButton->setFixedWidth(28);
    auto *plateRow = new QHBoxLayout;
    plateRow->addWidget(m_plate);
    plateRow->addWidget(provinceButton);
    form->addRow(QStringLiteral("车 牌 号："), plateRow);
    form->addRow(QString(), hint(HistoryHint, fields));

    // The category list shows its prices, with titles, as a small table.
    m_vehicleType = new QComboBox(fields);
    m_vehicleType->setObjectName(QStringLiteral("vehicleType"));
    // Three columns (name, hour price, day price) shown as a table in the tree-view popup. Model
    // row k is appended from m_categories[k] in referenceListsLoaded, and chooseCategory and
    // showForm depend on that match.
    m_categoryModel = new QStandardItemModel(0, 3, m_vehicleType);
    m_categoryModel->setHorizontalHeaderLabels(
        {QStringLiteral("类别"), QStringLiteral("时价"), QStringLiteral("日价")});
    auto *view = new QTreeView(m_vehicleType);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->header()->setStretchLastSection(true);
    view->setMinimumWidth(300);
    m_vehicleType->setModel(m_categoryModel);
    m_vehicleType->setView(view);
    m_vehicleType->setMaxVisibleItems(22);
    form->addRow(QStringLiteral("车辆类型："), m_vehicleType);

    m_ownerName = addEdit("ownerName");
    form->addRow(QStringLiteral("车主名字："), m_ownerName);
    m_ownerId = addEdit("ownerId");
    form->addRow(QStringLiteral("车主证件："), m_ownerId);
    m_ownerUnit = editableCombo("ownerUnit", fields);
    form->addRow(QStringLiteral("车属单位："), m_ownerUnit);
    m_ownerPhone = addEdit("ownerPhone");
    form->addRow(QStringLiteral("车主电话："), m_ownerPhone);
    m_remark = addEdit("remark");
    form->addRow(QStringLiteral("备    注："), m_remark);
    m_spaceInfo = editableCombo("spaceInfo", fields);
    form->addRow(QStringLiteral("车位信息："), m_spaceInfo);
    m_customFee = addEdit("customFee");
    // The caption is set from the session's custom fee name in referenceListsLoaded. It stays
    // empty until that runs.
    m_customFeeCaption = new QLabel(fields);
    form->addRow(m_customFeeCaption, m_customFee);

    m_hourPrice = addEdit("hourPrice");
    m_dayPrice = addEdit("dayPrice");
    m_basePrice = addEdit("basePrice");
    m_categoryIcon = addEdit("categoryIcon");
    // These fields are only filled from the chosen category through m_form. The icon field is
    // hidden, but its text still goes from m_form to the widget in showForm.
    for (QLineEdit *price : {m_hourPrice, m_dayPrice, m_basePrice, m_categoryIcon})
        price->setReadOnly(true);
    form->addRow(QStringLiteral("时    价："), m_hourPrice);
    form->addRow(QStringLiteral("日    价："), m_dayPrice);
    form->addRow(QStringLiteral("基价："), m_basePrice);
    auto *iconCaption = new QLabel(QStringLiteral("图标："), fields);
    form->addRow(iconCaption, m_categoryIcon);
    iconCaption->hide();
    m_categoryIcon->hide();

    m_entryTime = new QDateTimeEdit(fields);
    m_entryTime->setObjectName(QStringLiteral("entryTime"));
    // The edit uses the same format that showForm parses. readForm stores the edit's displayed
    // text, so the value round-trips through DateTimeText::parse.
    m_entryTime->setDisplayFormat(DateTimeText::Format.toString());
    m_entryTime->setCalendarPopup(true);
    form->addRow(QStringLiteral("进入时间："), m_entryTime);

    auto *confirm = new QPushButton(QStringLiteral("确  认"), fields);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    m_printButton = new QPushButton(QStringLiteral("打印小票"), fields);
    m_printButton->setObjectName(QStringLiteral("printButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(confirm);
    buttons->addWidget(m_printButton);
    form->addRow(QString(), buttons);

    // The fields where a quote is never typed on purpose.
    for (QObject *field :
         {static_cast<QObject *>(m_ownerName), static_cast<QObject *>(m_ownerId),
          static_cast<QObject *>(m_ownerUnit->lineEdit()), static_cast<QObject *>(m_spaceInfo->lineEdit()),
          static_cast<QObject *>(m_ownerPhone), static_cast<QObject *>(m_remark)})
        field->installEventFilter(this);
    // Card and plate are filtered only for their FocusOut lookups. eventFilter leaves quote keys
    // alone in these two fields.
    for (QObject *field : {static_cast<QObject *>(m_cardNo), static_cast<QObject *>(m_plate)})
        field->installEventFilter(this);

    connect(m_cardNo, &QLineEdit::returnPressed, this, &EntryPage::cardEntered);
    connect(m_plate, &QLineEdit::returnPressed, this, &EntryPage::plateEntered);
    // activated fires only when the user picks a row. The setCurrentIndex calls in showForm
    // therefore do not re-enter chooseCategory.
    connect(m_vehicleType, &QComboBox::activated, this, &EntryPage::chooseCategory);
    connect(confirm, &QPushButton::clicked, this, &EntryPage::registerVehicle);
    connect(m_printButton, &QPushButton::clicked, this, &EntryPage::printTicket);
    // The province button toggles the province panel, which lies over the photo.
    connect(provinceButton, &QPushButton::clicked, this,
            [this] { m_provincePanel->setVisible(!m_provincePanel->isVisible()); });
    return fields;
}

QWidget *EntryPage::buildPhoto()
{
    auto *box = new QWidget(m_group);
    auto *layout = new QVBoxLayout(box);
    // The photo and the province panel share cell (0,0), so the panel covers the top of the photo
    // while it is visible.
    auto *stack = new QGridLayout;
    m_photo = new QLabel(box);
    m_photo->setObjectName(QStringLiteral("photo"));
    m_photo->setAccessibleName(QStringLiteral("图片框"));
    m_photo->setToolTip(QStringLiteral("放大图片"));
    m_photo->setFixedSize(PhotoWidth, PhotoHeight);
    m_photo->setFrameShape(QFrame::Box);
    m_photo->setScaledContents(true);
    m_photo->installEventFilter(this);
    stack->addWidget(m_photo, 0, 0);

    m_provincePanel = new QFrame(box);
    m_provincePanel->setObjectName(QStringLiteral("provincePanel"));
    m_provincePanel->setFrameShape(QFrame::Panel);
    m_provincePanel->setAutoFillBackground(true);
    auto *grid = new QGridLayout(m_provincePanel);
    auto *group = new QButtonGroup(m_provincePanel);
    const QStringList provinces = Provinces::all();
    for (int i = 0; i < provinces.size(); ++i) {
        auto *button = new QRadioButton(provinces.at(i), m_provincePanel);
        group->addButton(button);
        // Seven buttons per row; for example, province index 9 goes to row 1, column 2.
        grid->addWidget(button, i / 7, i % 7);
        // The province is captured by value. A click replaces the whole plate text with it and
        // puts the cursor at the end, ready for the rest of the plate.
        connect(button, &QRadioButton::clicked, this, [this, province = provinces.at(i)] {
            m_plate->setText(province);
            m_plate->setFocus();
            m_plate->end(false);
        });
    }
    m_provincePanel->hide();
    stack->addWidget(m_provincePanel, 0, 0, Qt::AlignTop);
    layout->addLayout(stack);

    auto *scan = new QPushButton(QStringLiteral("扫描"), box);
    scan->setObjectName(QStringLiteral("scanButton"));
    auto *enlarge = new QPushButton(QStringLiteral("放大图片"), box);
    enlarge->setObjectName(QStringLiteral("enlargeButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(scan);
    buttons->addWidget(enlarge);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(scan, &QPushButton::clicked, this, &EntryPage::scanRequested);
    connect(enlarge, &QPushButton::clicked, this, &EntryPage::openPhoto);
    return box;
}

void EntryPage::sessionReady()
{
    // Printing a ticket from the page is allowed for administrators only.
    m_printButton->setEnabled(m_context.session().isAdministrator());
}

void EntryPage::referenceListsLoaded()
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    // If loading fails, m_categories keeps its previous list after the warning, and the model
    // below is rebuilt from that list.
    try {
        m_categories = VehicleLookup::categories(m_context.db());
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
    m_categoryModel->removeRows(0, m_categoryModel->rowCount());
    for (const VehicleLookup::Category &c : std::as_const(m_categories)) {
        m_categoryModel->appendRow(
            {new QStandardItem(c.name), new QStandardItem(c.hourPrice), new QStandardItem(c.dayPrice)});
    }
    // The first category becomes the default, and its prices fill the form.
    if (!m_categories.isEmpty())
        VehicleLookup::applyCategory(m_form, m_categories.first());

    const ReferenceLists &lists = m_context.referenceLists();
    m_ownerUnit->clear();
    m_spaceInfo->clear();
    // Each unit adds one item to both combos, so index i in the unit list and in the space list
    // comes from the same entry.
    for (const ReferenceLists::Unit &unit : lists.units) {
        m_ownerUnit->addItem(unit.unit);
        m_spaceInfo->addItem(unit.space);
    }
    // The combos now hold the lists, but the form starts with both fields empty.
    m_form.ownerUnit.clear();
    m_form.spaceInfo.clear();
    m_customFeeCaption->setText(m_context.session().settings.customFeeName + QStringLiteral("："));
    showForm();
}

void EntryPage::opened(Opening how)
{
    // The widgets are read first, so prepare works from what the page currently shows.
    readForm();
    run([this] {
        EntryRegistration::prepare(m_context.db(), m_context.session().settings, m_context.clock(), m_form);
    });
    // Opening by the shortcut key starts a fresh entry: card and plate are cleared, and the cursor
    // goes to the plate.
    if (how == Opening::ShortcutKey) {
        m_form.cardNo.clear();
        m_form.plate.clear();
        showForm();
        m_plate->setFocus();
    }
}

template<typename Action>
void EntryPage::run(Action action)
{
    // The asking window stays in place during the action and any warning it raises. showForm runs
    // even after an error, so changes the action made to m_form before throwing are displayed.
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        action();
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
    showForm();
}

void EntryPage::readForm()
{
    // vehicleType, the prices and the icon are not read back from the widgets. They change only
    // through applyCategory and the lookup logic, so m_form stays authoritative for them.
    m_form.cardNo = m_cardNo->text();
    m_form.plate = m_plate->text();
    m_form.ownerName = m_ownerName->text();
    m_form.ownerId = m_ownerId->text();
    m_form.ownerUnit = m_ownerUnit->currentText();
    m_form.ownerPhone = m_ownerPhone->text();
    m_form.remark = m_remark->text();
    m_form.spaceInfo = m_spaceInfo->currentText();
    m_form.customFee = m_customFee->text();
    m_form.entryTime = m_entryTime->text();
}

void EntryPage::showForm()
{
    m_group->setTitle(m_form.serialCaption);
    m_cardNo->setText(m_form.cardNo);
    m_plate->setText(m_form.plate);
    // The loop has no break, so if two categories share a name, the later row is selected.
    m_vehicleType->setCurrentIndex(-1);
    for (int row = 0; row < m_categories.size(); ++row) {
        if (m_categories.at(row).name == m_form.vehicleType)
            m_vehicleType->setCurrentIndex(row);
    }
    // A vehicle type that matches no row makes the combo editable only so the text can be
    // displayed. With a match, it becomes a plain list again.
    if (m_vehicleType->currentIndex() < 0 && !m_form.vehicleType.isEmpty()) {
        // A category of an old visit that the table no longer holds still shows.
        m_vehicleType->setEditable(true);
        m_vehicleType->setEditText(m_form.vehicleType);
    } else {
        m_vehicleType->setEditable(false);
    }
    m_ownerName->setText(m_form.ownerName);
    m_ownerId->setText(m_form.ownerId);
    m_ownerUnit->setEditText(m_form.ownerUnit);
    m_ownerUnit->setToolTip(m_form.unitFreeTimeTip);
    m_ownerPhone->setText(m_form.ownerPhone);
    m_remark->setText(m_form.remark);
    m_spaceInfo->setEditText(m_form.spaceInfo);
    m_customFee->setText(m_form.customFee);
    m_hourPrice->setText(m_form.hourPrice);
    m_dayPrice->setText(m_form.dayPrice);
    m_basePrice->setText(m_form.basePrice);
    m_categoryIcon->setText(m_form.categoryIcon);
    // If the entry time text does not parse, the date edit keeps its previous value.
    const QDateTime entry = DateTimeText::parse(m_form.entryTime);
    if (entry.isValid())
        m_entryTime->setDateTime(entry);
}

void EntryPage::chooseCategory(int row)
{
    // Ignores a row that m_categories does not hold; for example, -1 or a row left over after a
    // reload.
    if (row < 0 || row >= m_categories.size())
        return;
    readForm();
    VehicleLookup::applyCategory(m_form, m_categories.at(row));
    showForm();
}

void EntryPage::cardEntered()
{
    readForm();
    const Settings &settings = m_context.session().settings;
    // With this setting, a swiped card is only read into the form. No history or monthly lookup
    // runs, and showForm is not called.
    if (settings.entrySwipeSkipsHistory)
        return;
    run([this, &settings] {
        // Both lookups use the same form in order: the history lookup by card fills the fields
        // first, then the monthly check by card runs. The true flag marks the key as a card
        // number.
        VehicleLookup::carin(m_context.db(), settings, m_form, m_form.cardNo, true);
        VehicleLookup::monthlyByEntryCard(m_context.db(), settings, m_context.clock(), m_form);
    });
}

void EntryPage::plateEntered()
{
    readForm();
    const Settings &settings = m_context.session().settings;
    run([this, &settings] {
        // Same path as cardEntered but keyed by plate, with false. The swipe setting has no effect
        // here.
        VehicleLookup::carin(m_context.db(), settings, m_form, m_form.plate, false);
        VehicleLookup::monthlyByEntryPlate(m_context.db(), settings, m_context.clock(), m_form);
    });
}

// A card delivered from outside the page goes into the form and gets only the monthly lookup,
// whatever the swipe setting says.
void EntryPage::putCard(const QString &cardNo)
{
    readForm();
    m_form.cardNo = cardNo;
    run([this] {
        VehicleLookup::monthlyByEntryCard(m_context.db(), m_context.session().settings, m_context.clock(),
                                          m_form);
    });
}

void EntryPage::registerVehicle()
{
    readForm();
    // If run catches a DbError, outcome keeps its default-constructed value, and the page is left
    // unchanged apart from the warning.
    EntryRegistration::Outcome outcome;
    run([this, &outcome] {
        outcome = EntryRegistration::registerVehicle(m_context, m_form, m_printer, m_photos);
    });
    if (!outcome.registered)
        return;
    window()->setWindowTitle(outcome.windowTitle);
    m_photo->clear();
    // A failed print does not undo the registration. Its message is shown as information after the
    // title and photo have been updated.
    if (!outcome.printError.isEmpty()) {
        const Prompter::AskingWindow asking(m_context.prompter(), this);
        m_context.prompter().inform(outcome.printError);
    }
    m_remark->setFocus();
}

void EntryPage::printTicket()
{
    readForm();
    run([this] {
        // A PrintError is handled inside the action, so it appears as information rather than a
        // database warning. A DbError still goes through run.
        try {
            EntryRegistration::printTicketFromPage(m_context, m_form, m_printer);
        } catch (const PrintError &error) {
            m_context.prompter().inform(error.message());
        }
    });
}

void EntryPage::photoTaken(const QString &jpgPath)
{
    // photoPending is set even when the file does not load as an image. In that case the label
    // keeps its previous picture.
    const QPixmap photo(jpgPath);
    if (!photo.isNull())
        m_photo->setPixmap(photo);
    m_form.photoPending = true;
}

void EntryPage::openPhoto()
{
    // Opens the pending photo's path with the desktop's default viewer.
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_photos.pendingPhoto()));
}

bool EntryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_photo && event->type() == QEvent::MouseButtonDblClick) {
        openPhoto();
        return true;
    }
    // Returning false lets the focus change proceed. Each lookup first reads the form, so the text
    // just typed is what gets looked up.
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_cardNo) {
            readForm();
            run([this] {
                VehicleLookup::monthlyByEntryCard(m_context.db(), m_context.session().settings,
                                                  m_context.clock(), m_form);
            });
        } else if (watched == m_plate) {
            readForm();
            run([this] {
                VehicleLookup::monthlyByEntryPlate(m_context.db(), m_context.session().settings,
                                                   m_context.clock(), m_form);
            });
        } else if (watched == m_ownerUnit->lineEdit() || watched == m_spaceInfo->lineEdit()) {
            readForm();
            run([this] { EntryRegistration::lookUpUnitFreeTime(m_context.db(), m_form); });
        }
        return false;
    }
    // Only a key whose text is exactly one double or one single quote is swallowed. Text arriving
    // in other ways, such as a paste, is not checked here.
    if (event->type() == QEvent::KeyPress && watched != m_cardNo && watched != m_plate) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (typed == u"\"" || typed == u"'")
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
