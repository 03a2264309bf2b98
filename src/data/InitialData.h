#pragma once

#include <QString>

class Db;

// The rows a new database starts with: the settings at the IDs and positions the
// program reads them by, the lot name in ID 23, one administrator, a few
// categories with prices and icons, a few units with parking spaces.
struct InitialContent
{
    QString lotName = QStringLiteral("澜岫停车场");
    QString adminName = QStringLiteral("admin");
    QString adminPassword = QStringLiteral("admin");
};

namespace InitialData {

// Creates the schema and the initial rows in one transaction on an empty database.
void populate(Db &db, const InitialContent &content);

} // namespace InitialData
