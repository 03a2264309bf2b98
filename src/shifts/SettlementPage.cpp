/*
 * Builds the clock-out page: six read-only fields, a print-ticket box, the clock-out button and
 * three detail buttons. The page keeps a SettlementForm as its model. ShiftService fills or
 * changes that form, and showForm then copies it into the widgets; the checkbox writes back only
 * printTicket. Each action runs under a Prompter::AskingWindow for this page and turns a DbError
 * into a warning, so after a database failure the page shows whatever the form held.
 */
#include "shifts/SettlementPage.h"

#include "common/Prompter.h"
#include "data/DbError.h"
#include "shell/ShellContext.h"
#include "shifts/ShiftService.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fixed width of the shift group box, in pixels.
constexpr int GroupWidth = 460;

} // namespace

SettlementPage::SettlementPage(ShellContext &context, TicketPrinter &printer, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_printer(printer)
{
    setObjectName(QStringLiteral("page_settlement"));

    auto *title = new QLabel(QStringLiteral("〖下班结算〗"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont titleFont = title->font();
    // The title is bold and 8 points larger than the label's default font.
    titleFont.setPointSize(titleFont.pointSize() + 8);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto *group = new QGroupBox(QStringLiteral("交班操作"), this);
    group->setObjectName(QStringLiteral("shiftGroup"));
    group->setFixedWidth(GroupWidth);
    auto *fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight);
    m_shiftOperator = addField(fields, "shiftOperator", QStringLiteral("用 户 名："));
    m_shiftStart = addField(fields, "shiftStart", QStringLiteral("上班时间："));
    m_releaseTakings = addField(fields, "releaseTakings", QStringLiteral("放行收费："));
    m_monthlyFeeTakings = addField(fields, "monthlyFeeTakings", QStringLiteral("月卡缴费："));
    m_rechargeTakings = addField(fields, "rechargeTakings", QStringLiteral("充值收费："));
    m_totalTakings = addField(fields, "totalTakings", QStringLiteral("共计收款："));
    m_printTicket = new QCheckBox(QStringLiteral("打印小票"), group);
    m_printTicket->setObjectName(QStringLiteral("printTicket"));
    fields->addRow(QString(), m_printTicket);

    // The buttons are children of the group, so they sit inside its frame.
    auto button = [group](const char *name, const QString &text) {
        auto *b = new QPushButton(text, group);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton *clockOutButton = button("clockOutButton", QStringLiteral("下班登记并结算"));
    QPushButton *releases = button("releaseDetailsButton", QStringLiteral("显示收费明细"));
    QPushButton *fees = button("feeDetailsButton", QStringLiteral("显示缴费明细"));
    QPushButton *recharges = button("rechargeDetailsButton", QStringLiteral("显示充值明细"));
    auto *details = new QHBoxLayout;
    for (QPushButton *b : {releases, fees, recharges})
        details->addWidget(b);

    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(fields);
    groupLayout->addSpacing(8);
    groupLayout->addWidget(clockOutButton);
    groupLayout->addLayout(details);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignLeft);
    layout->addSpacing(12);
    layout->addWidget(group, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // Only the checkbox writes from the widgets into the form; the amount fields are read-only and
    // just show it.
    connect(m_printTicket, &QCheckBox::toggled, this, [this](bool on) { m_form.printTicket = on; });
    connect(clockOutButton, &QPushButton::clicked, this, &SettlementPage::clockOut);
    connect(releases, &QPushButton::clicked, this, [this] { showDetails(ShiftDetails::Kind::Releases); });
    connect(fees, &QPushButton::clicked, this, [this] { showDetails(ShiftDetails::Kind::MonthlyFees); });
    connect(recharges, &QPushButton::clicked, this, [this] { showDetails(ShiftDetails::Kind::Recharges); });
    // Shows the form's defaults at first: an empty operator and start, every amount 0 and the box
    // unchecked.
    showForm();
}

// Creates a read-only line edit owned by the page, gives it an object name to be found by, and
// adds it as a row with its caption.
QLineEdit *SettlementPage::addField(QFormLayout *layout, const char *name, const QString &caption)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    layout->addRow(caption, field);
    return field;
}

void SettlementPage::opened(Opening)
{
    // Every opening, however it comes about, computes the takings again.
    compute();
}

void SettlementPage::compute()
{
    // Kept for the whole method, so it also covers the prompts raised inside xiaban and the
    // warning below.
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        ShiftService::xiaban(m_context, m_form);
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
    // Also runs after a failure, so the fields show whatever xiaban left in the form.
    showForm();
}

void SettlementPage::showForm()
{
    m_shiftOperator->setText(m_form.shiftOperator);
    m_shiftStart->setText(m_form.shiftStart);
    m_releaseTakings->setText(m_form.releaseTakings);
    m_monthlyFeeTakings->setText(m_form.monthlyFeeTakings);
    m_rechargeTakings->setText(m_form.rechargeTakings);
    m_totalTakings->setText(m_form.totalTakings);
    // setChecked emits toggled only on a change, and that signal just writes the same value back
    // into the form.
    m_printTicket->setChecked(m_form.printTicket);
}

void SettlementPage::clockOut()
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    // Starts as Refused, so after a DbError the outcome is not Done and the main window stays
    // open.
    ShiftService::ClockOut outcome = ShiftService::ClockOut::Refused;
    try {
        // The callback lets ShiftService refresh the fields while clockOut is still running.
        outcome = ShiftService::clockOut(m_context, m_form, m_printer, [this] { showForm(); });
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
    showForm();
    // Only a completed clock-out asks for the main window to close.
    if (outcome == ShiftService::ClockOut::Done)
        emit m_context.requests().mainWindowCloseRequested();
}

void SettlementPage::showDetails(ShiftDetails::Kind kind)
{
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        // When details returns no query there is no list to show, and nothing is emitted.
        if (const std::optional<ShiftDetails::Query> query = ShiftService::details(m_context, kind))
            emit m_context.requests().queryResultRequested(query->title, query->sql, query->params);
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
    }
}
