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
