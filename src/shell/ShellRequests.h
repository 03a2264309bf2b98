#pragma once

#include "data/Db.h"

#include <QObject>
#include <QString>

// What a page or window asks of the frame around it, without knowing the
// window that answers: the main window and the windows main() creates connect
// to these signals.
class ShellRequests : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Show the rows of `sql`, run with `params`, in the query result window
    // under `title`. The statement is one the program built; values are bound.
    void queryResultRequested(const QString &title, const QString &sql, const SqlParams &params);
    // The run is over: the main window closes, which ends the program.
    void mainWindowCloseRequested();
    // The menu's "自定义小票格式": edit a ticket template.
    void ticketTemplatesRequested();
};
