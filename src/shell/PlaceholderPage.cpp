/*
 * Builds a page with a large bold title and, when one is given, a hint below it. Both are
 * left-aligned and held at the top by a stretch, and title() reads back the label's text.
 */
#include "shell/PlaceholderPage.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &title, const QString &hint, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
{
    m_title->setObjectName(QStringLiteral("pageTitle"));
    QFont font = m_title->font();
    // The title is eight points larger than the label's default font.
    font.setPointSize(font.pointSize() + 8);
    font.setBold(true);
    m_title->setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title, 0, Qt::AlignLeft);
    if (!hint.isEmpty()) {
        auto *hintLabel = new QLabel(hint, this);
        hintLabel->setObjectName(QStringLiteral("pageHint"));
        layout->addWidget(hintLabel, 0, Qt::AlignLeft);
    }
    layout->addStretch(1);
}

QString PlaceholderPage::title() const
{
    return m_title->text();
}
