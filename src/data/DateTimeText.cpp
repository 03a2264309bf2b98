/*
 * Converts QDateTime, QDate and database values to the fixed Format text, and parses that text
 * back.
 */
#include "data/DateTimeText.h"

namespace DateTimeText {

QString fromDateTime(const QDateTime &value)
{
    return value.toString(Format);
}

QString fromDate(const QDate &value)
{
    return value.toString(u"yyyy-MM-dd") + QStringLiteral(" 00:00:00");
}

QDateTime parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Only the exact lengths 10 and 19 are tried after trimming, so '2024-6-3' gives an invalid
    // QDateTime here.
    if (trimmed.size() == 10) {
        const QDate date = QDate::fromString(trimmed, u"yyyy-MM-dd");
        return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
    }
    if (trimmed.size() != 19)
        return {};
    return QDateTime::fromString(trimmed, Format);
}

QString fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return fromDateTime(value.toDateTime());
    case QMetaType::QDate:
        return fromDate(value.toDate());
    default:
        // Text and numbers are returned in their string form.
        return value.toString();
    }
}

} // namespace DateTimeText
