#pragma once

#include <QString>

// The arithmetic between the amounts of the release confirmation. The pages hold
// amounts as text; the discount alone is worked out in floating point so that
// whatever an administrator types shows a difference, whole or not.
namespace ReleaseAmounts {

// minuend − subtrahend in the shortest general decimal form ("5", "4.5"); when
// either text is not a number (an empty field, letters) the discount keeps
// `previous`.
QString discount(const QString &minuend, const QString &subtrahend, const QString &previous);

} // namespace ReleaseAmounts
