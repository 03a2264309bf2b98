#pragma once

#include "records/CombinedQuery.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class ShellContext;

// The combined query window: filters over the visits whose rows the query result
// window lists. Created once and shown non-modally; its filters and dates start
// afresh each time it is opened.
class TPubDateSearch : public QWidget
{
    Q_OBJECT
public:
    explicit TPubDateSearch(ShellContext &context, QWidget *parent = nullptr);

    // From the record browser's "综合查询": the title stays as a report last set it.
    void showCombined();
    // From "收费统计表" (ByOperator) and "月份统计表" (ByVehicleType): the title
    // names the report and the window offers its grouped table as well.
    void showReport(CombinedQuery::Grouping grouping);

    QString title() const;
    CombinedQuery::Filters filters() const;

    // " 开 始 统 计": the detail rows.
    void runDetails();
    // The grouped table of the report the window was opened for.
    void runGrouped();

private:
    void open();
    void reset();

    ShellContext &m_context;
    std::optional<CombinedQuery::Grouping> m_grouping;
    QLabel *m_titlePanel;
    QComboBox *m_unit;
    QComboBox *m_type;
    QComboBox *m_space;
    QComboBox *m_monthly;
    QDateEdit *m_start;
    QDateEdit *m_end;
    QCheckBox *m_inLot;
    QCheckBox *m_left;
    QPushButton *m_groupedButton;
};
