#pragma once

#include "shell/ShellPart.h"

#include <QIcon>
#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class ShellContext;

// 〖场内车辆〗: the vehicles still in the lot as plates with their icons, sorted
// by plate, narrowed by province, type and monthly card, read again at every
// keystroke in a filter. "放行所选车辆" or a double click hands the chosen visit
// to the release page through the shell's requests.
class InLotPage : public QWidget, public ShellPart
{
    Q_OBJECT
public:
    explicit InLotPage(ShellContext &context, QWidget *parent = nullptr);

    void sessionReady() override;
    void referenceListsLoaded() override;
    void opened(Opening how) override;
    // Icons added to CarIco while the program runs appear at the next activation.
    void mainWindowActivated() override;

    // Icon number n of a category is icons[n - 1]; shown from the next fill on.
    void setVehicleIcons(const QList<QIcon> &icons);

public slots:
    // Fill the list again with the filters as they stand.
    void refill();
    void releaseSelected();

private:
    ShellContext &m_context;
    bool m_ready = false;
    QList<QIcon> m_icons;
    QComboBox *m_province = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_monthly = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_count = nullptr;
};
