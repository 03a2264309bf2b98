#pragma once

#include "records/GridLayout.h"
#include "records/GridPrint.h"

#include <QFrame>
#include <QPointer>

#include <memory>

class GridExportSource;
class GridFindDialog;
class GridFooterBar;
class GridModel;
class QScrollBar;
class QTableView;

// The list grid every page and window of the program shows: a read-only table over
// a GridModel (rows read a page at a time), whole-row selection, alternate row
// colours, sorting by a click on a column title (the database sorts), the find
// dialog on Ctrl+F, one footer row under the columns, and a column layout that can
// be kept in an INI section. A page fills it with model().setQuery(...).
class GridView : public QFrame
{
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    GridModel &model() const { return *m_model; }
    QTableView *table() const { return m_table; }

    // The columns share the grid's width (and follow it when it is resized) instead
    // of keeping their own widths.
    void setFitColumnsToWidth(bool fit);

    // The row the operator is on; -1 when none.
    int currentRow() const;
    void selectRow(int row);

    // Hides or shows a column (as the model numbers it), its footer cell with it.
    void setColumnHidden(int column, bool hidden);
    // The columns the operator sees, as the model numbers them, in the order shown.
    QList<int> visibleColumns() const;
    // The grid as an export writes it: the visible columns, every row, the footer.
    std::unique_ptr<GridExportSource> exportSource() const;
    // The grid as a printout shows it, under `title`, dated `date`.
    GridPrint::Job printJob(const QString &title, QDate date) const;

    // The order, widths and hidden columns, and putting them back: a column is found
    // by its name; columns the layout does not name stay behind those it names.
    QList<GridColumnLayout> columnLayout() const;
    void applyColumnLayout(const QList<GridColumnLayout> &layout);
    // The same through a section of an INI file. Both throw DbError.
    void saveLayout(const QString &path, const QString &section) const;
    void restoreLayout(const QString &path, const QString &section);

    // Selects the next row (from the current one on, down or up) that has `text` in
    // `column` (-1: any column); returns it, or -1 when there is none. Throws DbError.
    int findNext(const QString &text, int column, bool forward);
    void showFindDialog();
    GridFindDialog *findDialog() const; // null until first shown

signals:
    void currentRowChanged(int row);
    // A double click or Enter on a row.
    void rowActivated(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncFooter();
    void modelAboutToBeReset();
    void modelWasReset();
    void fitColumnsToFirstRows();
    void showSortIndicator();
    QStringList columnNames() const;

    GridModel *m_model;
    QTableView *m_table;
    GridFooterBar *m_footer;
    QScrollBar *m_scrollBar;
    QPointer<GridFindDialog> m_findDialog;
    bool m_fit = false;
    // The column widths come from a saved layout or from the first rows shown;
    // false until then for the present columns.
    bool m_widthsChosen = false;
    bool m_restoringTitles = false; // the titles show the model's order, not ask for one
    // The titles' arrangement before the model was reset: kept when the same
    // columns come back (a new date range, a refresh).
    QStringList m_columnsBeforeReset;
    QByteArray m_headerBeforeReset;
};
