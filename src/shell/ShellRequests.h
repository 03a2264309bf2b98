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
    // The record browser's "综合查询": the combined query window opens afresh.
    void combinedQueryRequested();
    // The record browser's "收费统计表" and "月份统计表": the combined query window
    // opens for the takings per operator, respectively per vehicle type.
    void operatorTakingsRequested();
    void vehicleTypeTakingsRequested();
    // Take the visit with this serial number (流水号) to the release page: the page
    // comes to the front as from its toolbar button and loads the visit by serial.
    void releaseRequested(const QString &serialNo);
    // The run is over: the main window closes, which ends the program.
    void mainWindowCloseRequested();
    // The administration's operations, started from the menu and the settings
    // window and carried out by the frame: a dated backup of the database, the
    // hand-over to the restore program, clearing the history (the question
    // before it included), and the upgrade of an older database.
    void backupRequested();
    void restoreRequested();
    void historyClearRequested();
    void upgradeRequested();
    // The menu's "自定义小票格式": edit a ticket template.
    void ticketTemplatesRequested();
};
