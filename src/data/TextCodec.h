#pragma once

#include <QByteArray>
#include <QString>

// GB18030 through iconv: GBK files of older installations read unchanged, and no
// character is ever lost on the way back (GB18030 covers all of Unicode).
namespace TextCodec {

QByteArray toGb18030(const QString &text);
// Throws DbError when the bytes are not valid GB18030.
QString fromGb18030(const QByteArray &bytes);

// Lines of a CR LF (or LF) text file.
QStringList splitLines(const QString &text);
QString joinLines(const QStringList &lines); // each line ends with CR LF

} // namespace TextCodec
