#pragma once

#include <QString>

// The photo work files beside the program that the main window removes when it closes.
class WorkFiles
{
public:
    static QStringList photoWorkFiles(); // "images/temp.jpg", "images/temp.BMP"
    // Removes the work files that exist. False when one exists and stays.
    static bool removePhotoWorkFiles(const QString &programDir);
    static QString closeFailedMessage(); // "111"
};
