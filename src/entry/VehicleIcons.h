#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

// The pictures of the in-lot list: the ".ico" files of the folder CarIco beside the
// program. A category's icon number n (counted from 1) is the n-th file in name
// order, so adding a file with a later name keeps every existing number.
namespace VehicleIcons {

QString folderName(); // "CarIco"

// The icon files of `programFolder`/CarIco in icon-number order: plain files (or
// links to them) whose extension is ".ico" in any case; subfolders and their
// contents are not looked at. Empty when the folder is missing.
QStringList files(const QString &programFolder);

// The icons of those files, in the same order. A file that cannot be read still
// takes its place (as an empty icon), so the numbers after it stay right.
QList<QIcon> load(const QString &programFolder);

} // namespace VehicleIcons
