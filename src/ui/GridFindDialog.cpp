/*
 * Collects the search settings for a grid: a text, a column choice with an all-columns entry, and
 * a direction. It does no searching itself. Pressing find emits findRequested with the current
 * values, and the dialog stays open, so the same search can be repeated. The grid feeds the column
 * list through setColumns and reports outcomes through showResult.
 */
#include "ui/GridFindDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

GridFindDialog::GridFindDialog(QWidget *parent)
    : QDialog(parent)
    , m_text(new QLineEdit(this))
    , m_columns(new QComboBox(this))
    , m_down(new QRadioButton(Down.toString(), this))
    , m_result(new QLabel(this))
{
    setWindowTitle(Caption.toString());
    setObjectName(QStringLiteral("gridFindDialog"));
    m_text->setObjectName(QStringLiteral("findText"));
    m_columns->setObjectName(QStringLiteral("findColumn"));
    m_result->setObjectName(QStringLiteral("findResult"));

    // The up button needs no member, since forward() reads only m_down. The two radio buttons
    // share a parent, so checking one unchecks the other.
    auto *up = new QRadioButton(Up.toString(), this);
    m_down->setChecked(true);
    auto *direction = new QHBoxLayout;
    direction->addWidget(m_down);
    direction->addWidget(up);
    direction->addStretch();

    auto *form = new QFormLayout;
    form->addRow(TextLabel.toString(), m_text);
    form->addRow(ColumnLabel.toString(), m_columns);
    form->addRow(QString(), direction);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *find = buttons->addButton(FindNext.toString(), QDialogButtonBox::AcceptRole);
    find->setObjectName(QStringLiteral("findNext"));
    find->setDefault(true);
    QPushButton *close = buttons->addButton(Close.toString(), QDialogButtonBox::RejectRole);
    // Accepting would close the dialog; finding again and again is the point.
    connect(find, &QPushButton::clicked, this, [this] { emit findRequested(text(), column(), forward()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_result);
    layout->addWidget(buttons);
    // Calling setColumns with an empty list leaves only the all-columns entry, so column() starts
    // at -1.
    setColumns({});
}

void GridFindDialog::setColumns(const QList<std::pair<QString, int>> &columns)
{
    // The previous choice is read before clearing. If that column is still offered it stays
    // chosen; otherwise findData gives -1 and qMax falls back to index 0, the all-columns entry.
    const int chosen = column();
    m_columns->clear();
    m_columns->addItem(AllColumns.toString(), -1);
    for (const auto &[title, number] : columns)
        m_columns->addItem(title, number);
    m_columns->setCurrentIndex(qMax(0, m_columns->findData(chosen)));
}

QString GridFindDialog::text() const
{
    return m_text->text();
}

int GridFindDialog::column() const
{
    // An empty combo box has no current data, so it is treated as every column.
    return m_columns->count() ? m_columns->currentData().toInt() : -1;
}

bool GridFindDialog::forward() const
{
    return m_down->isChecked();
}

void GridFindDialog::showResult(const QString &message)
{
    m_result->setText(message);
}
