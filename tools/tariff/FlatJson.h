#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

// A reader for the one shape a --jsonl line has: a JSON object whose values are
// strings or numbers. Written for speed (a batch may hold millions of lines) and
// strict about everything else: nested values, true/false/null and malformed
// JSON are refused with a Chinese message (thrown as DbError).
namespace FlatJson {

// Calls `member` for each member in order with the key (UTF-8) and the value as
// text: a string decoded, a number as written ("5", "-3", "1.5e2").
void readObject(QByteArrayView line,
                const std::function<void(QByteArrayView key, const QString &value)> &member);

} // namespace FlatJson
