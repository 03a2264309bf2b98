/*
 * Draws the values of one statistic as a single Qt Charts series that is rebuilt from m_bars
 * whenever the values or the type change. On top of the series, separate graphics items show the
 * value marks and the drawn depth. updateOverlays rebuilds these items after every series rebuild
 * and every plot-area change, because they are placed at positions mapped from the series. The
 * context menu is built once in the constructor: its checkable actions drive setType and
 * setBackgroundShown, and another action exports the rendered viewport as a bitmap.
 */
#include "records/StatisticsChart.h"

#include <limits>

#include <QAbstractAxis>
#include <QActionGroup>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QMenu>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QValueAxis>

namespace {

// Below the series (which the chart stacks above its axes and grid), above the plot area.
constexpr qreal DepthZ = 3.5;
// The bar series and the depth geometry both use this width, so the side and top faces line up
// with the drawn bars.
constexpr qreal BarWidth = 0.5;
// The base colour of every series; the faces, rims and shadows use darker variants of it.
const QColor SeriesColor(220, 30, 30);
const QColor PieRim(25, 45, 70);

QString caption(QStringView text)
{
    return text.toString();
}

// In ObjectMode the gradient's 0..1 coordinates are relative to the painted shape, so it runs from
// blue at the top to white at the bottom at any chart size.
QBrush backgroundGradient()
{
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, QColor(0, 128, 255));
    gradient.setColorAt(1, Qt::white);
    return gradient;
}

} // namespace

StatisticsChart::StatisticsChart(QWidget *parent)
    : QChartView(parent)
{
    setObjectName(QStringLiteral("statisticsChart"));
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    setToolTip(Statistics::Hint.toString());
    QChart *chart = this->chart();
    chart->setTitle(Statistics::ChartTitle.toString());
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->legend()->hide();
    chart->setDropShadowEnabled(false);
    // Applied here so the brush matches m_backgroundShown and the "背景" action, which starts
    // checked.
    setBackgroundShown(true);
    // The overlays sit at positions taken from mapToPosition; without this, a resize or axis
    // change would leave them where they were first drawn.
    connect(chart, &QChart::plotAreaChanged, this, &StatisticsChart::updateOverlays);
    buildMenu();
    // With no bars yet this leaves an empty bar chart: no categories and a value range of 0 to
    // 1.2.
    rebuildSeries();
}

StatisticsChart::~StatisticsChart() = default;

void StatisticsChart::buildMenu()
{
    m_menu = new QMenu(this);
    // The group makes the four type items exclusive, so a single tick shows; setType called from
    // code does not move it.
    m_types = new QActionGroup(this);
    const struct
    {
        QStringView text;
        Type type;
    } types[] = {{Statistics::PieItem, Type::Pie},
                 {Statistics::BarItem, Type::Bar},
                 {Statistics::PointItem, Type::Point},
                 {Statistics::LineItem, Type::Line}};
    for (const auto &item : types) {
        QAction *action = m_menu->addAction(caption(item.text));
        action->setCheckable(true);
        // Bar starts ticked to match the default m_type.
        action->setChecked(item.type == Type::Bar);
        m_types->addAction(action);
        const Type type = item.type;
        connect(action, &QAction::triggered, this, [this, type] { setType(type); });
    }
    m_menu->addSeparator();
    QAction *background = m_menu->addAction(caption(Statistics::BackgroundItem));
    background->setCheckable(true);
    background->setChecked(true);
    // toggled fires on programmatic setChecked too, so the brush always follows the tick.
    connect(background, &QAction::toggled, this, &StatisticsChart::setBackgroundShown);
    m_menu->addSeparator();
    connect(m_menu->addAction(caption(Statistics::ExportItem)), &QAction::triggered, this,
            &StatisticsChart::exportPicture);
    m_menu->addSeparator();
    m_menu->addAction(caption(Statistics::CancelItem)); // only closes the menu
}

void StatisticsChart::contextMenuEvent(QContextMenuEvent *event)
{
    // popup does not block; the menu opens at the cursor's global position.
    m_menu->popup(event->globalPos());
}

void StatisticsChart::setBars(const QList<Statistics::Bar> &bars)
{
    m_bars = bars;
    rebuildSeries();
}

void StatisticsChart::setType(Type type)
{
    m_type = type;
    rebuildSeries();
}

void StatisticsChart::setBackgroundShown(bool shown)
{
    m_backgroundShown = shown;
    chart()->setBackgroundBrush(shown ? backgroundGradient() : QBrush(Qt::white));
}

void StatisticsChart::setDepth(bool on)
{
    m_depth = on;
    // Depth only adds or removes overlay items; the series itself stays as it is.
    updateOverlays();
}

void StatisticsChart::rebuildSeries()
{
    // Overlay items were placed for the old series' geometry and must go before it is replaced.
    clearOverlays();
    QChart *chart = this->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis); // hands the axis back instead of deleting it
        delete axis;
    }
    // removeAllSeries deleted the old series, so the pointer is cleared until a new one is set.
    m_series = nullptr;

    QStringList labels;
    qint64 highest = 0;
    for (const Statistics::Bar &bar : std::as_const(m_bars)) {
        // The axis passes over a null label, which would move every later label
        // one bar to the left; the bar of visits without a type has an empty one.
        labels.append(bar.label.isNull() ? QStringLiteral("") : bar.label);
        // highest starts at 0, so the axis top never falls below the zero line.
        highest = qMax(highest, bar.value);
    }

    if (m_type == Type::Pie) {
        auto *pie = new QPieSeries;
        // updateOverlays reads this size back to size the rim under the pie.
        pie->setPieSize(0.65);
        for (const Statistics::Bar &bar : std::as_const(m_bars)) {
            QPieSlice *slice
                = pie->append(QStringLiteral("%1 %2").arg(bar.label).arg(bar.value), double(bar.value));
            slice->setLabelVisible(true);
        }
        chart->addSeries(pie);
        m_series = pie;
        updateOverlays();
        return;
    }

    // The labels along the bottom; the values are written at the marks, so the value
    // axis stays hidden, with room above the highest mark for its text and depth.
    auto *categories = new QBarCategoryAxis;
    categories->append(labels);
    categories->setGridLineVisible(false);
    categories->setLineVisible(false);
    auto *values = new QValueAxis;
    // For example, a highest value of 100 gives a range of 0 to 120; an empty or all-zero list
    // gives 0 to 1.2, because the range is never empty.
    values->setRange(0, qMax<qint64>(1, highest) * 1.2);
    values->setVisible(false);
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);

    if (m_type == Type::Bar) {
        auto *set = new QBarSet(QString());
        // Horizontal and in object mode, so each bar runs from lighter at its left edge to darker
        // at its right.
        QLinearGradient gradient(0, 0, 1, 0);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, SeriesColor.lighter(150));
        gradient.setColorAt(1, SeriesColor.darker(130));
        set->setBrush(gradient);
        set->setPen(QPen(SeriesColor.darker(160)));
        for (const Statistics::Bar &bar : std::as_const(m_bars))
            set->append(double(bar.value));
        auto *series = new QBarSeries;
        series->setBarWidth(BarWidth);
        series->append(set);
        series->setLabelsVisible(true);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        series->setLabelsFormat(QStringLiteral("@value"));
        // Every digit of a year's takings, not "4.09433e+06".
        series->setLabelsPrecision(std::numeric_limits<qint64>::digits10);
        m_series = series;
    } else {
        QXYSeries *series = nullptr;
        if (m_type == Type::Point) {
            auto *points = new QScatterSeries;
            points->setMarkerSize(12);
            series = points;
        } else {
            series = new QLineSeries;
            series->setPen(QPen(SeriesColor, 3));
        }
        series->setColor(SeriesColor);
        // Point i sits at x = i, the same category positions as the bars, so the category axis
        // labels line up with the points.
        for (qsizetype i = 0; i < m_bars.size(); ++i)
            series->append(double(i), double(m_bars.at(i).value));
        // The values are written by updateOverlays(): the series' own point labels come
        // out garbled under some platforms' font engines.
        m_series = series;
    }
    chart->addSeries(m_series);
    m_series->attachAxis(categories);
    // The series must be attached to both axes so that mapToPosition(…, m_series) maps through
    // them.
    m_series->attachAxis(values);
    updateOverlays();
}

void StatisticsChart::clearOverlays()
{
    // Deleting a child graphics item also takes it out of the chart's scene.
    qDeleteAll(m_depthItems);
    m_depthItems.clear();
    qDeleteAll(m_valueItems);
    m_valueItems.clear();
}

void StatisticsChart::addValueMarks()
{
    // Bars show their values with the series' own labels and pie slices carry theirs, so only
    // points and lines get marks here.
    if (m_type != Type::Point && m_type != Type::Line)
        return;
    QChart *chart = this->chart();
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        const QPointF point = chart->mapToPosition(QPointF(double(i), double(m_bars.at(i).value)), m_series);
        auto *text = new QGraphicsSimpleTextItem(QString::number(m_bars.at(i).value), chart);
        text->setBrush(Qt::black);
        const QRectF box = text->boundingRect();
        // The text is centred on the point with its bottom edge 8 px above it; a 30 px wide text
        // at x 200 starts at x 185.
        text->setPos(point.x() - box.width() / 2, point.y() - box.height() - 8);
        // The marks are placed above the depth items so a shadow never covers a number.
        text->setZValue(DepthZ + 2);
        m_valueItems.append(text);
    }
}

// The values at points and line, and a drawn depth: each mark gets a darker side and top (bars), a darker rim
// under the pie, or a darker copy of the line and points set back and up.
void StatisticsChart::updateOverlays()
{
    clearOverlays();
    // A chart with no series or no bars gets neither value marks nor depth.
    if (!m_series || m_bars.isEmpty())
        return;
    // Value marks are drawn whether or not depth is on.
    addValueMarks();
    if (!m_depth)
        return;
    QChart *chart = this->chart();
    const QRectF plot = chart->plotArea();
    const auto add = [&](QGraphicsItem *item) {
        item->setParentItem(chart);
        item->setZValue(DepthZ);
        m_depthItems.append(item);
    };
    const QColor side = SeriesColor.darker(200);
    const QColor top = SeriesColor.darker(140);

    if (m_type == Type::Pie) {
        const auto *pie = static_cast<QPieSeries *>(m_series);
        // Example: size 0.65 in a 400×300 plot gives radius 97.5 and depth 24.375, so ellipses at
        // steps 24, 22, …, 2, twelve in all.
        const qreal radius = pie->pieSize() * qMin(plot.width(), plot.height()) / 2;
        const QPointF centre = plot.center();
        const qreal depth = radius * 0.25;
        // Each ellipse is the pie's circle moved down by step; they lie below the series, so only
        // their lower parts show as a rim. A depth under 1 draws none.
        for (int step = int(depth); step > 0; step -= 2) {
            auto *rim = new QGraphicsEllipseItem(
                QRectF(centre.x() - radius, centre.y() - radius + step, 2 * radius, 2 * radius));
            rim->setBrush(PieRim);
            rim->setPen(Qt::NoPen);
            add(rim);
        }
        return;
    }

    const QPointF origin = chart->mapToPosition(QPointF(0, 0), m_series);
    const QPointF oneStep = chart->mapToPosition(QPointF(1, 0), m_series);
    // The depth is a quarter of the drawn bar width, at least 4 px; categories 80 px apart give 80
    // × 0.5 × 0.25 = 10.
    const qreal depth = qMax<qreal>(4, (oneStep.x() - origin.x()) * BarWidth * 0.25);
    // Screen y grows downwards, so this offset points right and up.
    const QPointF back(depth, -depth);

    if (m_type == Type::Bar) {
        for (qsizetype i = 0; i < m_bars.size(); ++i) {
            const QPointF topLeft
                = chart->mapToPosition(QPointF(i - BarWidth / 2, double(m_bars.at(i).value)), m_series);
            const QPointF bottomRight = chart->mapToPosition(QPointF(i + BarWidth / 2, 0), m_series);
            const QPointF topRight(bottomRight.x(), topLeft.y());
            auto *sideFace = new QGraphicsPolygonItem(
                QPolygonF {topRight, topRight + back, bottomRight + back, bottomRight});
            sideFace->setBrush(side);
            sideFace->setPen(QPen(side.darker(130)));
            add(sideFace);
            auto *topFace
                = new QGraphicsPolygonItem(QPolygonF {topLeft, topLeft + back, topRight + back, topRight});
            topFace->setBrush(top);
            topFace->setPen(QPen(side.darker(130)));
            add(topFace);
        }
        return;
    }

    QPainterPath path;
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        const QPointF point
            = chart->mapToPosition(QPointF(double(i), double(m_bars.at(i).value)), m_series) + back;
        if (m_type == Type::Point) {
            auto *dot = new QGraphicsEllipseItem(QRectF(point.x() - 6, point.y() - 6, 12, 12));
            dot->setBrush(side);
            dot->setPen(Qt::NoPen);
            add(dot);
        } else if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    if (m_type == Type::Line) {
        auto *shadow = new QGraphicsPathItem(path);
        shadow->setPen(QPen(side, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        add(shadow);
    }
}

QImage StatisticsChart::picture()
{
    // RGB32 has no alpha channel, so the white fill gives the picture an opaque white ground.
    QImage image(viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Renders the view's visible area, overlays included, scaled to fill the image.
    render(&painter, QRectF(image.rect()), viewport()->rect());
    return image;
}

bool StatisticsChart::exportPicture()
{
    QFileDialog dialog(this);
    // Qt's own dialog, so the overwrite question and the type are the same everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(Statistics::ExportFilter.toString());
    // The suffix is appended only when the typed name has none.
    dialog.setDefaultSuffix(QStringLiteral("BMP"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().first();
    // The format is given explicitly, so the file is written as a bitmap whatever extension the
    // name has; on failure the page is told through exportFailed.
    if (picture().save(path, "BMP"))
        return true;
    emit exportFailed(path);
    return false;
}
