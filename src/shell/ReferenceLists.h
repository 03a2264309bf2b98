#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Db;

// The lists the main window's preparation fills once after login, read by the
// pages and windows for their selectors and filters: vehicle categories, units
// with their parking spaces, and account names.
struct ReferenceLists
{
    struct Unit
    {
        QString unit; // 车属单位
        QString space; // 车位信息
    };

    QStringList categories; // 类别表.类别, in the order returned
    QList<Unit> units; // 单位表, one entry per row
    QStringList accounts; // 登陆表.帐号

    static QStringList loadCategories(Db &db);
    static QList<Unit> loadUnits(Db &db);
    static QStringList loadAccounts(Db &db);
};
