#pragma once

#include <QString>

// The entry page as the logic sees it: every field is the text the page shows.
struct EntryForm
{
    QString cardNo;
    QString plate;
    QString vehicleType;
    QString ownerName;
    QString ownerId;
    QString ownerUnit;
    QString ownerPhone;
    QString remark;
    QString spaceInfo;
    QString customFee = QStringLiteral("0");
    // The chosen category's columns; they follow vehicleType.
    QString hourPrice;
    QString dayPrice;
    QString basePrice;
    QString categoryIcon;
    QString entryTime; // "YYYY-MM-DD HH:MM:SS" as the page shows it

    QString nextSerial; // six digits or more, the serial last computed
    QString serialCaption = QStringLiteral(" 流水号：00000");
    int unitFreeTime = 0; // of the unit in ownerUnit; shown as its tooltip
    QString unitFreeTimeTip = QStringLiteral("0");
    bool photoPending = false; // a photo waits in images/temp.jpg
};
