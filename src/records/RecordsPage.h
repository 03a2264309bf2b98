#pragma once

#include "records/RecordCorrections.h"
#include "shell/ShellPart.h"

#include <QWidget>

class GridView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class ShellContext;

// 〖数据总表〗: the visits of 数据表 chosen by a query mode and a search value, with
// their count and the sums of the charged and waived amounts; a context menu for
// the corrections, the export and the print preview; a double click hands the
// visit to the release page.
class RecordsPage : public QWidget, public ShellPart
{
    Q_OBJECT
public:
    explicit RecordsPage(ShellContext &context, QWidget *parent = nullptr);

    void sessionReady() override;
    void opened(Opening how) override;

    // " 开始查询".
    void runQuery();

    // The column layout kept in "dbgirdset.ini", section "main", beside the program.
    void saveLayout();
    void restoreLayout();
    static QString layoutFile();
    static QString layoutSection(); // "main"

    GridView *grid() const { return m_grid; }
    QMenu *contextMenu() const { return m_menu; }
    QComboBox *modeBox() const { return m_mode; }
    QLineEdit *valueEdit() const { return m_value; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QLabel *countLabel() const { return m_count; }

    // The context menu's items.
    void deleteSelected();
    void changeTotal();
    void changeWaived();
    void changePhone();
    void exportGrid();
    void printPreview();

private:
    void buildMenu();
    void showColumns();
    bool currentVisit(RecordCorrections::Visit &visit);
    void correct(RecordCorrections::Outcome (*correction)(ShellContext &, const RecordCorrections::Visit &));
    void afterCorrection(int row);
    void activate(int row);

    ShellContext &m_context;
    QLabel *m_count;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_mode;
    QLineEdit *m_value;
    QPushButton *m_queryButton;
    GridView *m_grid;
    QMenu *m_menu = nullptr;
};
