#pragma once

#include "data/Db.h"

#include <QWidget>

class GridView;
class QLabel;
class ShellContext;

// The query result window: the rows of one statement that another window hands it
// (the shift's detail lists, the combined query), with sums under the numeric
// columns, the record count, print preview and export under its title. Created
// once and shown non-modally; it runs its statement each time it opens.
class TShowSQLTable : public QWidget
{
    Q_OBJECT
public:
    explicit TShowSQLTable(ShellContext &context, QWidget *parent = nullptr);
    ~TShowSQLTable() override;

    // Shows the rows of `sql`, a statement the program built with its values in
    // `params`, under `title`. While the window is open it only takes the new title
    // and comes to the front; the statement runs when it opens next.
    void showQuery(const QString &title, const QString &sql, const SqlParams &params = {});

    QString title() const { return m_title; }
    GridView *grid() const { return m_grid; }

    // The header's buttons.
    void printPreview();
    void exportGrid();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void runQuery();
    void showCount();

    ShellContext &m_context;
    QString m_title;
    QString m_sql;
    SqlParams m_params;
    bool m_placed = false;
    QLabel *m_titleLabel;
    GridView *m_grid;
    QLabel *m_countPanel;
};
