#pragma once

#include "shell/ReferenceLists.h"

#include <QList>
#include <optional>

class Db;

// The owner units of 单位表 as the settings window edits them.
namespace Units {

using Unit = ReferenceLists::Unit;

QString note(); // the tab's note on editing in the grid

// In the order the database returns them. Throws DbError.
QList<Unit> load(Db &db);
// Stores `edited` in place of one row equal to `original`, or as a new row when
// there is no original (or it is gone). Throws DbError.
void store(Db &db, const std::optional<Unit> &original, const Unit &edited);
// Deletes one row equal to `unit`; nothing when there is none. Throws DbError.
void remove(Db &db, const Unit &unit);

} // namespace Units
