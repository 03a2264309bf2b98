#pragma once

#include <QApplication>

// The busy cursor for as long as it lives: work that keeps the window from
// answering for a moment (a backup, an upgrade, a query).
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
