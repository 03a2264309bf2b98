/*
 * Shows a PagedTable as a flat Qt table model. Counts and column data come straight from the
 * table, and cell values come through rowValues(), which reads pages as they are needed. Each
 * reset (setQuery, refresh, clear) increments m_generation and clears m_failed. setQuery and
 * refresh then queue readSumsSoon(), so the footer sums are read on a later turn of the event
 * loop, and a queued read whose generation is out of date does nothing. After a read failure
 * m_failed makes later cells empty without asking the database again, and readFailed() is emitted
 * from the event loop.
 */
#include "records/GridModel.h"

#include <QMetaObject>

#include <limits>

GridModel::GridModel(QObject *parent, int pageRows, int heldPages)
    : QAbstractTableModel(parent)
    , m_table(pageRows, heldPages)
{
}

void GridModel::setQuery(const Db &db, const GridQuery &query, const QList<GridFooter> &footers)
{
    // endResetModel() also runs on the failure path, so every begin has its end before the error
    // is rethrown.
    beginResetModel();
    m_failed = false;
    // Incrementing the generation here makes any sum read still queued for the previous rows
    // return without reading.
    ++m_generation;
    try {
        m_table.open(db, query, footers);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
    readSumsSoon();
}

void GridModel::readSumsSoon()
{
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation] {
            // Also skipped when clear() has closed the table or the sums are already read.
            if (generation != m_generation || !m_table.isOpen() || m_table.sumsRead())
                return;
            try {
                m_table.readSums();
            } catch (const DbError &error) {
                // A failed sum read is reported like a failed page and also sets m_failed, so
                // cells stay empty until the next reset or sort.
                fail(error.displayText());
                return;
            }
            // The sums are served as FooterRole header data, so the whole horizontal header is
            // told to fetch them again.
            if (columnCount() > 0)
                emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        },
        Qt::QueuedConnection);
}

void GridModel::clear()
{
    beginResetModel();
    ++m_generation;
    m_table.close();
    m_failed = false;
    endResetModel();
}

void GridModel::refresh()
{
    beginResetModel();
    ++m_generation;
    m_failed = false;
    try {
        m_table.refresh();
    } catch (...) {
        // Unlike setQuery, a failed refresh closes the table itself before ending the reset and
        // rethrowing.
        m_table.close();
        endResetModel();
        throw;
    }
    endResetModel();
    readSumsSoon();
}

bool GridModel::isNumeric(int column) const
{
    return column >= 0 && column < m_table.columns().size() && m_table.columns().at(column).numeric;
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // A view counts rows in int; more rows than that are not shown.
    return int(qMin<qint64>(m_table.rowCount(), std::numeric_limits<int>::max()));
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.columns().size());
}

const QVariantList *GridModel::rowValues(int row) const
{
    // After one failure no further page reads are tried until the next reset or sort, so a view
    // painting many cells does not raise one error per cell.
    if (m_failed)
        return nullptr;
    try {
        return m_table.row(row);
    } catch (const DbError &error) {
        fail(error.displayText());
        return nullptr;
    }
}

void GridModel::fail(const QString &message) const
{
    // fail() is called from const data(), and emitting needs a non-const object, hence the mutable
    // flag and the const_cast. Queuing delivers the signal from the event loop.
    m_failed = true;
    // Not from inside the view's painting: the message box opens once it is done.
    auto *self = const_cast<GridModel *>(this);
    QMetaObject::invokeMethod(
        self, [self, message] { emit self->readFailed(message); }, Qt::QueuedConnection);
}

QVariant GridModel::value(int row, int column) const
{
    const QVariantList *values = rowValues(row);
    // QList::value gives an invalid QVariant for a column past the row's end, the same as a failed
    // read.
    return values ? values->value(column) : QVariant();
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return PagedTable::cellText(value(index.row(), index.column()));
    case ValueRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return isNumeric(index.column()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The vertical header numbers the rows from 1.
        if (role == Qt::DisplayRole && section >= 0 && section < rowCount())
            return section + 1;
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_table.columns().at(section).name;
    case FooterRole:
        return m_table.footerText(section);
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignCenter);
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    if (!m_table.isOpen())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Cleared before sorting, so the re-sorted pages are read even after an earlier failure.
    m_failed = false;
    m_table.sort(column, order == Qt::DescendingOrder);
    // Rows are not followed across a sort: the pages are read anew and the view
    // forgets its persistent indexes' rows, as after any re-query.
    const QModelIndexList persistent = persistentIndexList();
    // Every persistent index is mapped to an invalid index, so a selection or current cell is
    // dropped instead of pointing at whatever row now sits in its place.
    changePersistentIndexList(persistent, QModelIndexList(persistent.size()));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
