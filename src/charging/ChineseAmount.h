#pragma once

#include <QString>

namespace ChineseAmount {

// An amount of yuan in Chinese capital numerals, as receipts write it and as the
// gate announces it: 105 → "壹佰零伍元整", -5 → "负伍元整". Fractions are
// rounded to whole fen. A value that is not a finite number gives empty text.
QString MaxtoMin(double amount);

} // namespace ChineseAmount
