#pragma once

#include "shell/ShellPart.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class ShellContext;
class StatisticsChart;

// " 数据统计↓": one of the seven statistics, counted in the database when
// "显示结果" is pressed, drawn as a chart. Only administrators reach the page.
class StatisticsPage : public QWidget, public ShellPart
{
    Q_OBJECT
public:
    explicit StatisticsPage(ShellContext &context, QWidget *parent = nullptr);

    // "显示结果".
    void showResult();

    StatisticsChart *chart() const { return m_chart; }

    static QString exportFailedMessage(const QString &path);

private:
    ShellContext &m_context;
    QComboBox *m_choice;
    QCheckBox *m_depth;
    StatisticsChart *m_chart;
};
