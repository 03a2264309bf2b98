/*
 * Builds a non-modal filter window with four editable choice lists, a start and end date, and two
 * check boxes of which at most one is ticked. It offers a run button and a grouped-report button
 * that shows only once a grouping is set. showCombined and showReport both go through open(),
 * which resets every control from the context's clock and database choices before showing the
 * window. The run buttons read the controls through filters(), turn them into a statement with
 * CombinedQuery::details or grouped, and emit queryResultRequested on the context's requests under
 * the title panel's text. m_grouping survives between openings: showCombined never clears it, so
 * the grouped button stays visible after any report has set one.
 */
#include "records/TPubDateSearch.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "shell/ShellContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The box's object name is taken from the given C string as Latin-1.
QComboBox *newChoice(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // Typed text is a filter value of its own (an empty one matches nothing); it
    // does not join the list.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Keeps the box wide enough for 14 characters whatever its list holds.
    box->setMinimumContentsLength(14);
    return box;
}

QDateEdit *newDate(QWidget *parent, const char *name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

// Replaces the list with the given items and then selects All's text.
void fill(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->addItems(items);
    // Because the box is editable, the current text becomes All's text even when the list does not
    // hold it.
    box->setCurrentText(CombinedQuery::All.toString());
}

} // namespace

TPubDateSearch::TPubDateSearch(ShellContext &context, QWidget *parent)
    : QWidget(parent, Qt::Dialog)
    , m_context(context)
    , m_titlePanel(new QLabel(CombinedQuery::Caption.toString(), this))
    , m_unit(newChoice(this, "unitChoice"))
    , m_type(newChoice(this, "typeChoice"))
    , m_space(newChoice(this, "spaceChoice"))
    , m_monthly(newChoice(this, "monthlyChoice"))
    , m_start(newDate(this, "startDate"))
    , m_end(newDate(this, "endDate"))
    , m_inLot(new QCheckBox(CombinedQuery::InLotBox.toString(), this))
    , m_left(new QCheckBox(CombinedQuery::LeftBox.toString(), this))
    , m_groupedButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("TPubDateSearch"));
    setWindowTitle(CombinedQuery::Caption.toString());

    m_titlePanel->setObjectName(QStringLiteral("titlePanel"));
    m_titlePanel->setAlignment(Qt::AlignCenter);
    m_titlePanel->setFrameShape(QFrame::Panel);
    m_titlePanel->setFrameShadow(QFrame::Raised);
    // The bold title is 1.4 times the default point size, with at least 40 pixels of height.
    m_titlePanel->setMinimumHeight(40);
    QFont titleFont = m_titlePanel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    m_titlePanel->setFont(titleFont);

    m_inLot->setObjectName(QStringLiteral("inLotBox"));
    m_left->setObjectName(QStringLiteral("leftBox"));
    // At most one of the two: ticking one unticks the other; both may be off.
    connect(m_inLot, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_left->setChecked(false);
    });
    connect(m_left, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_inLot->setChecked(false);
    });

    auto *form = new QFormLayout;
    form->addRow(CombinedQuery::UnitLabel.toString(), m_unit);
    form->addRow(CombinedQuery::TypeLabel.toString(), m_type);
    form->addRow(CombinedQuery::SpaceLabel.toString(), m_space);
    form->addRow(CombinedQuery::MonthlyLabel.toString(), m_monthly);
    form->addRow(CombinedQuery::StartLabel.toString(), m_start);
    form->addRow(CombinedQuery::EndLabel.toString(), m_end);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(m_inLot);
    boxes->addWidget(m_left);
    boxes->addStretch(1);
    form->addRow(boxes);

    auto *run = new QPushButton(CombinedQuery::RunButton.toString(), this);
    run->setObjectName(QStringLiteral("runButton"));
    connect(run, &QPushButton::clicked, this, &TPubDateSearch::runDetails);
    m_groupedButton->setObjectName(QStringLiteral("groupedButton"));
    // Stays hidden until open() finds that m_grouping is set.
    m_groupedButton->hide();
    connect(m_groupedButton, &QPushButton::clicked, this, &TPubDateSearch::runGrouped);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_groupedButton);
    buttons->addWidget(run);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titlePanel);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The size is fixed once here from the layout's hint, at least 360 pixels wide. Later titles
    // set by showReport do not resize the window.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void TPubDateSearch::showCombined()
{
    open();
}

void TPubDateSearch::showReport(CombinedQuery::Grouping grouping)
{
    // Kept after this call, so a later showCombined still offers this grouping's button and keeps
    // this title.
    m_grouping = grouping;
    const bool byOperator = grouping == CombinedQuery::Grouping::ByOperator;
    m_titlePanel->setText(byOperator ? CombinedQuery::TakingsTitle.toString()
                                     : CombinedQuery::VehicleTypeTitle.toString());
    m_groupedButton->setText(byOperator ? CombinedQuery::ByOperatorButton.toString()
                                        : CombinedQuery::ByTypeButton.toString());
    open();
}

void TPubDateSearch::open()
{
    // Every opening, including one while the window is already showing, discards the previous
    // filters.
    reset();
    m_groupedButton->setVisible(m_grouping.has_value());
    // The window is centred on the primary screen only when it is not already shown, so a visible
    // window keeps its place.
    if (!isVisible()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void TPubDateSearch::reset()
{
    // Both default dates come from the context's clock, so they follow its notion of today.
    const QDate today = m_context.clock().now().date();
    m_start->setDate(CombinedQuery::defaultStart(today));
    m_end->setDate(CombinedQuery::defaultEnd(today));
    m_inLot->setChecked(false);
    // The Left box starts ticked and the other starts unticked; the toggled handlers keep this
    // pair consistent.
    m_left->setChecked(true);
    CombinedQuery::Choices choices;
    try {
        choices = CombinedQuery::choices(m_context.db());
    } catch (const DbError &error) {
        Prompter::AskingWindow asking(m_context.prompter(), this);
        m_context.prompter().warn(error.displayText());
        // On a database error each list holds only All, so the window still opens and can run with
        // those values.
        choices.units = choices.types = choices.spaces = {CombinedQuery::All.toString()};
        choices.monthly = {CombinedQuery::All.toString()};
    }
    fill(m_unit, choices.units);
    fill(m_type, choices.types);
    fill(m_space, choices.spaces);
    fill(m_monthly, choices.monthly);
}

QString TPubDateSearch::title() const
{
    return m_titlePanel->text();
}

CombinedQuery::Filters TPubDateSearch::filters() const
{
    CombinedQuery::Filters filters;
    // currentText is whatever the box shows, including typed text that is not in its list.
    filters.unit = m_unit->currentText();
    filters.type = m_type->currentText();
    filters.space = m_space->currentText();
    filters.monthly = m_monthly->currentText();
    filters.inLot = m_inLot->isChecked();
    filters.left = m_left->isChecked();
    filters.start = m_start->date();
    filters.end = m_end->date();
    return filters;
}

void TPubDateSearch::runDetails()
{
    const CombinedQuery::Statement statement = CombinedQuery::details(filters());
    // Emitted on the context's requests object, so the title and statement go to whoever listens
    // there.
    emit m_context.requests().queryResultRequested(title(), statement.sql, statement.params);
}

void TPubDateSearch::runGrouped()
{
    // Does nothing when no grouping has been set; the button is hidden in that case anyway.
    if (!m_grouping)
        return;
    const CombinedQuery::Statement statement = CombinedQuery::grouped(*m_grouping, filters());
    emit m_context.requests().queryResultRequested(title(), statement.sql, statement.params);
}
