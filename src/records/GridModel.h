#pragma once

#include "records/PagedTable.h"

#include <QAbstractTableModel>

// The model every list grid of the program shows: the rows of a statement, read a
// page at a time as the view asks for them (see PagedTable), its column names as
// titles and a footer row whose sums and count the database computes.
//
// A page that cannot be read while the view paints is reported once through
// readFailed() and shows as empty rows; the operator sees the database's text.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role
    {
        // headerData(column, Qt::Horizontal, FooterRole): the footer's text.
        FooterRole = Qt::UserRole + 1,
        // data(index, ValueRole): the value as read (qint64, text, NULL).
        ValueRole,
    };

    explicit GridModel(QObject *parent = nullptr, int pageRows = 200, int heldPages = 12);

    // Shows the rows of `query`. Throws DbError (the database's text), after which
    // the model is empty. The footer's sums follow once the first screen is shown
    // (they read every row); headerDataChanged() tells the footer.
    void setQuery(const Db &db, const GridQuery &query, const QList<GridFooter> &footers = {});
    void clear();
    // Reads the count, the sums and the rows again.
    void refresh();

    PagedTable &table() { return m_table; }
    const PagedTable &table() const { return m_table; }
    qint64 totalRows() const { return m_table.rowCount(); }
    bool isNumeric(int column) const;
    // The value of `column` in `row` (reads its page when needed).
    QVariant value(int row, int column) const;
    int columnIndex(const QString &name) const { return m_table.columnIndex(name); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Sorts by the database: the pages are read again in the new order. A failure
    // is reported through readFailed() and leaves the previous order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void readFailed(const QString &message);

private:
    void readSumsSoon();
    const QVariantList *rowValues(int row) const;
    void fail(const QString &message) const;

    mutable PagedTable m_table;
    mutable bool m_failed = false; // until the next query, refresh or sort
    quint64 m_generation = 0; // of the rows shown: a late sum is for these rows only
};
