#pragma once

#include "shell/ShellPart.h"

#include <QWidget>

#include <memory>

class CardPasteTable;
class QLabel;
class QMenu;
class QTableWidget;
class ShellContext;

// 粘贴EXCEL数据: 月卡表 in an editable grid, for an administrator who pastes card
// rows copied from a spreadsheet. Each pasted or edited row is stored at once.
class TZThuman_Form : public QWidget, public ShellPart
{
    Q_OBJECT
public:
    explicit TZThuman_Form(ShellContext &context, QWidget *parent = nullptr);
    ~TZThuman_Form() override;

    static QString caption(); // "粘贴EXCEL数据"

    QTableWidget *grid() const { return m_grid; }
    // The toolbar and the context menu.
    void appendRow();
    void clearAll();
    void deleteRow();
    void saveRow();
    void reload();
    void copyCells();
    void pasteCells();

signals:
    void cardsChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    void showRow(int row);
    void showFooter();
    void cellEdited(int row, int column);

    ShellContext &m_context;
    std::unique_ptr<CardPasteTable> m_table;
    QTableWidget *m_grid;
    QLabel *m_footer;
    QMenu *m_menu;
    bool m_filling = false;
};
