#pragma once

#include <QStringView>

// Reading a text as a whole number the way the pages hold them: optional blanks
// around, an optional sign, decimal digits only.
namespace WholeNumber {

enum class Status
{
    Ok,
    NotANumber,
    TooLarge, // digits only, but beyond the 64-bit range
};

struct Parsed
{
    Status status = Status::NotANumber;
    qint64 value = 0;
};

Parsed parse(QStringView text);

} // namespace WholeNumber

// The digit test the corrections ask of an answer before anything is written: a
// non-empty text of the digits "0" to "9" only (no sign, no blank, no hyphen).
bool Is_Number(QStringView text);
