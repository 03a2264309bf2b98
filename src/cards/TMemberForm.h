#pragma once

#include "shell/ShellPart.h"

#include <QHash>
#include <QWidget>

#include <functional>

class GridView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ShellContext;
struct GridQuery;
struct GridFooter;

// 月卡管理: the card list, issuing, renewing, the payment history, recharging and
// the recharge history, one page each behind a tree. Every button calls one
// function of MonthlyCards or CardLists; a list shows a row as soon as it is written.
class TMemberForm : public QWidget, public ShellPart
{
    Q_OBJECT
public:
    enum class Page
    {
        Cards,
        Issue,
        Renew,
        Payments,
        Recharge,
        Recharges
    };

    explicit TMemberForm(ShellContext &context, QWidget *parent = nullptr);
    ~TMemberForm() override;

    void referenceListsLoaded() override;

    static QString caption(); // "月卡管理"
    static QString statusText();
    // The selector's reminder item: the value is a number of days.
    static QString expiringItem(); // "N天内到期"
    static QString daysNotWholeMessage();

    Page currentPage() const;
    void showPage(Page page);

    // The buttons, for the tests and the keys.
    void searchCards();
    void deleteCard();
    void retypeCard(QStringView category);
    void issueCard();
    void clearIssue();
    void loadRenewCard();
    void renewCard();
    void clearRenew();
    void searchPayments();
    void paymentsBetween();
    void deletePayment();
    void loadRechargeCard();
    void rechargeCard();
    void clearRecharge();
    void searchRecharges();
    void rechargesBetween();
    void deleteRecharge();
    // "导出下表" / "导出": the field choice, then the save dialog.
    void exportList(GridView &grid, const QString &name);

signals:
    // A card was issued, renewed, recharged, re-typed or deleted.
    void cardsChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildCardsPage();
    QWidget *buildIssuePage();
    QWidget *buildRenewPage();
    QWidget *buildHistoryPage(bool payments);
    QWidget *buildRechargePage();
    void showList(GridView &grid, const GridQuery &query, const QList<GridFooter> &footers);
    void refreshList(GridView &grid);
    void cardActivated(int row);
    QString cell(GridView &grid, const QString &column) const;
    bool guarded(const std::function<void()> &action);

    ShellContext &m_context;
    bool m_listsOpened = false;
    QTreeWidget *m_tree = nullptr;
    QStackedWidget *m_pages = nullptr;
    QHash<QTreeWidgetItem *, int> m_treePages;

    QComboBox *m_searchColumn = nullptr;
    QLineEdit *m_searchValue = nullptr;
    GridView *m_cards = nullptr;
    QMenu *m_cardMenu = nullptr;

    QLineEdit *m_issuePlate = nullptr;
    QComboBox *m_issueCategory = nullptr;
    QLineEdit *m_issueOwner = nullptr;
    QLineEdit *m_issuePhone = nullptr;
    QLineEdit *m_issueCard = nullptr;
    QLineEdit *m_issueFee = nullptr;
    QDateEdit *m_issueExpiry = nullptr;
    QCheckBox *m_temporary = nullptr;
    QLineEdit *m_issueOpening = nullptr;

    QLineEdit *m_renewCard = nullptr;
    QLineEdit *m_renewPlate = nullptr;
    QLineEdit *m_renewCategory = nullptr;
    QLineEdit *m_renewOwner = nullptr;
    QLineEdit *m_renewFee = nullptr;
    QDateEdit *m_renewExpiry = nullptr;

    QLineEdit *m_paymentCard = nullptr;
    QDateEdit *m_paymentFrom = nullptr;
    QDateEdit *m_paymentTo = nullptr;
    GridView *m_payments = nullptr;

    QLineEdit *m_rechargeCard = nullptr;
    QLineEdit *m_rechargePlate = nullptr;
    QLineEdit *m_rechargeCategory = nullptr;
    QLineEdit *m_rechargeOwner = nullptr;
    QComboBox *m_rechargeAmount = nullptr;
    QLineEdit *m_rechargeBalance = nullptr;

    QLineEdit *m_rechargeListCard = nullptr;
    QDateEdit *m_rechargeFrom = nullptr;
    QDateEdit *m_rechargeTo = nullptr;
    GridView *m_recharges = nullptr;
};
