/*
 * Reads and writes Path.INI, whose second line names the database, as GB18030 text through
 * TextCodec, and reports every failure as a DbError. read() returns that line as written, and
 * resolve() then turns the bare default file name into a path in the program's folder.
 */
#include "data/PathIni.h"

#include "data/DbError.h"
#include "data/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace PathIni {

QString fileName()
{
    return QStringLiteral("Path.INI");
}

QString readError()
{
    return QStringLiteral("读取[Path.INI]文件出错");
}

QString read(const QString &programDir)
{
    QFile file(QDir(programDir).filePath(fileName()));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(readError(), file.errorString());
    QStringList lines;
    // A decoding error is thrown again under readError(), so callers see the same heading for
    // every read failure.
    try {
        lines = TextCodec::splitLines(TextCodec::fromGb18030(file.readAll()));
    } catch (const DbError &error) {
        throw DbError(readError(), error.message());
    }
    // A file holding only the header line fails here.
    if (lines.size() < 2)
        throw DbError(readError(), QStringLiteral("文件少于两行"));
    return lines.at(1);
}

void write(const QString &programDir, const QString &databasePath)
{
    const QString path = QDir(programDir).filePath(fileName());
    // Written aside and renamed over the old file: a failed write never leaves
    // a half file that would stop the next start.
    QSaveFile file(path);
    const QByteArray bytes
        = TextCodec::toGb18030(TextCodec::joinLines({QStringLiteral("[数据库路径]"), databasePath}));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DbError(QStringLiteral("无法保存[Path.INI]文件：%1").arg(path), file.errorString());
}

QString resolve(const QString &programDir, const QString &writtenPath)
{
    // Only these two spellings match; "projdata.fdm" is returned unchanged.
    if (writtenPath == u"ProjData.fdm" || writtenPath == u"ProjData.FDM")
        return QDir(programDir).filePath(writtenPath);
    return writtenPath;
}

} // namespace PathIni
