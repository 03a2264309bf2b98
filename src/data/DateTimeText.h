#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Date-times travel as "YYYY-MM-DD HH:MM:SS" text between the pages, the rules and
// the database. These helpers are the only place that knows the format.
namespace DateTimeText {

inline constexpr QStringView Format = u"yyyy-MM-dd HH:mm:ss";

QString fromDateTime(const QDateTime &value);
// A date alone means midnight at the start of that day.
QString fromDate(const QDate &value);
// Accepts "YYYY-MM-DD HH:MM:SS" and a bare "YYYY-MM-DD"; anything else gives an
// invalid QDateTime. Seconds' fractions are not part of the format.
QDateTime parse(const QString &text);
// The text form of a value read from the database: NULL reads as empty text, a
// date-time value as the canonical text, anything else as its string form.
QString fromVariant(const QVariant &value);

} // namespace DateTimeText
