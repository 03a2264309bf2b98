/*
 * Checks PhotoFiles in a temporary folder laid out as a program folder and a shared folder, each
 * with images/. It covers filing the pending temp.jpg under a plate's name, refusing plates that
 * contain path separators, bare dots or control characters, and finding a vehicle's photo either
 * locally or in images/ beside the database file. Each row writes its input files, makes one
 * PhotoFiles call and reads the files back.
 */
#include "entry/PhotoFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// A program folder with images/, and the database's folder beside it.
class TestPhotoFiles : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new temporary folder for each test; the previous one is removed when the unique_ptr
        // replaces it.
        m_dir = std::make_unique<QTemporaryDir>();
        QDir(m_dir->path()).mkpath(u"program/images"_s);
        QDir(m_dir->path()).mkpath(u"shared/images"_s);
    }

    void storePending_data();
    void storePending();
    void hostilePlateStaysOutOfTheFileSystem_data();
    void hostilePlateStaysOutOfTheFileSystem();
    void releasePhoto_data();
    void releasePhoto();

private:
    QString program() const { return m_dir->filePath(u"program"_s); }
    QString file(const QString &relative) const { return m_dir->filePath(relative); }
    void write(const QString &relative, const QByteArray &content) const
    {
        QFile f(file(relative));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read(const QString &relative) const
    {
        QFile f(file(relative));
        // The marker lets an absent file be told apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPhotoFiles::storePending_data()
{
    QTest::addColumn<QByteArray>("pending"); // "<missing>": no photo was taken
    QTest::addColumn<QByteArray>("older"); // the plate's photo before; "<missing>": none
    QTest::addColumn<QString>("plate");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QByteArray>("after");

    // The pending temp.jpg is moved to the plate's name, replacing any older photo. An empty file
    // still counts as a photo. With no pending file nothing is stored, and the old photo stays.
    QTest::newRow("renamed") << "new"_ba
                             << "<missing>"_ba << u"粤B12345"_s << true << "new"_ba;
    QTest::newRow("replaces an older photo") << "new"_ba
                                             << "old"_ba << u"粤B12345"_s << true << "new"_ba;
    QTest::newRow("empty file is filed as it is") << ""_ba
                                                  << "<missing>"_ba << u"粤B12345"_s << true << ""_ba;
    QTest::newRow("no photo waits") << "<missing>"_ba
                                    << "old"_ba << u"粤B12345"_s << false << "old"_ba;
    // An empty plate files the photo as .jpg, with no name before the extension.
    QTest::newRow("empty plate: the bare name") << "new"_ba
                                                << "<missing>"_ba << QString() << true << "new"_ba;
}

void TestPhotoFiles::storePending()
{
    QFETCH(QByteArray, pending);
    QFETCH(QByteArray, older);
    QFETCH(QString, plate);
    const QString target = u"program/images/"_s + plate + u".jpg"_s;
    if (pending != "<missing>")
        write(u"program/images/temp.jpg"_s, pending);
    if (older != "<missing>")
        write(target, older);

    const PhotoFiles photos(program());
    QTEST(photos.storePendingAs(plate), "stored");
    QTEST(read(target), "after");
    // The pending file is gone in every row, including the one where none was written.
    QVERIFY(!QFile::exists(photos.pendingPhoto()));
}

void TestPhotoFiles::hostilePlateStaysOutOfTheFileSystem_data()
{
    QTest::addColumn<QString>("plate");
    QTest::newRow("slash") << u"../../evil"_s;
    QTest::newRow("slash alone") << u"a/b"_s;
    QTest::newRow("backslash") << u"..\\program"_s;
    QTest::newRow("dots") << u".."_s;
    QTest::newRow("newline") << u"粤B1\n"_s;
    QTest::newRow("nul") << QString(u"粤B1\0x"_s);
}

void TestPhotoFiles::hostilePlateStaysOutOfTheFileSystem()
{
    QFETCH(QString, plate);
    write(u"program/images/temp.jpg"_s, "new");
    const PhotoFiles photos(program());
    // All four calls refuse: isSafePlate is false, photoOf and releasePhoto return empty paths,
    // and storePendingAs returns false.
    QVERIFY(!PhotoFiles::isSafePlate(plate));
    QCOMPARE(photos.photoOf(plate), QString());
    QVERIFY(!photos.storePendingAs(plate));
    QCOMPARE(photos.releasePhoto(plate, file(u"shared/ProjData.fdm"_s)), QString());
    // The photo still waits, and nothing else appeared anywhere.
    QCOMPARE(read(u"program/images/temp.jpg"_s), "new"_ba);
    // Only temp.jpg remains in images/, and the test folder's top level has no files.
    QCOMPARE(QDir(file(u"program/images"_s)).entryList(QDir::Files), QStringList {u"temp.jpg"_s});
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

void TestPhotoFiles::releasePhoto_data()
{
    // A non-empty local photo is shown. An empty local file sends the lookup to images/ beside the
    // database file. No local file, or a postgresql URL as the database, gives no photo even when
    // a shared one exists.
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QByteArray>("shared");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("shown"); // relative to the test folder; empty: none

    const QString file = u"shared/ProjData.fdm"_s;
    QTest::newRow("local photo") << "jpg"_ba
                                 << "other"_ba << file << u"program/images/粤B1.jpg"_s;
    QTest::newRow("empty local: the database's folder") << ""_ba
                                                        << "jpg"_ba << file << u"shared/images/粤B1.jpg"_s;
    QTest::newRow("empty local, none shared") << ""_ba
                                              << "<missing>"_ba << file << QString();
    QTest::newRow("no local photo") << "<missing>"_ba
                                    << "jpg"_ba << file << QString();
    QTest::newRow("empty local, server database") << ""_ba
                                                  << "jpg"_ba << u"postgresql://u@h:5432/db"_s << QString();
}

void TestPhotoFiles::releasePhoto()
{
    QFETCH(QByteArray, local);
    QFETCH(QByteArray, shared);
    QFETCH(QString, database);
    QFETCH(QString, shown);
    if (local != "<missing>")
        write(u"program/images/粤B1.jpg"_s, local);
    if (shared != "<missing>")
        write(u"shared/images/粤B1.jpg"_s, shared);
    // A URL is passed unchanged; a file database gets a path inside the test folder.
    const QString databasePath = database.startsWith(u"postgresql") ? database : file(database);
    const QString photo = PhotoFiles(program()).releasePhoto(u"粤B1"_s, databasePath);
    // cleanPath on both sides, so separators and redundant parts do not affect the comparison.
    QCOMPARE(QDir::cleanPath(photo), shown.isEmpty() ? QString() : QDir::cleanPath(file(shown)));
}

QTEST_GUILESS_MAIN(TestPhotoFiles)
#include "tst_PhotoFiles.moc"
