#pragma once

#include "charging/FeeSettings.h"
#include "charging/ReleaseForm.h"
#include "entry/EntryForm.h"

#include <QList>
#include <QString>

class Clock;
class Db;
struct Settings;

// Filling the entry and release pages from a vehicle's earlier visits and its
// monthly card, so the attendant types nothing twice. Every value is bound: a
// quote in a card number or plate is data, and such a lookup simply finds
// nothing. A lookup that finds nothing changes nothing. The switches are read
// from `settings` at each call, so a ticked box of the settings window acts at once.
namespace VehicleLookup {

QString monthlyUserRemark(); // "包月用户"
QString expiredMonthlyUserRemark(); // "包月用户-已过期"

// A row of 类别表 as the category selector lists it.
struct Category
{
    QString name; // 类别
    QString hourPrice, dayPrice, basePrice, icon;
};
// Every category, in table order.
QList<Category> categories(Db &db);
// The category chosen: its name, prices and icon into the form.
void applyCategory(EntryForm &form, const Category &category);

// The category `vehicleType` with its prices and icon into `form` (the selector
// moved to that row). A name that is no category leaves the prices as they were.
void chooseCategory(Db &db, EntryForm &form, const QString &vehicleType);

// `carin`: the newest visit of the card (byCard) or plate into the entry form.
// True when a visit was found.
bool carin(Db &db, const Settings &settings, EntryForm &form, const QString &value, bool byCard);

// The monthly card of the entry form's card number: valid cards fill plate and
// owner; a card without a row clears the remark. Nothing at all when swiping a
// card on entry skips the history.
void monthlyByEntryCard(Db &db, const Settings &settings, const Clock &clock, EntryForm &form);
// The monthly card of the entry form's plate.
void monthlyByEntryPlate(Db &db, const Settings &settings, const Clock &clock, EntryForm &form);

// What `readcardata` looks a visit up by.
enum class Key
{
    CardNo, // "ID卡号": the visit still in the lot first, else the earliest released one
    Plate, // "车牌号": the newest visit of the plate; nothing when the form's plate is blank
    Serial, // "ID"
};

struct ReleaseLookup
{
    bool found = false;
    // The unit's free time stored with the visit; the release page shows it as
    // the unit field's tooltip.
    int unitFreeTime = 0;
    QString unitFreeTimeTip;
    bool feeComputed = false; // the vehicle is still in the lot: shijian ran
};

// `readcardata`: the visit into the release form and the confirmation box, and
// for a vehicle still in the lot the fee computed now (shijian). Throws DbError
// from the database or the fee computation; the fields filled up to then keep
// their values. The photo is the caller's: PhotoFiles::releasePhoto(form.plate, …).
ReleaseLookup readcardata(Db &db, const Settings &settings, const Clock &clock, ReleaseForm &form,
                          ConfirmBox &box, const QString &value, Key key);
// The same with the fee settings spelt out (the settings window's unsaved "停留超过").
ReleaseLookup readcardata(Db &db, const FeeSettings &settings, const Clock &clock, ReleaseForm &form,
                          ConfirmBox &box, const QString &value, Key key);

} // namespace VehicleLookup
