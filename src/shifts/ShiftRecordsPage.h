#pragma once

#include "shell/ShellPart.h"

#include <QWidget>

class GridView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class ShellContext;

// 〖结算记录〗 and 〖值班记录〗: the settlements or the duty rows in a date window,
// printed or exported; on the settlement page also for one operator, and an
// administrator adjusts a settlement's total there.
class ShiftRecordsPage : public QWidget, public ShellPart
{
    Q_OBJECT
public:
    enum class Kind
    {
        Settlements,
        Duties
    };

    ShiftRecordsPage(ShellContext &context, Kind kind, QWidget *parent = nullptr);

    void sessionReady() override;
    void referenceListsLoaded() override;

    // The page's buttons.
    void runQuery();
    void printPreview();
    void exportGrid();
    void adjustTotal(); // settlements only

    Kind kind() const { return m_kind; }
    GridView *grid() const { return m_grid; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QComboBox *operatorBox() const { return m_operator; } // null on the duty page
    QLabel *countLabel() const { return m_count; }

private:
    ShellContext &m_context;
    const Kind m_kind;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_operator = nullptr;
    QLabel *m_count;
    GridView *m_grid;
};
