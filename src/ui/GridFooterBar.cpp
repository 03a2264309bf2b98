/*
 * Draws a footer under a grid as a second horizontal header, showing each column's FooterRole text
 * from the model in bold. The bar does not size or move sections by itself; follow() copies the
 * grid header's section order, hidden state, widths and scroll offset onto it. Numeric columns of
 * a GridModel are right-aligned.
 */
#include "ui/GridFooterBar.h"

#include "records/GridModel.h"

#include <QPainter>
#include <QStyleOptionHeader>

GridFooterBar::GridFooterBar(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    // The bar ignores clicks, moves and resizes, so its layout changes only through follow().
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setStretchLastSection(false);
    setFocusPolicy(Qt::NoFocus);
}

void GridFooterBar::follow(const QHeaderView &header)
{
    // When the section counts differ, matching sections one by one would reach indexes that don't
    // exist, so nothing is copied.
    if (count() != header.count())
        return;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        // Each section is moved to the header's visual position. Hidden sections keep their own
        // sizes; only visible ones take the header's width.
        if (visualIndex(logical) != visual)
            moveSection(visualIndex(logical), visual);
        setSectionHidden(logical, header.isSectionHidden(logical));
        if (!header.isSectionHidden(logical) && sectionSize(logical) != header.sectionSize(logical))
            resizeSection(logical, header.sectionSize(logical));
    }
    // Copying the offset keeps the footer aligned with the grid's header when it is scrolled
    // sideways.
    setOffset(header.offset());
}

void GridFooterBar::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid() || !model())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.text = model()->headerData(logicalIndex, Qt::Horizontal, GridModel::FooterRole).toString();
    const auto *grid = qobject_cast<const GridModel *>(model());
    option.textAlignment
        = Qt::AlignVCenter | (grid && grid->isNumeric(logicalIndex) ? Qt::AlignRight : Qt::AlignLeft);
    option.position = QStyleOptionHeader::Middle;
    option.state |= QStyle::State_Enabled;
    QFont bold = font();
    bold.setBold(true);
    // Saving and restoring the painter keeps the bold font from carrying over to anything painted
    // after this section.
    painter->save();
    painter->setFont(bold);
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}
