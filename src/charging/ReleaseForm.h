#pragma once

#include <QString>

// The release page as the logic sees it: every field is the text the page shows.
struct ReleaseForm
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
    QString hourPrice;
    QString dayPrice;
    QString basePrice;
    QString customFee;
    QString entryTime;
    QString serialNo;
    QString exitTime;
    QString hours;
    QString days;
    QString total;
};

// The release confirmation box.
struct ConfirmBox
{
    QString amountDue;
    QString amountPaid;
    QString discount;
    QString balance; // the monthly card's stored balance
};
