#pragma once

#include <QString>

// What the main window's navigation asks of the entry page. The page widget put
// into the entry slot implements it; a slot that still holds its title page is
// only brought to the top.
class EntryPageControl
{
public:
    virtual ~EntryPageControl() = default;

    // A fresh entry: the entry time set to now and the next serial number proposed.
    virtual void startNewEntry() = 0;
    virtual void setPlate(const QString &plate) = 0;
    // Empties the card number and plate fields.
    virtual void clearCardAndPlate() = 0;
    virtual void focusPlate() = 0;
};

// The same for the release page.
class ReleasePageControl
{
public:
    virtual ~ReleasePageControl() = default;

    virtual void hideConfirmation() = 0;
    virtual void focusCardNo() = 0;
    // Empties the plate and card number fields.
    virtual void clearPlateAndCard() = 0;
    virtual void focusPlate() = 0;
};
