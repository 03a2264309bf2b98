#pragma once

#include "records/Statistics.h"

#include <QChartView>
#include <QImage>
#include <QList>

class QAbstractSeries;
class QAction;
class QActionGroup;
class QGraphicsItem;
class QMenu;

// The chart of the statistics page: one series of labelled values drawn as pie,
// bars, points or a line, a switchable background gradient and a drawn depth,
// and a context menu that changes them and saves the picture as a bitmap.
class StatisticsChart : public QChartView
{
    Q_OBJECT
public:
    enum class Type
    {
        Pie,
        Bar,
        Point,
        Line
    };

    explicit StatisticsChart(QWidget *parent = nullptr);
    ~StatisticsChart() override;

    // The values to draw; the chart keeps its type. An empty list leaves it empty.
    void setBars(const QList<Statistics::Bar> &bars);
    const QList<Statistics::Bar> &bars() const { return m_bars; }

    // Replaces the series by one of `type` over the same values. The menu's tick
    // marks follow only the menu's own items.
    void setType(Type type);
    Type type() const { return m_type; }
    QAbstractSeries *series() const { return m_series; }

    void setBackgroundShown(bool shown);
    bool backgroundShown() const { return m_backgroundShown; }
    void setDepth(bool on);
    bool depth() const { return m_depth; }
    // The items that draw the depth (empty when it is off or there is nothing to draw).
    int depthItemCount() const { return int(m_depthItems.size()); }

    // The chart as it is drawn now, on a white ground.
    QImage picture();
    // Asks for a file name and saves picture() there as a bitmap; false when the
    // operator cancelled or the file could not be written.
    bool exportPicture();

    QMenu *menu() const { return m_menu; }

signals:
    // The picture could not be written to `path`.
    void exportFailed(const QString &path);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildMenu();
    void rebuildSeries();
    void updateOverlays();
    void clearOverlays();
    void addValueMarks();

    QList<Statistics::Bar> m_bars;
    Type m_type = Type::Bar;
    bool m_backgroundShown = true;
    bool m_depth = false;
    QAbstractSeries *m_series = nullptr;
    QList<QGraphicsItem *> m_depthItems;
    QList<QGraphicsItem *> m_valueItems; // the values at the points and on the line
    QMenu *m_menu = nullptr;
    QActionGroup *m_types = nullptr;
};
