#pragma once

#include <QString>
#include <QStringList>

class Db;

// When a plate typed for release belongs to no vehicle in the lot, the plate was
// most often misread or mistyped. These are the plates in the lot it may have
// meant: one character that looks alike (0/O/D/Q, 1/I/L, 2/Z, 5/S, 8/B, 6/G),
// then one character inserted, dropped or changed. Latin letters compare without
// regard to case, as the lookups do.
namespace PlateHelp {

// The plates of the visits still in the lot.
QStringList inLotPlates(Db &db);

// The nearest in-lot plates first (look-alikes before other slips, then in text
// order), each once, at most `max`; the plate itself is never proposed.
QStringList suggest(const QString &typed, const QStringList &inLotPlates, int max = 8);

} // namespace PlateHelp
