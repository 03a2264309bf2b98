/*
 * Lists the vehicles still in the lot. The constructor builds the heading, three editable filter
 * combos, a release button and a wrapping list. Every edit of a filter's text calls refill, which
 * reads the list again only after sessionReady and while a database is open. referenceListsLoaded
 * fills the type filter from the categories, mainWindowActivated reloads the icons from the
 * program folder, and releaseSelected hands the selected visit's ID on through the shell's
 * requests.
 */
#include "records/InLotPage.h"

#include "common/Prompter.h"
#include "data/AppConfig.h"
#include "data/DbError.h"
#include "entry/VehicleIcons.h"
#include "records/InLotList.h"
#include "shell/ShellContext.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The item role that holds each visit's ID, read back by releaseSelected.
constexpr int IdRole = Qt::UserRole + 1;
constexpr int FilterWidth = 120;

// Editable, but typed text is never added to the items, so the operator can type part of a value
// and the list follows every keystroke.
QComboBox *filter(const char *name, const QStringList &items, const QString &text, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    combo->setEditText(text);
    combo->setMinimumWidth(FilterWidth);
    return combo;
}

} // namespace

InLotPage::InLotPage(ShellContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("page_inLot"));

    auto *title = new QLabel(QStringLiteral("〖场内车辆〗"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    // Shown until the first successful fill replaces it with countText.
    m_count = new QLabel(QStringLiteral("目前共有辆车停留"), this);
    m_count->setObjectName(QStringLiteral("countLabel"));
    auto *shortcut = new QLabel(QStringLiteral("快捷键(F5键)"), this);
    auto *heading = new QHBoxLayout;
    heading->addWidget(title);
    heading->addWidget(m_count, 0, Qt::AlignBottom);
    heading->addStretch(1);
    heading->addWidget(shortcut, 0, Qt::AlignBottom);

    m_province = filter("provinceFilter", InLotList::provinceItems(), InLotList::allProvinces(), this);
    m_province->setMaxVisibleItems(28);
    m_type = filter("typeFilter", {InLotList::allTypes()}, InLotList::allTypes(), this);
    m_monthly = filter("monthlyFilter", InLotList::monthlyItems(), InLotList::allItem(), this);
    auto *release = new QPushButton(QStringLiteral("放行所选车辆"), this);
    release->setObjectName(QStringLiteral("releaseButton"));
    auto *filters = new QHBoxLayout;
    filters->addWidget(m_province);
    filters->addWidget(m_type);
    filters->addWidget(m_monthly);
    filters->addWidget(release);
    filters->addStretch(1);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("vehicleList"));
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    // Items flow top to bottom and wrap into further columns; Adjust lays them out again whenever
    // the view is resized.
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setIconSize(QSize(32, 32));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(true);
    // The selection stays visible while a filter has the focus.
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    m_list->setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addLayout(filters);
    layout->addWidget(m_list, 1);

    // editTextChanged fires both for typing and for picking an item, so either change reads the
    // list again.
    for (QComboBox *combo : {m_province, m_type, m_monthly})
        connect(combo, &QComboBox::editTextChanged, this, &InLotPage::refill);
    connect(release, &QPushButton::clicked, this, &InLotPage::releaseSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &InLotPage::releaseSelected);
}

void InLotPage::sessionReady()
{
    m_ready = true;
}

void InLotPage::referenceListsLoaded()
{
    // Blocked so that clearing and refilling the type combo does not run refill for each interim
    // text; the text ends back at the all item.
    const QSignalBlocker blocker(m_type);
    m_type->clear();
    m_type->addItem(InLotList::allTypes());
    m_type->addItems(m_context.referenceLists().categories);
    m_type->setEditText(InLotList::allTypes());
}

void InLotPage::opened(Opening)
{
    refill();
}

void InLotPage::mainWindowActivated()
{
    setVehicleIcons(VehicleIcons::load(AppConfig::programDir()));
}

void InLotPage::setVehicleIcons(const QList<QIcon> &icons)
{
    m_icons = icons;
}

void InLotPage::refill()
{
    // Before the session is ready, or without a database, the list keeps the items it has.
    if (!m_ready || !m_context.hasDb())
        return;
    // Cleared before the read, so after a DbError the list stays empty while the count label keeps
    // its last text.
    m_list->clear();
    const InLotList::Filters filters {m_province->currentText(), m_type->currentText(),
                                      m_monthly->currentText()};
    const Prompter::AskingWindow asking(m_context.prompter(), this);
    try {
        const QList<InLotList::Vehicle> vehicles = InLotList::vehicles(m_context.db(), filters);
        // Sorting is off while the items are added, so inserts do not re-sort one by one; it is
        // switched back on and the list is sorted once by plate text.
        m_list->setSortingEnabled(false);
        for (const InLotList::Vehicle &vehicle : vehicles) {
            auto *item = new QListWidgetItem(vehicle.plate, m_list);
            item->setData(IdRole, vehicle.id);
            // Indexes out of range, -1 included, leave the item without an icon.
            if (vehicle.iconIndex >= 0 && vehicle.iconIndex < m_icons.size())
                item->setIcon(m_icons.at(vehicle.iconIndex));
        }
        m_list->setSortingEnabled(true);
        m_list->sortItems();
        m_count->setText(InLotList::countText(vehicles.size()));
    } catch (const DbError &error) {
        // Switches sorting back on whether the exception came before or after it was switched off.
        m_list->setSortingEnabled(true);
        m_context.prompter().warn(error.displayText());
    }
}

void InLotPage::releaseSelected()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // Single selection, so the first item is the only one; its ID is passed on as decimal text.
    emit m_context.requests().releaseRequested(QString::number(selected.first()->data(IdRole).toLongLong()));
}
