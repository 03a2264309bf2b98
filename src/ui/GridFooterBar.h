#pragma once

#include <QHeaderView>

// The footer row under a list grid: one cell under each column, showing the
// model's footer text (GridModel::FooterRole). The grid keeps its sections in step
// with the column titles: same order, widths, hidden columns and scroll offset.
class GridFooterBar : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridFooterBar(QWidget *parent = nullptr);

    // Copies the order, widths and hidden columns of `header`, and its offset.
    void follow(const QHeaderView &header);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
