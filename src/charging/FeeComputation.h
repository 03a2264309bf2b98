#pragma once

#include "charging/FeeSettings.h"
#include "charging/ReleaseForm.h"

class Clock;
class Db;
struct FeeTrail;
struct Settings;

// The fee of the vehicle on the release page at this moment (`shijian`): looks up
// its monthly card and, when re-entries on the same day are free, its other visits
// of the entry day, then applies the tariff of the billing mode. Results go into
// the page records: hours, days, total and, depending on the rules, entryTime, the
// prices, amountDue and the card's balance. Nothing is written to the database.
//
// Throws DbError when a lookup fails or a value the tariff needs is unusable; the
// fields written up to that point keep their new values.
//
// `trail`, when given, is cleared and then records what the computation did, for
// the confirmation box and the charge ticket (FeeTrail::explanation()).
class FeeComputation
{
public:
    static void shijian(Db &db, const Settings &settings, const Clock &clock, ReleaseForm &form,
                        ConfirmBox &box, FeeTrail *trail = nullptr);
    // The same with the fee settings spelt out, for a caller whose settings window
    // holds a value ("停留超过") that is not saved yet.
    static void shijian(Db &db, const FeeSettings &settings, const Clock &clock, ReleaseForm &form,
                        ConfirmBox &box, FeeTrail *trail = nullptr);
};
