#pragma once

#include "shell/OperationLog.h"

#include <QDate>
#include <QWidget>

#include <optional>

class QDateEdit;
class QMenu;
class QTableWidget;
class ShellContext;

// The operation log window: the journal for a date range, newest first, and the
// deletion of single rows.
class TLogForm : public QWidget
{
    Q_OBJECT
public:
    explicit TLogForm(ShellContext &context, QWidget *parent = nullptr);
    ~TLogForm() override;

    // "开始查询": the rows between the two dates.
    void search();
    // "刷新数据": the last search again; nothing before the first one.
    void refresh();
    // "删除所选数据".
    void deleteSelected();

    static QString findCaption();
    static QString notFoundMessage(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Range
    {
        QDate from;
        QDate to;
    };

    void run(const Range &range);
    void fill(const QList<LogEntry> &rows);
    std::optional<LogEntry> currentEntry() const;
    void find();

    ShellContext &m_context;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QTableWidget *m_grid;
    QMenu *m_menu;
    std::optional<Range> m_lastSearch;
};
