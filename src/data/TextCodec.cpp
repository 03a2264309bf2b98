#include "data/TextCodec.h"

#include "data/DbError.h"

#include <QStringList>

#include <cerrno>
#include <iconv.h>

namespace {

// Converts `input` between two encodings; returns false on an invalid sequence.
bool convert(const char *to, const char *from, const QByteArray &input, QByteArray *output)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    QByteArray out;
    out.resize(input.size() * 2 + 16);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = size_t(input.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
            continue;
        if (errno == E2BIG) {
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        ok = false; // EILSEQ or EINVAL: broken or truncated input
        break;
    }
    iconv_close(cd);
    if (!ok)
        return false;
    out.resize(outPtr - out.data());
    *output = out;
    return true;
}

} // namespace

namespace TextCodec {

QByteArray toGb18030(const QString &text)
{
    QByteArray result;
    // GB18030 covers every Unicode code point, so this cannot fail on valid UTF-8.
    if (!convert("GB18030", "UTF-8", text.toUtf8(), &result))
        throw DbError(QStringLiteral("文本无法转换为GB18030编码"));
    return result;
}

QString fromGb18030(const QByteArray &bytes)
{
    QByteArray utf8;
    if (!convert("UTF-8", "GB18030", bytes, &utf8))
        throw DbError(QStringLiteral("文件不是GBK/GB18030编码的文本"));
    return QString::fromUtf8(utf8);
}

QStringList splitLines(const QString &text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line does not start another
    return lines;
}

QString joinLines(const QStringList &lines)
{
    QString result;
    for (const QString &line : lines)
        result += line + QStringLiteral("\r\n");
    return result;
}

} // namespace TextCodec
