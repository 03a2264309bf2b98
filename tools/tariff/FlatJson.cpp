/*
 * Parses one line holding a flat JSON object and hands each key/value pair to a callback as soon
 * as it is read. The public readObject builds a Reader that walks a byte view with a single
 * cursor, m_pos, which every helper advances; errors report m_pos + 1 as a 1-based byte offset.
 * Strings are decoded to UTF-8 with their escapes resolved. Numbers are checked against JSON's
 * grammar but passed on as their original text. Anything but blanks after the closing brace is
 * refused.
 */
#include "FlatJson.h"

#include "data/DbError.h"

#include <string>

namespace FlatJson {

namespace {

class Reader
{
public:
    explicit Reader(QByteArrayView text)
        : m_text(text)
    {
    }

    // Each member is delivered as soon as its value is read, so the callback may already have run
    // for earlier members when a later one throws. Duplicate keys are passed on each time, in
    // order.
    void readObject(const std::function<void(QByteArrayView, const QString &)> &member)
    {
        skipBlanks();
        expect('{');
        skipBlanks();
        // An empty object "{}" never calls member.
        if (peek() == '}') {
            ++m_pos;
        } else {
            for (;;) {
                skipBlanks();
                const std::string key = readString();
                skipBlanks();
                expect(':');
                skipBlanks();
                // The first character picks the value kind; true, false, null, objects and arrays
                // all reach the error branch.
                const char c = peek();
                QString value;
                if (c == '"') {
                    const std::string text = readString();
                    value = QString::fromUtf8(text.data(), qsizetype(text.size()));
                } else if (c == '-' || (c >= '0' && c <= '9'))
                    value = readNumber();
                else
                    throw DbError(QStringLiteral("参数 %1 的值必须是文本或数字")
                                      .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
                // The key view points into the local std::string, so it is valid only during the
                // call.
                member(QByteArrayView(key.data(), qsizetype(key.size())), value);
                skipBlanks();
                // A comma must be followed by another member: with "{"a":1,}" the loop reaches
                // readString at '}' and fails in expect('"').
                if (peek() == ',') {
                    ++m_pos;
                    continue;
                }
                expect('}');
                break;
            }
        }
        skipBlanks();
        // Trailing text, such as a second object on the same line, makes the whole line malformed.
        if (m_pos != m_text.size())
            malformed();
    }

private:
    // Past the end this returns '\0', which matches no character the grammar expects, so callers
    // need no separate bounds check.
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }

    [[noreturn]] void malformed() const
    {
        throw DbError(QStringLiteral("此行不是有效的JSON对象（第%1个字节处）").arg(m_pos + 1));
    }

    void expect(char c)
    {
        if (peek() != c)
            malformed();
        ++m_pos;
    }

    // Only JSON's four whitespace characters count as blanks.
    void skipBlanks()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                return;
            ++m_pos;
        }
    }

    // Consumes one character, and steps back before failing so that the reported offset points at
    // the bad digit.
    int hexDigit()
    {
        const char c = peek();
        ++m_pos;
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        --m_pos;
        malformed();
    }

    // Reads four hex digits, most significant first: "00e9" gives 0xE9 (233).
    char32_t readHex4()
    {
        char32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value * 16 + char32_t(hexDigit());
        return value;
    }

    // Standard UTF-8 encoding of one code point: 0xE9 becomes the two bytes 0xC3 0xA9, and 0x1F600
    // becomes four bytes.
    static void appendUtf8(std::string &out, char32_t cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // The string's content as UTF-8, escapes resolved.
    std::string readString()
    {
        expect('"');
        std::string out;
        // Unescaped bytes are copied in runs. runStart marks the start of the current run, which
        // is appended when an escape or the closing quote is reached.
        qsizetype runStart = m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                malformed();
            const char c = m_text[m_pos];
            if (c == '"') {
                out.append(m_text.data() + runStart, size_t(m_pos - runStart));
                ++m_pos;
                return out;
            }
            // Raw control characters, tab and newline included, must be escaped inside JSON
            // strings.
            if (static_cast<unsigned char>(c) < 0x20)
                malformed();
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            out.append(m_text.data() + runStart, size_t(m_pos - runStart));
            ++m_pos;
            // At the end of the text peek gives '\0', which falls to the default branch and fails.
            const char e = peek();
            ++m_pos;
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                char32_t cp = readHex4();
                if (cp >= 0xD800 && cp <= 0xDBFF && peek() == '\\' && m_pos + 1 < m_text.size()
                    && m_text[m_pos + 1] == 'u') {
                    const qsizetype back = m_pos;
                    m_pos += 2;
                    const char32_t low = readHex4();
                    // If the second escape is not a low surrogate, the cursor goes back to its
                    // backslash so that escape is read again on its own, and the high one becomes
                    // U+FFFD.
                    if (low >= 0xDC00 && low <= 0xDFFF)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else
                        m_pos = back;
                }
                // A lone surrogate cannot be written as UTF-8: the replacement character.
                if (cp >= 0xD800 && cp <= 0xDFFF)
                    cp = 0xFFFD;
                appendUtf8(out, cp);
                break;
            }
            default:
                // Steps back to the unknown escape letter so the error offset points at it.
                --m_pos;
                malformed();
            }
            // The next run starts just after the escape that was resolved.
            runStart = m_pos;
        }
    }

    // Requires at least one digit.
    void digits()
    {
        const qsizetype start = m_pos;
        while (peek() >= '0' && peek() <= '9')
            ++m_pos;
        if (m_pos == start)
            malformed();
    }

    // JSON's number grammar; the value is kept as written.
    QString readNumber()
    {
        const qsizetype start = m_pos;
        if (peek() == '-')
            ++m_pos;
        // A leading zero is taken alone, so "01" stops after the "0"; the "1" then fails the
        // comma-or-brace check in readObject.
        if (peek() == '0')
            ++m_pos;
        else
            digits();
        // A fraction or an exponent needs digits after it, so "1." and "1e" are refused.
        if (peek() == '.') {
            ++m_pos;
            digits();
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            digits();
        }
        // Every accepted character is ASCII, so the Latin-1 conversion is exact.
        return QString::fromLatin1(m_text.sliced(start, m_pos - start));
    }

    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

} // namespace

// Each call builds a fresh Reader, so no state carries over from one line to the next.
void readObject(QByteArrayView line,
                const std::function<void(QByteArrayView key, const QString &value)> &member)
{
    Reader(line).readObject(member);
}

} // namespace FlatJson
