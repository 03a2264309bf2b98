/*
 * Converts templates between XML and TicketTemplate, and fills bracketed variable names with
 * values. load opens the file and hands its bytes to parse, and save writes the output of toXml.
 * Those two are built to round-trip: toXml leaves out attributes whose values are the ones parse
 * falls back to. fill and namesIn share one bracket pattern, so the names a text lists are exactly
 * the ones filling replaces.
 */
#include "charging/TicketTemplate.h"

#include "data/AppConfig.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString RootTag = QStringLiteral("ticket");
const QString TextTag = QStringLiteral("text");
const QString LineTag = QStringLiteral("line");

const QRegularExpression &bracketed()
{
    // Captures what lies between a bracket pair with no bracket inside it: in "a[x]b" the capture
    // is "x", and in "[a[b]c]" only "[b]" matches, so the outer brackets stay as literal text.
    static const QRegularExpression pattern(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    return pattern;
}

bool yes(QStringView value)
{
    // Any other value is false, a missing attribute included, so print-dialog is off unless it is
    // set.
    return value == u"yes" || value == u"true" || value == u"1";
}

QStringView attribute(const QXmlStreamAttributes &attributes, const char *name)
{
    return attributes.value(QLatin1String(name));
}

// A missing attribute gives the fallback, but one that is present and not a number throws, an
// empty value included.
qreal number(const QXmlStreamAttributes &attributes, const char *name, qreal fallback)
{
    if (!attributes.hasAttribute(QLatin1String(name)))
        return fallback;
    bool ok = false;
    const QStringView text = attribute(attributes, name);
    const qreal value = text.toDouble(&ok);
    if (!ok)
        throw PrintError(QStringLiteral("%1=\"%2\" 不是数字").arg(QLatin1String(name), text));
    return value;
}

Qt::Alignment alignmentOf(QStringView name)
{
    if (name == u"center")
        return Qt::AlignHCenter;
    if (name == u"right")
        return Qt::AlignRight;
    // A missing or unknown align value means left.
    return Qt::AlignLeft;
}

QString alignmentName(Qt::Alignment align)
{
    // Centre is tested first, so an alignment holding both centre and right is written as
    // "center".
    if (align & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (align & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

QString mmText(qreal value)
{
    // Six significant digits: 2.0 is written "2" and 76.5 stays "76.5", but 0.1234567 is saved as
    // 0.123457.
    return QString::number(value, 'g', 6);
}

} // namespace

// A missing file is nullopt. An unreadable file or bad content throws, with the parse message
// prefixed by the file's native path.
std::optional<TicketTemplate> TicketTemplate::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw PrintError(QStringLiteral("无法读取小票模板 %1：%2").arg(path, file.errorString()));
    try {
        return parse(file.readAll());
    } catch (const PrintError &error) {
        throw PrintError(
            QStringLiteral("小票模板 %1 有误：%2").arg(QDir::toNativeSeparators(path), error.message()));
    }
}

TicketTemplate TicketTemplate::parse(const QByteArray &xml)
{
    TicketTemplate result;
    QXmlStreamReader reader(xml);
    // The first element must be <ticket>. Anything before it, or a different root, is rejected.
    if (!reader.readNextStartElement() || reader.name() != RootTag)
        throw PrintError(QStringLiteral("不是小票模板（缺少 <ticket>）"));
    const QXmlStreamAttributes page = reader.attributes();
    result.widthMm = number(page, "width", result.widthMm);
    result.heightMm = number(page, "height", result.heightMm);
    result.printDialog = yes(attribute(page, "print-dialog"));
    // Checked after the fallbacks are applied, so only an explicit zero or negative size fails.
    if (result.widthMm <= 0 || result.heightMm <= 0)
        throw PrintError(QStringLiteral("纸张大小必须大于0"));
    // Walks the children of <ticket>. It stops at </ticket>, or quietly on malformed XML, which
    // the check after the loop reports.
    while (reader.readNextStartElement()) {
        Item item;
        const QXmlStreamAttributes a = reader.attributes();
        // An item without a width spans the whole page, and x, y and height default to 0.
        item.mm = QRectF(number(a, "x", 0), number(a, "y", 0), number(a, "width", result.widthMm),
                         number(a, "height", 0));
        if (reader.name() == TextTag) {
            item.kind = Item::Kind::Text;
            item.pointSize = number(a, "size", item.pointSize);
            item.bold = yes(attribute(a, "bold"));
            item.align = alignmentOf(attribute(a, "align"));
            // Reads up to the element's end tag, so the next loop turn starts at the following
            // sibling.
            item.text = reader.readElementText();
            // A text with no height gets half its point size in millimetres: size 9 gives 4.5 mm.
            if (item.mm.height() <= 0)
                item.mm.setHeight(item.pointSize * 0.5);
        } else if (reader.name() == LineTag) {
            item.kind = Item::Kind::Line;
            // Anything inside <line> is skipped so that the walk continues with the next sibling.
            reader.skipCurrentElement();
        } else {
            // Unknown elements stop the whole load instead of being dropped, so a template is
            // never half read.
            throw PrintError(QStringLiteral("未知的对象 <%1>").arg(reader.name()));
        }
        result.items.append(item);
    }
    // Turns a reader error that ended the loop early into a PrintError with the line number.
    if (reader.hasError())
        throw PrintError(QStringLiteral("第%1行：%2").arg(reader.lineNumber()).arg(reader.errorString()));
    return result;
}

QByteArray TicketTemplate::toXml() const
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    writer.writeStartElement(RootTag);
    writer.writeAttribute(QStringLiteral("width"), mmText(widthMm));
    writer.writeAttribute(QStringLiteral("height"), mmText(heightMm));
    writer.writeAttribute(QStringLiteral("print-dialog"),
                          printDialog ? QStringLiteral("yes") : QStringLiteral("no"));
    for (const Item &item : items) {
        const bool text = item.kind == Item::Kind::Text;
        writer.writeStartElement(text ? TextTag : LineTag);
        writer.writeAttribute(QStringLiteral("x"), mmText(item.mm.x()));
        writer.writeAttribute(QStringLiteral("y"), mmText(item.mm.y()));
        writer.writeAttribute(QStringLiteral("width"), mmText(item.mm.width()));
        // Lines get no height, size, bold or align, because parse ignores them for lines and its
        // height fallback is 0.
        if (text) {
            writer.writeAttribute(QStringLiteral("height"), mmText(item.mm.height()));
            writer.writeAttribute(QStringLiteral("size"), mmText(item.pointSize));
            if (item.bold)
                writer.writeAttribute(QStringLiteral("bold"), QStringLiteral("yes"));
            if (item.align != Qt::AlignLeft)
                writer.writeAttribute(QStringLiteral("align"), alignmentName(item.align));
            writer.writeCharacters(item.text);
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

void TicketTemplate::save(const QString &path) const
{
    // Written whole or not at all: a station printing meanwhile reads the old one.
    QSaveFile file(path);
    // Any failed step throws. QSaveFile discards its temporary file, so the existing template is
    // left unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(toXml()) < 0 || !file.commit())
        throw PrintError(QStringLiteral("无法保存小票模板 %1：%2")
                             .arg(QDir::toNativeSeparators(path), file.errorString()));
}

QString TicketTemplate::fill(const QString &text, const TicketPrinter::Variables &variables)
{
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = bracketed().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        // The first pair with that name wins. A name with no pair adds nothing, so with x=1,
        // "A[x]B[y]" becomes "A1B".
        for (const auto &[known, value] : variables) {
            if (known == name) {
                out += value;
                break;
            }
        }
        last = match.capturedEnd();
    }
    // Adds the text after the last match, or the whole text when nothing matched.
    out += QStringView(text).mid(last);
    return out;
}

QStringList TicketTemplate::namesIn(const QString &text)
{
    QStringList names;
    QRegularExpressionMatchIterator it = bracketed().globalMatch(text);
    // Duplicates and unoffered names are kept, and "[]" yields an empty name.
    while (it.hasNext())
        names.append(it.next().captured(1));
    return names;
}

QString TicketTemplate::pathOf(const QString &file)
{
    // A relative name resolves against the program's folder; an absolute path comes back as it is.
    return QDir(AppConfig::programDir()).absoluteFilePath(file);
}
