#pragma once

#include "admin/Accounts.h"
#include "admin/SettingsSaves.h"
#include "admin/Units.h"
#include "shell/ShellPart.h"

#include <QWidget>

#include <optional>

class GridView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class ShellContext;

// The settings window of the administrators: the car park's name and the entry
// defaults, the accounts, the categories' prices (shown only), the owner units,
// ticket printing and the photo device, and the charging rules. Created once and
// only hidden when closed, so its boxes keep what was left in them. The boxes show
// the settings the run loaded; the billing mode, the two entry check boxes and
// "停留超过：" act on the run at once, the rest after the next start.
class TSetForm : public QWidget, public ShellPart
{
    Q_OBJECT
public:
    explicit TSetForm(ShellContext &context, QWidget *parent = nullptr);
    ~TSetForm() override;

    // ShellPart
    void referenceListsLoaded() override;
    void opened(Opening how) override;

    // The save buttons.
    void saveBasicAndDevices();
    void saveCustomFeeName();
    void savePriceChangePassword();
    void saveCharging();

    // The accounts tab's buttons.
    void addAccount();
    void deleteAccount();
    void storeAccount();
    void reloadAccounts();
    void resetAccountPassword();

    // The units tab's buttons.
    void addUnit();
    void deleteUnit();
    void storeUnit();
    void reloadUnits();

    SettingsSaves::BasicAndDevices basicAndDevices() const;
    SettingsSaves::Charging charging() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildBasicTab();
    QWidget *buildAccountsTab();
    QWidget *buildPricesTab();
    QWidget *buildUnitsTab();
    QWidget *buildDevicesTab();
    QWidget *buildChargingTab();
    void showSettings();
    void openGrids();
    void refreshAccountList();
    void refreshUnitList();
    void showAccounts(const QList<Accounts::Account> &accounts);
    void showUnits(const QList<Units::Unit> &units);
    void insertAccountRow(int row, const Accounts::Account &account);
    void accountCellMoved(int row, int previousRow);
    void unitCellMoved(int row, int previousRow);
    // Runs `action` for the window; a DbError is shown with the database's text.
    template<typename Action>
    bool attempt(Action action);

    ShellContext &m_context;
    bool m_placed = false;
    bool m_filling = false;

    QTabWidget *m_tabs;

    // 基础设置
    QLineEdit *m_lotName;
    QLineEdit *m_defaultPlate;
    QCheckBox *m_adminOnlyCards;
    QLineEdit *m_customFeeName;
    QLineEdit *m_priceChangePassword;
    QLabel *m_backupTime;
    QCheckBox *m_popupOnInOut;
    QCheckBox *m_tempCardSkipsPlate;

    // 用户管理
    QTableWidget *m_accounts;
    QList<Accounts::Account> m_accountRows; // beside the grid's rows
    int m_editedAccount = -1; // the row typed into and not stored yet

    // 价格管理
    GridView *m_prices;

    // 车属单位
    QTableWidget *m_units;
    QList<std::optional<Units::Unit>> m_unitRows; // as stored; none for a new row
    int m_editedUnit = -1;

    // 外接设置
    QLineEdit *m_headers[3];
    QLineEdit *m_footers[3];
    QRadioButton *m_defaultPrinter;
    QRadioButton *m_portPrinter;
    QLineEdit *m_printerPort;
    QLineEdit *m_displayPort;
    QCheckBox *m_autoPrint;
    QCheckBox *m_printFeeExplanation;
    QRadioButton *m_scanner;
    QRadioButton *m_camera;

    // 收费设置
    QLineEdit *m_periodHours;
    QLineEdit *m_freeMinutes;
    QLineEdit *m_hoursPerDay;
    QComboBox *m_billingMode;
    QCheckBox *m_sameDayReentryFree;
    QCheckBox *m_entrySwipeSkipsHistory;
};
