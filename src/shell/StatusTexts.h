#pragma once

#include <QDateTime>
#include <QString>

struct Session;

// The two panels of the main window's status bar.
class StatusTexts
{
public:
    static QString welcomeLine(const Session &session);
    static QString clockLine(const QDateTime &now);
};
