#pragma once

#include "records/GridQuery.h"

#include <QHash>
#include <QList>
#include <QVariant>

// The rows of a list grid, read from the database a page at a time. Only the pages
// near the rows asked for last are held, so a list of a million rows costs the
// memory of a few screens; every statement is finished before a call returns, so
// nothing stays open on the database while the operator looks at the list.
//
// Pages are read by keyset (the rows after the last one read, in the list's order).
// A jump into the middle of an unread stretch first finds the row just before the
// page by counting from the nearest row whose keys are known, or from either end.
class PagedTable
{
public:
    explicit PagedTable(int pageRows = 200, int heldPages = 12);

    // Reads the columns and the row count; no row yet, and no sum: those cost a
    // reading of every row and wait for readSums(). On DbError the table is left closed.
    void open(const Db &db, const GridQuery &query, const QList<GridFooter> &footers = {});
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // Counts again and forgets the pages held and the sums: what another station
    // wrote since shows.
    void refresh();
    // The footer's sums, all in one statement over every row. Throws DbError.
    void readSums();
    bool sumsRead() const { return m_sumsRead; }

    // The columns `select` gives, from one row of it (finished at once).
    static QList<GridColumn> columnsOf(const Db &db, const QString &select, const SqlParams &params);

    const QList<GridColumn> &columns() const { return m_columns; }
    int columnIndex(const QString &name) const;
    qint64 rowCount() const { return m_rowCount; }
    const GridQuery &query() const { return m_query; }

    // Orders the rows by `column` (-1: by the key alone, the statement's order) and
    // forgets the pages held.
    void sort(int column, bool descending);
    int sortColumn() const { return m_sortColumn; }
    bool descending() const { return m_descending; }

    // The values of `row`, reading its page when it is not held; nullptr for a row
    // that is gone (deleted by another station since the rows were counted).
    const QVariantList *row(qint64 row);

    // The footer's text under `column`: a label, a sum once read, or nothing.
    QString footerText(int column) const;

    // The first row from `start` on (forward) or from `start` back (backward) with a
    // cell in `column` (-1: any column) that contains `text`, ignoring the case of
    // Latin letters; -1 when there is none. The database searches, not the pages held.
    qint64 find(const QString &text, int column, qint64 start, bool forward);

    // How many pages are held now (memory stays flat while the list is scrolled).
    int heldPages() const { return int(m_pages.size()); }
    int pageRows() const { return m_pageRows; }

    // A cell as the grid shows it and an export writes it: NULL is empty, a whole
    // number in a decimal column loses its ".0".
    static QString cellText(const QVariant &value);

    // Every row once, in the table's present order, page after page, apart from the
    // pages the view holds. Each page's statement is finished before its rows are
    // handed out. Valid while the table stays open and unsorted.
    class Reader
    {
    public:
        // False after the last row. Throws DbError.
        bool next(QVariantList &values);

    private:
        friend class PagedTable;
        explicit Reader(const PagedTable &table);
        const PagedTable &m_table;
        QList<QVariantList> m_rows;
        qsizetype m_next = 0;
        qint64 m_offset = 0; // rows read so far
        DbPage m_last;
        bool m_started = false;
        bool m_atEnd = false;
    };
    Reader reader() const { return Reader(*this); }

private:
    struct Keys
    {
        QVariant key;
        QVariant sort;
    };
    struct Page
    {
        QList<QVariantList> rows;
    };

    bool keyed() const { return m_keyIndex >= 0; }
    QString sortName() const; // empty when sorted by the key
    QString narrowSelect() const;
    DbPageQuery pageQuery(bool reversed, int rows) const;
    QString orderBy(bool reversed) const;
    QString afterCondition(const Keys &keys, bool reversed, SqlParams &params, const QString &tag) const;
    Keys keysOf(const QVariantList &values) const;
    void rememberEdges(qint64 page);
    void findAnchor(qint64 row);
    void load(qint64 page);
    QList<QVariantList> readByOffset(qint64 first, int rows) const;
    qint64 position(const Keys &keys);
    void dropFarPages(qint64 page);
    void readCount();

    const int m_pageRows;
    const int m_heldPages;
    const Db *m_db = nullptr;
    GridQuery m_query;
    QList<GridFooter> m_footers;
    QList<GridColumn> m_columns;
    QStringList m_footerTexts;
    int m_keyIndex = -1;
    int m_sortColumn = -1;
    bool m_descending = false;
    qint64 m_rowCount = 0;
    bool m_sumsRead = false;
    QHash<qint64, Page> m_pages;
    // Rows whose keys are known: the first and last row of every page read, so a
    // page next to one already read is found by keyset alone.
    QHash<qint64, Keys> m_edges;
};
