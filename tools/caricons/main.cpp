// Draws the vehicle icons of the in-lot list and writes them as 32×32 .ico files.
// The icons are committed in resources/CarIco; run this again only to change them:
//   carpark-caricons resources/CarIco
// A category's icon number is the position of its file in name order, so the
// names begin with that number and a new icon goes at the end.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

constexpr int Size = 32;

QColor outline()
{
    return QColor(40, 40, 40);
}

void wheel(QPainter &p, QPointF centre, qreal radius)
{
    p.setPen(QPen(outline(), 1.0));
    p.setBrush(QColor(30, 30, 30));
    p.drawEllipse(centre, radius, radius);
    p.setBrush(QColor(190, 190, 190));
    p.drawEllipse(centre, radius * 0.45, radius * 0.45);
}

void windowPane(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 230, 250));
    p.drawRect(r);
}

void body(QPainter &p, const QPainterPath &shape, const QColor &colour)
{
    p.setPen(QPen(outline(), 1.0));
    p.setBrush(colour);
    p.drawPath(shape);
}

// 小车: a saloon seen from the side.
void car(QPainter &p)
{
    QPainterPath shape;
    shape.moveTo(2, 22);
    shape.lineTo(2, 17);
    shape.lineTo(8, 15.5);
    shape.lineTo(12, 10);
    shape.lineTo(22, 10);
    shape.lineTo(26, 15.5);
    shape.lineTo(30, 16.5);
    shape.lineTo(30, 22);
    shape.closeSubpath();
    body(p, shape, QColor(40, 110, 210));
    QPainterPath glass;
    glass.moveTo(10, 15.5);
    glass.lineTo(13, 11.5);
    glass.lineTo(16.5, 11.5);
    glass.lineTo(16.5, 15.5);
    glass.closeSubpath();
    glass.moveTo(18, 15.5);
    glass.lineTo(18, 11.5);
    glass.lineTo(21.5, 11.5);
    glass.lineTo(24, 15.5);
    glass.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 230, 250));
    p.drawPath(glass);
    wheel(p, {8.5, 22.5}, 3.5);
    wheel(p, {23.5, 22.5}, 3.5);
}

// 摩托: a motorcycle.
void motorbike(QPainter &p)
{
    wheel(p, {7, 23}, 5);
    wheel(p, {25, 23}, 5);
    p.setPen(QPen(QColor(200, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath frame;
    frame.moveTo(7, 23);
    frame.lineTo(13, 15);
    frame.lineTo(21, 15);
    frame.lineTo(25, 23);
    frame.moveTo(21, 15);
    frame.lineTo(22, 10);
    p.drawPath(frame);
    p.setPen(QPen(outline(), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 10), QPointF(25, 9));
    QPainterPath engine;
    engine.addRoundedRect(QRectF(11.5, 16, 8, 5.5), 1.5, 1.5);
    body(p, engine, QColor(90, 90, 90));
    QPainterPath tank;
    tank.addRoundedRect(QRectF(16, 12, 6, 4), 2, 2);
    body(p, tank, QColor(200, 40, 40));
    body(
        p,
        [] {
            QPainterPath seat;
            seat.addRoundedRect(QRectF(10, 12, 8, 3), 1.5, 1.5);
            return seat;
        }(),
        QColor(50, 50, 50));
}

// 大车: a lorry with a cab and a cargo box.
void truck(QPainter &p)
{
    QPainterPath box;
    box.addRect(QRectF(1.5, 7, 19, 15));
    body(p, box, QColor(235, 140, 30));
    QPainterPath cab;
    cab.moveTo(21.5, 22);
    cab.lineTo(21.5, 11);
    cab.lineTo(27, 11);
    cab.lineTo(30.5, 16);
    cab.lineTo(30.5, 22);
    cab.closeSubpath();
    body(p, cab, QColor(60, 140, 70));
    windowPane(p, QRectF(23, 12.5, 4, 3.5));
    wheel(p, {6.5, 23}, 3.5);
    wheel(p, {14, 23}, 3.5);
    wheel(p, {26, 23}, 3.5);
}

// 面包车: a van.
void van(QPainter &p)
{
    QPainterPath shape;
    shape.moveTo(2, 22);
    shape.lineTo(2, 8);
    shape.lineTo(22, 8);
    shape.lineTo(29, 15);
    shape.lineTo(30, 22);
    shape.closeSubpath();
    body(p, shape, QColor(240, 240, 240));
    windowPane(p, QRectF(5, 10.5, 6, 4.5));
    windowPane(p, QRectF(13, 10.5, 6, 4.5));
    QPainterPath windscreen;
    windscreen.moveTo(21, 10.5);
    windscreen.lineTo(22.5, 10.5);
    windscreen.lineTo(26.5, 15);
    windscreen.lineTo(21, 15);
    windscreen.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 230, 250));
    p.drawPath(windscreen);
    wheel(p, {8, 22.5}, 3.5);
    wheel(p, {24, 22.5}, 3.5);
}

// 客车: a bus with a row of windows.
void bus(QPainter &p)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(1.5, 7, 29, 15), 2.5, 2.5);
    body(p, shape, QColor(245, 200, 30));
    for (int i = 0; i < 5; ++i)
        windowPane(p, QRectF(3.5 + i * 5, 9.5, 4, 5));
    windowPane(p, QRectF(27.5, 9.5, 2, 8));
    wheel(p, {7.5, 22.5}, 3.5);
    wheel(p, {24.5, 22.5}, 3.5);
}

// 出租车: a saloon with the roof sign.
void taxi(QPainter &p)
{
    car(p);
    QPainterPath sign;
    sign.addRect(QRectF(14, 6.5, 5, 3));
    body(p, sign, QColor(250, 220, 40));
    QPainterPath stripe;
    stripe.addRect(QRectF(2.5, 17, 27, 2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 220, 40));
    p.drawPath(stripe);
}

struct Icon
{
    const char *file;
    std::function<void(QPainter &)> draw;
};

} // namespace

int main(int argc, char *argv[])
{
    // Only image painting: no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: carpark-caricons <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    // The first three follow the categories a new database starts with.
    const Icon icons[] = {
        {"01car.ico", car}, {"02motorbike.ico", motorbike}, {"03truck.ico", truck}, {"04van.ico", van},
        {"05bus.ico", bus}, {"06taxi.ico", taxi},
    };
    for (const Icon &icon : icons) {
        QImage image(Size, Size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            icon.draw(p);
        }
        const QString path = out.filePath(QString::fromLatin1(icon.file));
        QImageWriter writer(path, "ico");
        if (!writer.write(image)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}
