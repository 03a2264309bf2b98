/*
 * Builds the vehicle release page: a form grid with a photo, and a confirmation panel with a
 * password box laid over it. All state lives in m_release's form, box and view records. User edits
 * write into those records, and every action calls into Release and then redraws through
 * showRecords. Calls that reach the database go through attempt, which catches DbError, redraws
 * and warns. Lookups go through lookUp, which writes whatever the lookup filled back into the
 * records. Ticket printing, the spoken amount and the follow-up after a release are left to the
 * frame through signals.
 */
#include "release/ReleasePage.h"

#include "common/Prompter.h"
#include "data/AppConfig.h"
#include "data/DbError.h"
#include "entry/PhotoFiles.h"
#include "entry/PlateHelp.h"
#include "entry/VehicleLookup.h"
#include "shell/ShellContext.h"
#include "ui/DigitsOnlyFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

constexpr int FieldWidth = 150;
// Fixed size of the photo label; pictures are scaled to fit inside it, keeping their aspect ratio.
constexpr int PhotoWidth = 320;
constexpr int PhotoHeight = 240;

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Writes only when the text changes, so a field being typed in keeps its cursor.
// QLineEdit::setText also clears the modified flag, and the card field's editingFinished handler
// relies on that.
void setText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

ReleasePage::ReleasePage(ShellContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_release(context)
{
    setObjectName(QStringLiteral("page_release"));
    // Single-shot with a 1 ms interval, so announcementDue fires only once control is back in an
    // event loop, for instance while a swipe's OK/Cancel question is open. The lambda reads
    // amountPaid at timeout, not when the timer starts.
    m_announcement.setSingleShot(true);
    m_announcement.setInterval(1);
    connect(&m_announcement, &QTimer::timeout, this,
            [this] { emit announcementDue(m_release.box().amountPaid); });
    // Order matters: connectEdits needs the widgets from build, and showRecords then fills them
    // from the records.
    build();
    connectEdits();
    showRecords();
}

ReleasePage::~ReleasePage() = default;

// Parented to the page here; the layouts later place it inside the form group.
QLineEdit *ReleasePage::addEdit(const char *name, bool editable)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(!editable);
    edit->setMinimumWidth(FieldWidth);
    return edit;
}

void ReleasePage::build()
{
    auto *title = new QLabel(QStringLiteral("〖车辆放行〗"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto *hint = new QLabel(QStringLiteral("快捷键(F9键)"), this);
    hint->setObjectName(QStringLiteral("pageHint"));

    m_formGroup = new QGroupBox(QStringLiteral("请输入车辆资料 将ID卡收回"), this);
    m_formGroup->setObjectName(QStringLiteral("releaseForm"));
    m_cardNo = addEdit("cardNo", true);
    m_plate = addEdit("plate", true);
    m_vehicleType = addEdit("vehicleType", false);
    m_ownerName = addEdit("ownerName", false);
    m_ownerId = addEdit("ownerId", false);
    m_ownerUnit = new QComboBox(this);
    m_ownerUnit->setObjectName(QStringLiteral("ownerUnit"));
    m_ownerUnit->setEditable(true);
    m_ownerUnit->setMinimumWidth(FieldWidth);
    m_ownerPhone = addEdit("ownerPhone", true);
    m_remark = addEdit("remark", true);
    m_spaceInfo = addEdit("spaceInfo", false);
    m_serialNo = addEdit("serialNo", false);
    m_entryTime = addEdit("entryTime", false);
    m_exitTime = addEdit("exitTime", false);
    m_hourPrice = addEdit("hourPrice", false);
    m_dayPrice = addEdit("dayPrice", false);
    m_basePrice = addEdit("basePrice", false);
    m_customFee = addEdit("customFee", true);
    // A placeholder caption built from the current settings; sessionReady rewrites it once the
    // session's settings are known.
    m_customFeeCaption
        = caption(QStringLiteral("：").prepend(m_context.session().settings.customFeeName), this);
    m_customFeeCaption->setObjectName(QStringLiteral("customFeeCaption"));
    m_hours = addEdit("hours", false);
    m_days = addEdit("days", false);
    m_total = addEdit("total", false);

    auto *grid = new QGridLayout;
    int row = 0;
    // Each call takes one grid row, or two when a note is given; the note goes under its field in
    // column 1. For example, card takes row 0 with its note in row 1, plate takes row 2 with its
    // note in row 3, and vehicle type takes row 4.
    auto left = [&](const QString &text, QWidget *field, const QString &note = {}) {
        grid->addWidget(caption(text, m_formGroup), row, 0);
        grid->addWidget(field, row, 1);
        if (!note.isEmpty()) {
            auto *hintLabel = new QLabel(note, m_formGroup);
            hintLabel->setStyleSheet(QStringLiteral("color: #0000c0"));
            grid->addWidget(hintLabel, row + 1, 1);
            ++row;
        }
        ++row;
    };
    left(QStringLiteral("ID 卡 号："), m_cardNo, QStringLiteral("请将鼠标焦点停在上边，再刷卡"));
    left(QStringLiteral("车 牌 号："), m_plate, QStringLiteral("输入车牌号后回车会自动读取"));
    left(QStringLiteral("车辆类型："), m_vehicleType);
    left(QStringLiteral("车主名字："), m_ownerName);
    left(QStringLiteral("车主证件："), m_ownerId);
    left(QStringLiteral("车属单位："), m_ownerUnit);
    left(QStringLiteral("车主电话："), m_ownerPhone);
    left(QStringLiteral("备    注："), m_remark);
    left(QStringLiteral("车位信息："), m_spaceInfo);
    // The right-hand pairs start again at row 0, so they sit beside the left ones in columns 2 and
    // 3.
    row = 0;
    auto right = [&](QWidget *label, QWidget *field) {
        grid->addWidget(label, row, 2);
        grid->addWidget(field, row, 3);
        ++row;
    };
    right(caption(QStringLiteral("流 水 号："), m_formGroup), m_serialNo);
    right(caption(QStringLiteral("进入时间："), m_formGroup), m_entryTime);
    right(caption(QStringLiteral("离开时间："), m_formGroup), m_exitTime);
    right(caption(QStringLiteral("时    价："), m_formGroup), m_hourPrice);
    right(caption(QStringLiteral("日价："), m_formGroup), m_dayPrice);
    right(caption(QStringLiteral("基  价："), m_formGroup), m_basePrice);
    right(m_customFeeCaption, m_customFee);
    right(caption(QStringLiteral("小    时："), m_formGroup), m_hours);
    right(caption(QStringLiteral("天    数："), m_formGroup), m_days);
    right(caption(QStringLiteral("总    额："), m_formGroup), m_total);
    grid->setColumnMinimumWidth(2, 80);

    m_photo = new QLabel(m_formGroup);
    m_photo->setObjectName(QStringLiteral("releasePhoto"));
    m_photo->setToolTip(QStringLiteral("双击图片可放大"));
    m_photo->setFixedSize(PhotoWidth, PhotoHeight);
    m_photo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_photo->setAlignment(Qt::AlignCenter);

    m_releaseButton = button("releaseButton", QStringLiteral("放行"), m_formGroup);
    m_chargeTicketButton = button("chargeTicketButton", QStringLiteral("打印结算小票"), m_formGroup);
    m_entryTicketButton = button("entryTicketButton", QStringLiteral("打印进场小票"), m_formGroup);
    m_saveButton = button("saveEditsButton", QStringLiteral("保存修改"), m_formGroup);
    m_autoPrint = new QCheckBox(QStringLiteral("自动打印小票"), m_formGroup);
    m_autoPrint->setObjectName(QStringLiteral("autoPrintRelease"));
    QFont big = m_releaseButton->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_releaseButton->setFont(big);
    m_releaseButton->setMinimumHeight(40);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_releaseButton);
    buttons->addWidget(m_chargeTicketButton);
    buttons->addWidget(m_entryTicketButton);
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_autoPrint);
    buttons->addStretch(1);

    auto *upper = new QHBoxLayout;
    upper->addLayout(grid);
    upper->addSpacing(12);
    upper->addWidget(m_photo, 0, Qt::AlignTop);
    upper->addStretch(1);
    auto *formLayout = new QVBoxLayout(m_formGroup);
    formLayout->addLayout(upper);
    formLayout->addSpacing(8);
    formLayout->addLayout(buttons);

    // The confirmation lies over the form; "in front" is shown and raised.
    m_confirmBox = new QGroupBox(this);
    m_confirmBox->setObjectName(QStringLiteral("confirmBox"));
    m_confirmBox->setAutoFillBackground(true);
    // A panel in front of the form, so that it reads as lying over it.
    m_confirmBox->setStyleSheet(QStringLiteral(
        "QGroupBox#confirmBox { background: #fffbe8; border: 2px solid #b07800; "
        "border-radius: 4px; margin-top: 0; padding-top: 1.8em; font-weight: bold; }"
        "QGroupBox#confirmBox::title { subcontrol-origin: padding; subcontrol-position: top left; "
        "left: 10px; top: 6px; }"));
    m_stayLine = new QLabel(m_confirmBox);
    m_stayLine->setObjectName(QStringLiteral("stayLine"));
    m_feeExplanation = new QLabel(m_confirmBox);
    m_feeExplanation->setObjectName(QStringLiteral("feeExplanation"));
    m_feeExplanation->setWordWrap(true);
    m_amountDue = new QLineEdit(m_confirmBox);
    m_amountDue->setObjectName(QStringLiteral("amountDue"));
    m_amountDue->setReadOnly(true);
    m_balanceNote = new QLabel(m_confirmBox);
    m_balanceNote->setObjectName(QStringLiteral("balanceNote"));
    m_balanceNote->setStyleSheet(QStringLiteral("color: #c00000"));
    m_balance = new QLineEdit(m_confirmBox);
    m_balance->setObjectName(QStringLiteral("balance"));
    m_amountPaid = new QLineEdit(m_confirmBox);
    m_amountPaid->setObjectName(QStringLiteral("amountPaid"));
    DigitsOnlyFilter::install(m_amountPaid);
    m_discount = new QLineEdit(m_confirmBox);
    m_discount->setObjectName(QStringLiteral("discount"));
    // Disabled: the discount is only shown here, never typed.
    m_discount->setEnabled(false);
    QFont amountFont = m_amountDue->font();
    amountFont.setPointSize(amountFont.pointSize() + 6);
    amountFont.setBold(true);
    for (QLineEdit *amount : {m_amountDue, m_amountPaid, m_discount, m_balance})
        amount->setFont(amountFont);
    QPushButton *change = button("changeAmountButton", QStringLiteral("修改"), m_confirmBox);
    QPushButton *ok = button("confirmButton", QStringLiteral("确定"), m_confirmBox);
    QPushButton *cancel = button("cancelButton", QStringLiteral("取消"), m_confirmBox);
    ok->setFont(big);
    cancel->setFont(big);

    auto *amounts = new QGridLayout;
    // Makes a new label on each call, because one widget can occupy only one grid cell.
    auto yuan = [this] { return new QLabel(QStringLiteral("元"), m_confirmBox); };
    amounts->addWidget(caption(QStringLiteral("应收总额："), m_confirmBox), 0, 0);
    amounts->addWidget(m_amountDue, 0, 1);
    amounts->addWidget(yuan(), 0, 2);
    // Spans columns 1 to 3 of row 1; showRecords hides it while the note is empty.
    amounts->addWidget(m_balanceNote, 1, 1, 1, 3);
    amounts->addWidget(caption(QStringLiteral("余额："), m_confirmBox), 2, 0);
    amounts->addWidget(m_balance, 2, 1);
    amounts->addWidget(caption(QStringLiteral("实收总额："), m_confirmBox), 3, 0);
    amounts->addWidget(m_amountPaid, 3, 1);
    amounts->addWidget(yuan(), 3, 2);
    amounts->addWidget(change, 3, 3);
    amounts->addWidget(caption(QStringLiteral("优惠金额："), m_confirmBox), 4, 0);
    amounts->addWidget(m_discount, 4, 1);
    amounts->addWidget(yuan(), 4, 2);

    // Sits inside the confirmation panel; its visibility follows view.passwordBoxShown.
    m_passwordBox = new QGroupBox(QStringLiteral("请输入密码"), m_confirmBox);
    m_passwordBox->setObjectName(QStringLiteral("passwordBox"));
    m_password = new QLineEdit(m_passwordBox);
    m_password->setObjectName(QStringLiteral("pricePasswordInput"));
    m_password->setEchoMode(QLineEdit::Password);
    QPushButton *passwordOk = button("passwordOkButton", QStringLiteral("确定"), m_passwordBox);
    QPushButton *passwordCancel = button("passwordCancelButton", QStringLiteral("取消"), m_passwordBox);
    auto *passwordLayout = new QHBoxLayout(m_passwordBox);
    passwordLayout->addWidget(caption(QStringLiteral("密 码："), m_passwordBox));
    passwordLayout->addWidget(m_password);
    passwordLayout->addWidget(passwordOk);
    passwordLayout->addWidget(passwordCancel);

    auto *confirmButtons = new QHBoxLayout;
    confirmButtons->addStretch(1);
    confirmButtons->addWidget(ok);
    confirmButtons->addWidget(cancel);
    auto *confirmLayout = new QVBoxLayout(m_confirmBox);
    confirmLayout->addWidget(m_stayLine);
    confirmLayout->addWidget(m_feeExplanation);
    confirmLayout->addLayout(amounts);
    confirmLayout->addWidget(m_passwordBox);
    confirmLayout->addLayout(confirmButtons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignLeft);
    layout->addWidget(hint, 0, Qt::AlignLeft);
    layout->addSpacing(8);
    layout->addWidget(m_formGroup, 0, Qt::AlignLeft);
    layout->addStretch(1);

    connect(m_releaseButton, &QPushButton::clicked, this, &ReleasePage::releaseStep);
    connect(m_saveButton, &QPushButton::clicked, this, &ReleasePage::saveEdits);
    // Emits the records as they stand now; the frame does the printing.
    connect(m_chargeTicketButton, &QPushButton::clicked, this,
            [this] { emit chargeTicketDue(m_release.form(), m_release.box()); });
    connect(m_entryTicketButton, &QPushButton::clicked, this,
            [this] { emit entryTicketRequested(m_release.form()); });
    connect(ok, &QPushButton::clicked, this, &ReleasePage::confirm);
    // Every handler ends with showRecords, because Release only changes the records and never the
    // widgets.
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_release.cancel();
        showRecords();
    });
    // Focus is set after showRecords, because the password field can take focus only once its box
    // is visible.
    connect(change, &QPushButton::clicked, this, [this] {
        m_release.openPasswordBox();
        showRecords();
        m_password->setFocus();
    });
    connect(passwordOk, &QPushButton::clicked, this, &ReleasePage::passwordEntered);
    // Both the OK button and Enter in the field submit the password.
    connect(m_password, &QLineEdit::returnPressed, this, &ReleasePage::passwordEntered);
    connect(passwordCancel, &QPushButton::clicked, this, [this] {
        m_release.closePasswordBox();
        showRecords();
    });
}

void ReleasePage::connectEdits()
{
    ReleaseForm &form = m_release.form();
    ConfirmBox &box = m_release.box();
    // Captures a reference into m_release's records, which live as long as the page does.
    // textEdited fires only for user edits, so the writes that showRecords makes never come back
    // here.
    auto bind = [this](QLineEdit *edit, QString &field) {
        connect(edit, &QLineEdit::textEdited, this, [&field](const QString &text) { field = text; });
    };
    bind(m_cardNo, form.cardNo);
    bind(m_plate, form.plate);
    bind(m_ownerPhone, form.ownerPhone);
    bind(m_remark, form.remark);
    bind(m_customFee, form.customFee);
    bind(m_balance, box.balance);
    // currentTextChanged also fires on programmatic changes; showRecords and referenceListsLoaded
    // block signals around theirs so they don't overwrite the record.
    connect(m_ownerUnit, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_release.form().ownerUnit = text; });
    // The amount received goes through Release rather than a direct field write, and the page is
    // redrawn at once.
    connect(m_amountPaid, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_release.setAmountPaid(text);
        showRecords();
    });
    // Enter or leaving the card field loads the vehicle by its card: a number the
    // operator (or the reader) typed, once. A number the page put there itself
    // does not load again when the focus moves on to the amount received.
    connect(m_cardNo, &QLineEdit::editingFinished, this, [this] {
        // A card number written by showRecords has its modified flag cleared, so leaving the field
        // then loads nothing.
        if (!m_cardNo->isModified())
            return;
        m_cardNo->setModified(false);
        // A blank or whitespace-only card number clears the flag but loads nothing.
        if (!m_cardNo->text().trimmed().isEmpty())
            loadByCard(m_cardNo->text());
    });
    connect(m_plate, &QLineEdit::returnPressed, this, [this] { loadByPlate(m_plate->text()); });
    // Beside the plate field, never in front of the attendant's typing: it takes no focus.
    m_plateHelp = new QListWidget(this);
    m_plateHelp->setObjectName(QStringLiteral("plateHelp"));
    // A tool-tip window is top-level, so offerPlateHelp positions it in global coordinates.
    m_plateHelp->setWindowFlags(Qt::ToolTip);
    m_plateHelp->setToolTip(QStringLiteral("场内相近的车牌，单击读取"));
    m_plateHelp->hide();
    // Hidden first, so the redraws inside loadByPlate don't show it; a plate that finds nothing
    // brings it back through offerPlateHelp.
    connect(m_plateHelp, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const QString plate = item->text();
        m_plateHelp->hide();
        m_plate->setText(plate);
        loadByPlate(plate);
    });
    // Any typing in the plate field hides suggestions made for the previous plate.
    connect(m_plate, &QLineEdit::textEdited, m_plateHelp, &QWidget::hide);
    // Enter in the custom fee field acts as the "放行" button.
    connect(m_customFee, &QLineEdit::returnPressed, this, &ReleasePage::releaseStep);
}

// The records into the widgets. Texts already shown are left alone, so that
// the cursor of a field being typed in stays where it is.
void ReleasePage::showRecords(bool focusAmount)
{
    const ReleaseForm &form = m_release.form();
    const ConfirmBox &box = m_release.box();
    const ReleaseView &view = m_release.view();
    setText(m_serialNo, form.serialNo);
    setText(m_cardNo, form.cardNo);
    setText(m_plate, form.plate);
    setText(m_vehicleType, form.vehicleType);
    setText(m_ownerName, form.ownerName);
    setText(m_ownerId, form.ownerId);
    // Blocked, so setting the combo's text doesn't fire currentTextChanged and write back into the
    // record.
    if (m_ownerUnit->currentText() != form.ownerUnit) {
        const QSignalBlocker blocker(m_ownerUnit);
        m_ownerUnit->setEditText(form.ownerUnit);
    }
    m_ownerUnit->setToolTip(QString::number(view.unitFreeTime));
    setText(m_ownerPhone, form.ownerPhone);
    setText(m_remark, form.remark);
    setText(m_spaceInfo, form.spaceInfo);
    setText(m_hourPrice, form.hourPrice);
    setText(m_dayPrice, form.dayPrice);
    setText(m_basePrice, form.basePrice);
    setText(m_customFee, form.customFee);
    setText(m_entryTime, form.entryTime);
    setText(m_exitTime, form.exitTime);
    setText(m_hours, form.hours);
    setText(m_days, form.days);
    setText(m_total, form.total);

    m_confirmBox->setTitle(view.confirmCaption);
    m_stayLine->setText(view.stayLine);
    m_feeExplanation->setText(view.feeExplanation);
    setText(m_amountDue, box.amountDue);
    m_balanceNote->setText(view.balanceNote);
    // The balance note row collapses while there is no note.
    m_balanceNote->setVisible(!view.balanceNote.isEmpty());
    setText(m_balance, box.balance);
    setText(m_amountPaid, box.amountPaid);
    setText(m_discount, box.discount);
    m_amountPaid->setReadOnly(view.amountPaidReadOnly);
    m_passwordBox->setVisible(view.passwordBoxShown);
    m_confirmBox->setVisible(view.confirmInFront);
    // Placement, raising and the optional amount focus happen only while the confirmation is in
    // front.
    if (view.confirmInFront) {
        placeConfirmBox();
        m_confirmBox->raise();
        if (focusAmount)
            m_amountPaid->setFocus();
    }
}

// The panel is at least half as wide as the form, centred across it and 30 px below its top. For a
// form at left 10 that is 800 wide, with a hint 300 wide, the panel is 400 wide and starts at left
// 10 + (800 − 400) / 2 = 210.
void ReleasePage::placeConfirmBox()
{
    m_confirmBox->adjustSize();
    const QRect over = m_formGroup->geometry();
    const QSize size = m_confirmBox->sizeHint().expandedTo(QSize(over.width() / 2, 0));
    m_confirmBox->setGeometry(
        QRect(over.left() + (over.width() - size.width()) / 2, over.top() + 30, size.width(), size.height()));
}

// Keeps the overlay centred when the page is resized, since no layout moves it.
void ReleasePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_confirmBox->isVisible())
        placeConfirmBox();
}

// An AskingWindow for this page is held for the whole call and any warning. Only DbError is
// caught; other exceptions pass through. The page is redrawn before the warning, so the message
// appears over the current records.
bool ReleasePage::attempt(const std::function<void()> &action)
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        action();
        return true;
    } catch (const DbError &error) {
        showRecords();
        m_context.prompter().warn(error.displayText());
        return false;
    }
}

void ReleasePage::sessionReady()
{
    // The two ticket buttons work only for an administrator.
    const bool administrator = m_context.session().isAdministrator();
    m_chargeTicketButton->setEnabled(administrator);
    m_entryTicketButton->setEnabled(administrator);
    m_autoPrint->setChecked(m_context.session().settings.autoPrint);
    m_customFeeCaption->setText(m_context.session().settings.customFeeName + QStringLiteral("："));
}

// Signals are blocked while the list is cleared and refilled, so form.ownerUnit keeps its value;
// the record's text is then put back into the edit field.
void ReleasePage::referenceListsLoaded()
{
    const QSignalBlocker blocker(m_ownerUnit);
    m_ownerUnit->clear();
    for (const ReferenceLists::Unit &unit : m_context.referenceLists().units)
        m_ownerUnit->addItem(unit.unit);
    m_ownerUnit->setEditText(m_release.form().ownerUnit);
}

// A shortcut opening clears plate and card and focuses the plate; any other opening keeps them and
// focuses the card field.
void ReleasePage::opened(Opening how)
{
    m_release.pageShown();
    if (how == Opening::ShortcutKey) {
        m_release.form().plate.clear();
        m_release.form().cardNo.clear();
    }
    showRecords();
    if (how == Opening::ShortcutKey)
        m_plate->setFocus();
    else
        m_cardNo->setFocus();
}

void ReleasePage::treeClicked()
{
    m_release.cancel();
    showRecords();
}

void ReleasePage::mainWindowActivated()
{
    m_cardNo->setFocus();
}

// "ID卡号" looks up by card and "车牌号" by plate; any other column, such as "ID" from loadVisit, looks
// up by serial number.
bool ReleasePage::lookUp(const QString &value, const QString &column)
{
    VehicleLookup::Key key = VehicleLookup::Key::Serial;
    if (column == u"ID卡号")
        key = VehicleLookup::Key::CardNo;
    else if (column == u"车牌号")
        key = VehicleLookup::Key::Plate;
    VehicleLookup::ReleaseLookup found;
    // The lookup fills copies of the records. The scope guard copies them back on a normal return
    // and also when a DbError unwinds, before attempt's handler redraws.
    const bool done = attempt([&] {
        ReleaseForm form = m_release.form();
        ConfirmBox box = m_release.box();
        // What the lookup filled before a failure stays on the page.
        const auto keep = qScopeGuard([&] {
            m_release.form() = form;
            m_release.box().balance = box.balance;
            // The amounts in the order the lookup fills them: received, then due,
            // so that a released visit shows its stored discount.
            m_release.setAmountPaid(box.amountPaid);
            m_release.setAmountDue(box.amountDue);
        });
        found = VehicleLookup::readcardata(m_context.db(), m_context.session().settings, m_context.clock(),
                                           form, box, value, key);
        if (found.found)
            m_release.view().unitFreeTime = found.unitFreeTime;
    });
    showRecords();
    // The photo is left untouched when nothing was found or the database failed.
    if (!done || !found.found)
        return false;
    m_plateHelp->hide();
    m_photo->clear();
    // An empty path leaves the photo label blank, because it was cleared just before.
    const QString photo = PhotoFiles(AppConfig::programDir())
                              .releasePhoto(m_release.form().plate, m_context.session().databasePath);
    if (!photo.isEmpty())
        m_photo->setPixmap(
            QPixmap(photo).scaled(m_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return true;
}

void ReleasePage::offerPlateHelp(const QString &plate)
{
    m_plateHelp->clear();
    QStringList plates;
    // A DbError leaves the list empty, so the popup stays hidden.
    attempt([&] { plates = PlateHelp::suggest(plate, PlateHelp::inLotPlates(m_context.db())); });
    if (plates.isEmpty()) {
        m_plateHelp->hide();
        return;
    }
    m_plateHelp->addItems(plates);
    // Tall enough for every row without scrolling: for example, 3 plates with 20 px rows and a 1
    // px frame give 62 px.
    m_plateHelp->setFixedHeight(m_plateHelp->sizeHintForRow(0) * int(plates.size())
                                + 2 * m_plateHelp->frameWidth());
    // Placed 4 px to the right of the plate field, aligned with its top.
    m_plateHelp->move(m_plate->mapToGlobal(QPoint(m_plate->width() + 4, 0)));
    m_plateHelp->show();
}

void ReleasePage::hideEvent(QHideEvent *event)
{
    // The popup is its own window and is hidden explicitly along with the page.
    m_plateHelp->hide();
    QWidget::hideEvent(event);
}

void ReleasePage::loadVisit(const QString &serialNo)
{
    lookUp(serialNo, QStringLiteral("ID"));
}

void ReleasePage::loadByCard(const QString &cardNo)
{
    // Stored before the lookup, so the copy that lookUp writes back keeps the typed number even
    // when no vehicle is found.
    m_release.form().cardNo = cardNo;
    lookUp(cardNo, QStringLiteral("ID卡号"));
}

void ReleasePage::loadByPlate(const QString &plate)
{
    m_release.form().plate = plate;
    // Suggestions follow both a plate that finds nothing and a failed lookup.
    if (!lookUp(plate, QStringLiteral("车牌号")))
        offerPlateHelp(plate);
}

void ReleasePage::releaseStep()
{
    // Stays Refused if the call throws, so a database error shows no confirmation and starts no
    // announcement.
    Release::Step step = Release::Step::Refused;
    attempt([&] { step = m_release.releaseStep(); });
    showRecords(step == Release::Step::Shown);
    if (step == Release::Step::Shown)
        m_announcement.start();
}

void ReleasePage::confirm()
{
    Release::Confirmation outcome = Release::Confirmation::Nothing;
    attempt([&] { outcome = m_release.confirm(); });
    showRecords();
    if (outcome != Release::Confirmation::Released)
        return;
    // Emitted before finishConfirmation, so the ticket gets the records as the confirmation left
    // them.
    if (m_autoPrint->isChecked())
        emit chargeTicketDue(m_release.form(), m_release.box());
    emit mainWindowCaptionRequested(Release::releasedCaption(m_release.form().plate));
    {
        const Prompter::AskingWindow asking(m_context.prompter(), this);
        m_release.finishConfirmation();
    }
    m_photo->clear();
    showRecords();
    // The photo is cleared and the page redrawn before the frame is asked to show the in-lot list.
    emit inLotListRequested();
}

void ReleasePage::swipeRelease(const CardSwipe::Card &card)
{
    // The card number is written and shown before the lookup, so it is on screen even when the
    // lookup finds nothing.
    m_release.form().cardNo = card.cardNo;
    showRecords();
    loadByCard(card.cardNo);
    Release::Step step = Release::Step::Refused;
    attempt([&] { step = m_release.releaseStep(); });
    if (step == Release::Step::Shown) {
        // The question shows the whole amount, and the announcement speaks it,
        // also when the card's balance pays.
        m_release.setAmountDue(m_release.form().total);
        m_release.setAmountPaid(m_release.form().total);
        m_announcement.start();
    }
    // Redrawn after the amounts are set, so the panel shows the total before the question opens.
    showRecords(step == Release::Step::Shown);
    if (step != Release::Step::Shown)
        return;
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    // OK runs the same confirm as "确定"; Cancel returns and leaves the confirmation panel showing.
    if (m_context.prompter().askOkCancel(CardSwipe::releaseQuestion(card, m_release.box().amountDue)))
        confirm();
}

void ReleasePage::passwordEntered()
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    // The typed password goes to Release; the redraw then shows the password box and the amount
    // field's read-only state as Release left them.
    m_release.enterPassword(m_password->text());
    showRecords();
}

void ReleasePage::saveEdits()
{
    // Errors are reported by attempt; the page is redrawn either way.
    attempt([this] { m_release.saveEdits(); });
    showRecords();
}
