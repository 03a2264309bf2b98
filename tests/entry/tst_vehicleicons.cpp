/*
 * Checks how VehicleIcons finds and loads vehicle icons kept in a folder named by
 * VehicleIcons::folderName() under a program directory. Each test builds a throwaway program
 * directory with QTemporaryDir and writes one-colour 32×32 ICO files into it with writeIcon. It
 * then hands the directory path to VehicleIcons::files or VehicleIcons::load. names() cuts the
 * returned paths down to bare file names, so expected lists need not know the temporary path.
 * shippedIcons instead reads the real resources folder found through the CARPARK_TEST_SOURCE
 * environment variable, so that variable must be set for it.
 */
#include "entry/VehicleIcons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class TestVehicleIcons : public QObject
{
    Q_OBJECT

private slots:
    void iconFiles_data();
    void iconFiles();
    void iconsInNumberOrder();
    void shippedIcons();
};

namespace {

// An icon whose picture is one colour, so the test can tell them apart.
bool writeIcon(const QString &path, const QColor &colour)
{
    // ARGB32 keeps an alpha channel, and the single fill colour is what iconsInNumberOrder samples
    // at (5, 5) to tell which file a loaded icon came from.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    // The format is named explicitly, so an upper-case name such as "2.ICO" is still written as an
    // icon; a false return fails the caller's QVERIFY.
    return image.save(path, "ICO");
}

QStringList names(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths)
        result.append(QFileInfo(path).fileName());
    return result;
}

} // namespace

void TestVehicleIcons::iconFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("icons");

    // Files are created out of order, so the expected list shows that files() sorts by name rather
    // than returning directory order.
    QTest::newRow("name order") << QStringList {u"03bus.ico"_qs, u"01car.ico"_qs, u"02van.ico"_qs}
                                << QStringList()
                                << QStringList {u"01car.ico"_qs, u"02van.ico"_qs, u"03bus.ico"_qs};
    QTest::newRow("extension in any case")
        << QStringList {u"b.ICO"_qs, u"a.Ico"_qs, u"c.ico"_qs} << QStringList()
        << QStringList {u"a.Ico"_qs, u"b.ICO"_qs, u"c.ico"_qs};
    // The expected order ambulance, Bus, car ignores letter case; a plain code-unit sort would put
    // "Bus" first, because upper-case letters sort before lower-case ones.
    QTest::newRow("letter case does not reorder")
        << QStringList {u"Bus.ico"_qs, u"car.ico"_qs, u"ambulance.ico"_qs} << QStringList()
        << QStringList {u"ambulance.ico"_qs, u"Bus.ico"_qs, u"car.ico"_qs};
    // Only names ending in ".ico" count: a bare "ico" with no dot and "car.ico.bak" are both left
    // out.
    QTest::newRow("other files left out")
        << QStringList {u"car.ico"_qs, u"car.png"_qs, u"readme.txt"_qs, u"ico"_qs, u"car.ico.bak"_qs}
        << QStringList() << QStringList {u"car.ico"_qs};
    // "van.ico" is created as a folder, so a directory that looks like an icon is skipped, and
    // "old/bus.ico" shows that sub-folders are not searched.
    QTest::newRow("folders left out, also inside")
        << QStringList {u"car.ico"_qs, u"old/bus.ico"_qs} << QStringList {u"old"_qs, u"van.ico"_qs}
        << QStringList {u"car.ico"_qs};
    QTest::newRow("empty folder") << QStringList() << QStringList() << QStringList();
}

void TestVehicleIcons::iconFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QTemporaryDir program;
    QVERIFY(program.isValid());
    const QDir icons(program.filePath(VehicleIcons::folderName()));
    // mkpath(".") creates the icon folder itself even when a row lists no sub-folders, so the
    // "empty folder" row tests a folder that exists but is empty.
    QVERIFY(icons.mkpath(QStringLiteral(".")));
    for (const QString &folder : folders)
        QVERIFY(icons.mkpath(folder));
    for (const QString &file : files)
        QVERIFY(writeIcon(icons.filePath(file), Qt::red));

    const QStringList found = VehicleIcons::files(program.path());

    QTEST(names(found), "icons");
    // Every returned path must be a full path directly inside the icon folder, never inside one of
    // its sub-folders.
    for (const QString &path : found)
        QCOMPARE(QFileInfo(path).absolutePath(), icons.absolutePath());
}

void TestVehicleIcons::iconsInNumberOrder()
{
    QTemporaryDir program;
    QVERIFY(program.isValid());
    QVERIFY(QDir(program.path()).mkdir(VehicleIcons::folderName()));
    const QDir icons(program.filePath(VehicleIcons::folderName()));
    QVERIFY(writeIcon(icons.filePath(u"2.ICO"_qs), Qt::green));
    QVERIFY(writeIcon(icons.filePath(u"1.ico"_qs), Qt::red));
    // 3.ico holds plain text, so it cannot decode as an image.
    QFile broken(icons.filePath(u"3.ico"_qs));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not an icon");
    broken.close();
    QVERIFY(writeIcon(icons.filePath(u"4.ico"_qs), Qt::blue));

    // The files are written out of order and with mixed extension case, yet they must load as 1,
    // 2, 3, 4.
    const QList<QIcon> loaded = VehicleIcons::load(program.path());

    // A broken file keeps its number: the fourth icon is still the fourth.
    QCOMPARE(loaded.size(), 4);
    QCOMPARE(loaded[0].pixmap(32, 32).toImage().pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(loaded[1].pixmap(32, 32).toImage().pixelColor(5, 5), QColor(Qt::green));
    // A file that does not decode still takes its place in the list, as an icon with a null
    // pixmap.
    QVERIFY(loaded[2].pixmap(32, 32).isNull());
    QCOMPARE(loaded[3].pixmap(32, 32).toImage().pixelColor(5, 5), QColor(Qt::blue));

    // Icons added while the program runs appear at the next load.
    QVERIFY(writeIcon(icons.filePath(u"5.ico"_qs), Qt::yellow));
    // The fifth file is found by a second call, so load reads the folder again each time.
    QCOMPARE(VehicleIcons::load(program.path()).size(), 5);
    // A program directory without the icon folder yields an empty list rather than an error.
    QVERIFY(VehicleIcons::load(program.filePath(u"missing"_qs)).isEmpty());
}

// The icons shipped with the program: 32×32 pictures, the first three for the
// categories a new database starts with (小车, 摩托, 大车).
void TestVehicleIcons::shippedIcons()
{
    const QString resources = qEnvironmentVariable("CARPARK_TEST_SOURCE") + u"/resources"_qs;
    const QStringList files = VehicleIcons::files(resources);
    QCOMPARE(names(files).mid(0, 3),
             (QStringList {u"01car.ico"_qs, u"02motorbike.ico"_qs, u"03truck.ico"_qs}));
    QVERIFY(files.size() >= 5);
    for (const QString &file : files) {
        const QImage icon(file);
        QCOMPARE(icon.size(), QSize(32, 32));
        // The file name goes into the failure message; a transparent corner pixel shows the
        // picture has a see-through background.
        QVERIFY2(icon.hasAlphaChannel() && icon.pixelColor(0, 0).alpha() == 0, qPrintable(file));
    }
}

QTEST_MAIN(TestVehicleIcons)
#include "tst_vehicleicons.moc"
