/*
 * Reads a statement's tokens to learn which column each :placeholder is bound for, and turns bound
 * values into the form those columns store. tokenize() splits the SQL into names, placeholders,
 * operators, punctuation and literals, and folds "t.column" into the column. mapInsert() pairs an
 * INSERT's column list with its VALUES positions, and columnsOf() then adds comparisons and
 * BETWEEN for the placeholders still unmapped. insertTarget() reuses the same tokens to get an
 * INSERT's table and columns. toStored() converts by column type, using parseInteger() for
 * integers and canonicalDateTime() for typed date-times.
 */
#include "data/BoundValues.h"

#include "data/DateTimeText.h"
#include "data/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace {

// One lexical unit. text is the unquoted name for identifiers, the name with its colon for
// placeholders, and the word for numbers. It is empty for string literals, whose content never
// matters here.
struct Token
{
    enum Kind
    {
        Identifier,
        Placeholder,
        Operator,
        Punctuation,
        Literal
    } kind;
    QString text;
};

bool isWordChar(QChar c)
{
    // Code points above ASCII count as word characters, so Chinese names such as 名称 tokenize as
    // one identifier and can also form part of a placeholder name.
    return c.isLetterOrNumber() || c == u'_' || c.unicode() > 0x7f;
}

QList<Token> tokenize(const QString &sql)
{
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'') { // string literal, '' inside
            // Scans to the closing quote and steps over a doubled '' inside. An unterminated
            // literal runs to the end of the text, and i = end + 1 then ends the loop.
            qsizetype end = i + 1;
            while (end < n) {
                if (sql.at(end) == u'\'') {
                    if (end + 1 < n && sql.at(end + 1) == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            tokens.append(Token {Token::Literal, QString()});
            i = end + 1;
        } else if (c == u'"' || c == u'[') { // quoted identifier
            // Double-quoted names unescape a doubled quote; bracketed names end at the first ].
            const QChar close = c == u'"' ? u'"' : u']';
            QString name;
            qsizetype end = i + 1;
            while (end < n) {
                if (sql.at(end) == close) {
                    if (close == u'"' && end + 1 < n && sql.at(end + 1) == u'"') {
                        name += u'"';
                        end += 2;
                        continue;
                    }
                    break;
                }
                name += sql.at(end++);
            }
            tokens.append(Token {Token::Identifier, name});
            i = end + 1;
        } else if (c == u':' && i + 1 < n && isWordChar(sql.at(i + 1)) && (i == 0 || sql.at(i - 1) != u':')) {
            qsizetype end = i + 1;
            while (end < n && isWordChar(sql.at(end)))
                ++end;
            tokens.append(Token {Token::Placeholder, sql.mid(i, end - i)});
            i = end;
        } else if (isWordChar(c)) {
            qsizetype end = i;
            while (end < n && isWordChar(sql.at(end)))
                ++end;
            const QString word = sql.mid(i, end - i);
            // A number is a value, not a name.
            tokens.append(Token {word.at(0).isDigit() ? Token::Literal : Token::Identifier, word});
            i = end;
        } else if (c == u'<' || c == u'>' || c == u'=' || c == u'!') {
            qsizetype end = i + 1;
            while (end < n && (sql.at(end) == u'=' || sql.at(end) == u'>'))
                ++end;
            tokens.append(Token {Token::Operator, sql.mid(i, end - i)});
            i = end;
        } else {
            tokens.append(Token {Token::Punctuation, QString(c)});
            ++i;
        }
    }
    // "t.column" names the column.
    QList<Token> merged;
    // Example: the tokens a . b become the single identifier b. The dot is dropped only when it
    // stands between two identifiers.
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (tokens[k].kind == Token::Punctuation && tokens[k].text == u"." && !merged.isEmpty()
            && merged.last().kind == Token::Identifier && k + 1 < tokens.size()
            && tokens[k + 1].kind == Token::Identifier) {
            merged.last() = tokens[k + 1];
            ++k;
            continue;
        }
        merged.append(tokens[k]);
    }
    return merged;
}

bool isKeyword(const Token &token, QStringView word)
{
    return token.kind == Token::Identifier && token.text.compare(word, Qt::CaseInsensitive) == 0;
}

bool isPunctuation(const Token &token, QStringView text)
{
    return token.kind == Token::Punctuation && token.text == text;
}

// A name that can be a column: not one of the words that end a comparison's left side.
bool isColumnName(const Token &token)
{
    if (token.kind != Token::Identifier)
        return false;
    static const QStringList keywords
        = {QStringLiteral("and"),   QStringLiteral("or"),  QStringLiteral("not"),
           QStringLiteral("where"), QStringLiteral("set"), QStringLiteral("null")};
    // Compared lowercased, so WHERE or Null are excluded as well. Any other identifier passes,
    // including other keywords.
    return !keywords.contains(token.text.toLower());
}

// Takes the first parenthesis of the statement as the column list. Without a column list, that
// parenthesis is a VALUES tuple, no "values" keyword follows it, and nothing is mapped by
// position.
void mapInsert(const QList<Token> &tokens, QHash<QString, QString> &columns)
{
    // insert into T ( c1 , c2 ... ) values ( e1 , e2 ... ) [, ( ... )]
    qsizetype i = 0;
    while (i < tokens.size() && !isPunctuation(tokens[i], u"("))
        ++i;
    QStringList names;
    for (++i; i < tokens.size() && !isPunctuation(tokens[i], u")"); ++i) {
        if (tokens[i].kind == Token::Identifier)
            names.append(tokens[i].text);
    }
    while (i < tokens.size() && !isKeyword(tokens[i], u"values"))
        ++i;
    // Every row of a multi-row VALUES list maps position by position.
    int depth = 0;
    int position = 0;
    bool lone = true; // the current item is one placeholder and nothing else
    QString placeholder;
    // Maps the item just ended only when it held a single placeholder and its position has a
    // column. For example, (:a, :b + 1) maps :a to the first column and leaves :b unmapped here.
    auto closeItem = [&] {
        if (lone && !placeholder.isEmpty() && position < names.size())
            columns.insert(placeholder, names.at(position));
        placeholder.clear();
        lone = true;
    };
    for (++i; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (isPunctuation(t, u"(")) {
            // Depth 1 opens a row, so positions restart and every row maps against the same column
            // list. A deeper parenthesis, such as a function call, spoils the current item.
            if (++depth == 1) {
                position = 0;
                placeholder.clear();
                lone = true;
                continue;
            }
            lone = false;
        } else if (isPunctuation(t, u")")) {
            if (--depth == 0) {
                closeItem();
                continue;
            }
        } else if (depth == 1 && isPunctuation(t, u",")) {
            closeItem();
            ++position;
            continue;
        }
        if (depth >= 1) {
            // A placeholder counts only as the item's first token. Any second token clears lone,
            // including tokens inside nested parentheses.
            if (t.kind == Token::Placeholder && placeholder.isEmpty() && depth == 1)
                placeholder = t.text;
            else
                lone = false;
        }
    }
}

} // namespace

namespace BoundValues {

// INSERT positions are mapped first and take precedence. Each placeholder keeps the first column
// found for it. Example: "update 月卡表 set 余额=:v where 卡号=:k" maps :v to 余额 and :k to 卡号.
QHash<QString, QString> columnsOf(const QString &sql)
{
    const QList<Token> tokens = tokenize(sql);
    QHash<QString, QString> columns;
    if (!tokens.isEmpty() && isKeyword(tokens.first(), u"insert"))
        mapInsert(tokens, columns);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Placeholder || columns.contains(tokens[i].text))
            continue;
        const QString &name = tokens[i].text;
        // column <op> :p
        if (i >= 2 && tokens[i - 1].kind == Token::Operator && isColumnName(tokens[i - 2])) {
            columns.insert(name, tokens[i - 2].text);
            continue;
        }
        // :p <op> column
        if (i + 2 < tokens.size() && tokens[i + 1].kind == Token::Operator && isColumnName(tokens[i + 2])) {
            columns.insert(name, tokens[i + 2].text);
            continue;
        }
        // column between :a and :b
        if (i >= 2 && isKeyword(tokens[i - 1], u"between") && isColumnName(tokens[i - 2])) {
            columns.insert(name, tokens[i - 2].text);
            continue;
        }
        // The upper bound of BETWEEN: from :b the code steps back through AND, the lower
        // placeholder and BETWEEN to the column four tokens earlier.
        if (i >= 4 && isKeyword(tokens[i - 1], u"and") && tokens[i - 2].kind == Token::Placeholder
            && isKeyword(tokens[i - 3], u"between") && isColumnName(tokens[i - 4])) {
            columns.insert(name, tokens[i - 4].text);
        }
    }
    return columns;
}

// Accepts only the exact shape "insert into name (". For any other statement it returns empty text
// and leaves *columns as it was. Qualified names arrive already folded to their last part.
QString insertTarget(const QString &sql, QStringList *columns)
{
    const QList<Token> tokens = tokenize(sql);
    if (tokens.size() < 4 || !isKeyword(tokens[0], u"insert") || !isKeyword(tokens[1], u"into")
        || tokens[2].kind != Token::Identifier || !isPunctuation(tokens[3], u"("))
        return {};
    columns->clear();
    for (qsizetype i = 4; i < tokens.size() && !isPunctuation(tokens[i], u")"); ++i) {
        if (tokens[i].kind == Token::Identifier)
            columns->append(tokens[i].text);
    }
    return tokens[2].text;
}

bool parseInteger(const QString &text, qint64 *number)
{
    // Leading zeros are stripped before at most ten significant digits, so '007' reads as 7 and
    // '-0' as 0. Eleven or more significant digits fail the match.
    static const QRegularExpression pattern(QStringLiteral("^\\s*([+-]?)0*(\\d{1,10})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    qint64 value = match.captured(2).toLongLong();
    if (match.captured(1) == u"-")
        value = -value;
    // Ten digits can still exceed 32 bits: '2147483648' is refused, while '-2147483648' is
    // accepted. *number is written only on success.
    if (value < -2147483648LL || value > 2147483647LL)
        return false;
    *number = value;
    return true;
}

namespace {

// "2024-6-3", "2024/06/03 8:05", "2024-06-03 08:05:09": the forms a date-time
// was typed or pasted in. An invalid date stays invalid.
QString canonicalDateTime(const QString &text)
{
    // The time is optional and separated from the date by spaces only. Missing hour, minute or
    // second groups read as 0, so '2024-6-3' becomes '2024-06-03 00:00:00' and '2024/06/03 8:05'
    // becomes '2024-06-03 08:05:00'.
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ ]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // QDate and QTime reject impossible parts, so '2024-2-30' or '24:00' give empty text, which
    // toStored turns into a DbError.
    if (!date.isValid() || !time.isValid())
        return {};
    return DateTimeText::fromDateTime(QDateTime(date, time));
}

} // namespace

QVariant toStored(const QVariant &value, const ColumnDef &column)
{
    // NULL and invalid values pass through unchanged for every column type.
    if (value.isNull() || !value.isValid())
        return value;
    switch (column.type) {
    case ColumnType::Integer:
    case ColumnType::AutoNumber:
        // Only text is converted. Text that parseInteger refuses, and numbers of any other type,
        // are returned as given.
        if (value.typeId() == QMetaType::QString) {
            qint64 number = 0;
            if (parseInteger(value.toString(), &number))
                return number;
        }
        return value;
    case ColumnType::DateTime:
        switch (value.typeId()) {
        case QMetaType::QDateTime:
            return DateTimeText::fromDateTime(value.toDateTime());
        case QMetaType::QDate:
            return DateTimeText::fromDate(value.toDate());
        case QMetaType::QString: {
            const QString canonical = canonicalDateTime(value.toString());
            if (canonical.isEmpty()) {
                // Thrown with no engine text and no statement; Db::run rethrows it with the
                // statement attached.
                throw DbError(QStringLiteral("“%1”不是有效的日期时间：%2").arg(column.name, value.toString()),
                              {}, QString());
            }
            return canonical;
        }
        default:
            // Other value types, such as numbers, go on unchanged for the database to accept or
            // refuse.
            return value;
        }
    case ColumnType::Text:
    case ColumnType::Flag:
        return value;
    }
    // Reached only for a type value outside the listed enumerators.
    return value;
}

} // namespace BoundValues
