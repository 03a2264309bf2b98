/*
 * Shows the result of a select a page of rows at a time, without ever reading it whole. open reads
 * the column types from one row and then the row count. row(n) finds the page that holds n and
 * loads it when it is not held: by keyset paging from a known neighbouring row (an edge), or by
 * OFFSET when the query has no key. Held pages and remembered edges are bounded, and the farthest
 * go first. Sums are read on demand by readSums, find searches in the database, and Reader walks
 * every row in order for exports.
 */
#include "records/PagedTable.h"

#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The edges kept at most; beyond, the half farthest from the page read last goes.
constexpr int MaxEdges = 8192;

// Every derived statement selects from the select as a subquery named grid_rows, for example "
// FROM (select a from t) grid_rows".
QString wrapped(const QString &select)
{
    return QStringLiteral(" FROM (%1) grid_rows").arg(select);
}

// Only integer and floating-point types count as numeric; strings, dates and any other type are
// neither summed nor aligned as numbers.
bool isNumericType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

// At least one row per page and at least three held pages: (0, 1) gives 1 and 3.
PagedTable::PagedTable(int pageRows, int heldPages)
    : m_pageRows(qMax(1, pageRows))
    , m_heldPages(qMax(3, heldPages))
{
}

void PagedTable::open(const Db &db, const GridQuery &query, const QList<GridFooter> &footers)
{
    // Closed first, so a failed open leaves the table closed rather than half open with the old
    // query.
    close();
    m_query = query;
    m_footers = footers;
    try {
        m_columns = columnsOf(db, query.select, query.params);
        // A key column that is named but absent is an error, not a fallback to offset paging.
        if (!query.keyColumn.isEmpty()) {
            m_keyIndex = columnIndex(query.keyColumn);
            if (m_keyIndex < 0)
                throw DbError(QStringLiteral("查询结果中没有列“%1”").arg(query.keyColumn), {}, query.select);
        }
        // Set before readCount, which needs it; on failure close clears it again.
        m_db = &db;
        m_descending = query.descending;
        if (!query.sortColumn.isEmpty()) {
            m_sortColumn = columnIndex(query.sortColumn);
            if (m_sortColumn < 0)
                throw DbError(QStringLiteral("查询结果中没有列“%1”").arg(query.sortColumn), {}, query.select);
        }
        readCount();
    } catch (...) {
        close();
        throw;
    }
}

QList<GridColumn> PagedTable::columnsOf(const Db &db, const QString &select, const SqlParams &params)
{
    // One row, not none: the file gives a computed column (a sum, a count) its type
    // from the value stored, and only a row has one.
    DbRows rows = db.exec(db.dialect().limit(QStringLiteral("SELECT *") + wrapped(select), 1), params);
    // Taken before next so the names are known even when the result is empty; a row's record then
    // replaces it, with types taken from the stored values.
    QSqlRecord record = rows.record(); // the names, also of an empty result
    if (rows.next())
        record = rows.record();
    rows.finish();
    QList<GridColumn> columns;
    for (int i = 0; i < record.count(); ++i)
        columns.append({record.fieldName(i), isNumericType(record.field(i).metaType())});
    return columns;
}

void PagedTable::close()
{
    m_db = nullptr;
    m_columns.clear();
    m_footerTexts.clear();
    m_keyIndex = -1;
    m_sortColumn = -1;
    m_descending = false;
    m_rowCount = 0;
    m_sumsRead = false;
    m_pages.clear();
    m_edges.clear();
}

// Counts again after the data changed, keeping the columns, the sort and the footers; held pages
// and edges are dropped because they may point at shifted rows.
void PagedTable::refresh()
{
    if (!isOpen())
        return;
    m_pages.clear();
    m_edges.clear();
    readCount();
}

int PagedTable::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // Names match regardless of case.
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void PagedTable::readCount()
{
    m_rowCount
        = integerOf(m_db->scalar(QStringLiteral("SELECT count(*)") + wrapped(narrowSelect()), m_query.params),
                    QStringLiteral("count(*)"));
    m_sumsRead = false;
    // Every cell is empty until readSums, except text labels, which need no query and are filled
    // at once.
    m_footerTexts = QStringList(m_columns.size(), QString());
    for (const GridFooter &footer : std::as_const(m_footers)) {
        const int column = columnIndex(footer.column);
        if (footer.kind == GridFooter::Kind::Text && column >= 0)
            m_footerTexts[column] = footer.text;
    }
}

void PagedTable::readSums()
{
    // Sums are read once per count; readCount resets m_sumsRead.
    if (!isOpen() || m_sumsRead)
        return;
    // Every sum in one statement, over all rows, not over those read.
    QStringList terms;
    QList<int> summed;
    for (const GridFooter &footer : std::as_const(m_footers)) {
        const int column = columnIndex(footer.column);
        // A column summed twice becomes one term; unknown or non-numeric columns are skipped, so
        // their footer cells stay empty.
        if (footer.kind == GridFooter::Kind::Sum && column >= 0 && m_columns.at(column).numeric
            && !summed.contains(column)) {
            terms.append(QStringLiteral("sum(%1)").arg(Dialect::quoted(m_columns.at(column).name)));
            summed.append(column);
        }
    }
    if (!terms.isEmpty()) {
        DbRows rows = m_db->exec(QStringLiteral("SELECT ") + terms.join(QStringLiteral(", "))
                                     + wrapped(narrowSelect()),
                                 m_query.params);
        if (!rows.next())
            throw DbError(QStringLiteral("无法统计查询结果"), {}, m_query.select);
        for (int i = 0; i < summed.size(); ++i) {
            const QVariant sum = rows.value(i);
            // No rows: the sum of nothing is shown as 0, not as an empty cell.
            m_footerTexts[summed.at(i)] = sum.isNull() ? QStringLiteral("0") : cellText(sum);
        }
        rows.finish();
    }
    // A label has the last word under its column.
    for (const GridFooter &footer : std::as_const(m_footers)) {
        const int column = columnIndex(footer.column);
        if (footer.kind == GridFooter::Kind::Text && column >= 0)
            m_footerTexts[column] = footer.text;
    }
    m_sumsRead = true;
}

QString PagedTable::narrowSelect() const
{
    return m_query.narrowSelect.isEmpty() ? m_query.select : m_query.narrowSelect;
}

QString PagedTable::footerText(int column) const
{
    return m_footerTexts.value(column);
}

void PagedTable::sort(int column, bool descending)
{
    // A column past the end falls back to no sort column, that is, key order alone.
    if (column >= m_columns.size())
        column = -1;
    m_sortColumn = column;
    m_descending = descending;
    m_pages.clear();
    m_edges.clear();
}

QString PagedTable::sortName() const
{
    // Sorting by the key itself is key order, so no separate sort term is needed.
    if (m_sortColumn < 0 || m_sortColumn == m_keyIndex)
        return {};
    return m_columns.at(m_sortColumn).name;
}

DbPageQuery PagedTable::pageQuery(bool reversed, int rows) const
{
    DbPageQuery page;
    page.select = m_query.select;
    page.params = m_query.params;
    page.keyColumn = m_query.keyColumn;
    page.sortColumn = sortName();
    // reversed flips the direction: descending with reversed gives ascending, which is how a page
    // is read backwards.
    page.descending = m_descending != reversed;
    page.rows = rows;
    return page;
}

// The same order as Db::page's: the sort column with NULL as the smallest value,
// then the key; without a key, every column in turn.
QString PagedTable::orderBy(bool reversed) const
{
    const bool descending = m_descending != reversed;
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    QStringList terms;
    if (m_sortColumn >= 0 && m_sortColumn != m_keyIndex)
        terms.append(
            m_db->dialect().orderNullsLow(Dialect::quoted(m_columns.at(m_sortColumn).name), descending));
    if (keyed()) {
        terms.append(Dialect::quoted(m_query.keyColumn) + direction);
    } else {
        // Without a key, ORDER BY 1, 2, ... n orders by every column of the wrapped result by
        // position.
        for (int i = 1; i <= m_columns.size(); ++i)
            terms.append(QString::number(i) + direction);
    }
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

// The rows that come after the row with `keys` in the order (reversed or not), as
// Db::page selects them.
QString PagedTable::afterCondition(const Keys &keys, bool reversed, SqlParams &params,
                                   const QString &tag) const
{
    const bool descending = m_descending != reversed;
    const QString key = Dialect::quoted(m_query.keyColumn);
    // In descending order the rows that come after have the smaller key.
    const QString beyond = descending ? QStringLiteral("<") : QStringLiteral(">");
    const QString keyParam = QStringLiteral(":%1Key").arg(tag);
    params.append({keyParam, keys.key});
    const QString byKey = QStringLiteral("%1 %2 %3").arg(key, beyond, keyParam);
    const QString name = sortName();
    if (name.isEmpty())
        return byKey;
    const QString sort = Dialect::quoted(name);
    // A NULL sort value is the smallest. Ascending, the rows after it are the NULLs with a greater
    // key plus every non-NULL row; descending, only the NULLs with a smaller key.
    if (keys.sort.isNull()) {
        return descending ? QStringLiteral("(%1 IS NULL AND %2)").arg(sort, byKey)
                          : QStringLiteral("((%1 IS NULL AND %2) OR %1 IS NOT NULL)").arg(sort, byKey);
    }
    const QString sortParam = QStringLiteral(":%1Sort").arg(tag);
    params.append({sortParam, keys.sort});
    // With sort value 5 and key 7 ascending this gives: sort > 5 OR (sort = 5 AND key > 7).
    // Descending also takes every NULL row, since NULLs come last in that order.
    return QStringLiteral("(%1 %2 %3 OR (%1 = %3 AND %4)%5)")
        .arg(sort, beyond, sortParam, byKey,
             descending ? QStringLiteral(" OR %1 IS NULL").arg(sort) : QString());
}

PagedTable::Keys PagedTable::keysOf(const QVariantList &values) const
{
    Keys keys;
    // Only used when the table is keyed, so m_keyIndex points at a real column.
    keys.key = values.value(m_keyIndex);
    if (m_sortColumn >= 0 && m_sortColumn != m_keyIndex)
        keys.sort = values.value(m_sortColumn);
    return keys;
}

const QVariantList *PagedTable::row(qint64 row)
{
    if (!isOpen() || row < 0 || row >= m_rowCount)
        return nullptr;
    // With 100 rows per page, row 250 is on page 2 at index 50.
    const qint64 page = row / m_pageRows;
    if (!m_pages.contains(page))
        load(page);
    const Page &held = m_pages[page];
    const qint64 index = row - page * m_pageRows;
    // nullptr when the page came back short, for example because rows were deleted after they were
    // counted.
    return index < held.rows.size() ? &held.rows.at(index) : nullptr;
}

void PagedTable::load(qint64 page)
{
    const qint64 first = page * m_pageRows;
    // The last page is short: with 250 rows and 100 per page, page 2 wants 50.
    const qint64 end = qMin(first + m_pageRows, m_rowCount);
    const int wanted = int(end - first);
    Page read;
    if (!keyed()) {
        read.rows = readByOffset(first, wanted);
    } else {
        // From the row before the page forwards, or from the row after it backwards,
        // whichever is known; otherwise one of them is found first.
        std::optional<Keys> from;
        bool forward = true;
        if (first > 0) {
            // An anchor is searched for only when neither neighbouring edge is known and the page
            // is not the last, since the last page can always be read backwards from the end.
            if (!m_edges.contains(first - 1) && end != m_rowCount && !m_edges.contains(end))
                findAnchor(first - 1);
            if (m_edges.contains(first - 1)) {
                from = m_edges.value(first - 1);
            } else if (end == m_rowCount) {
                forward = false;
            } else if (m_edges.contains(end)) {
                forward = false;
                from = m_edges.value(end);
            } else {
                // The rows were deleted since they were counted: nothing to show there.
                m_pages.insert(page, read);
                dropFarPages(page);
                return;
            }
        }
        DbPage last;
        if (from) {
            last.lastKey = from->key;
            last.lastSort = from->sort;
        }
        // Reading backwards fetches the `wanted` rows nearest the starting point in reverse order,
        // which are then turned into screen order.
        DbPage result = m_db->page(pageQuery(!forward, wanted), from ? &last : nullptr);
        read.rows = std::move(result.rows);
        if (!forward)
            std::reverse(read.rows.begin(), read.rows.end());
    }
    m_pages.insert(page, read);
    rememberEdges(page);
    dropFarPages(page);
}

// Finds the keys of `row`, the row just before a page, or of the row just after that
// page, whichever is nearer to a row whose keys are known (or to either end of the
// list), by counting rows from there; remembers them as an edge.
void PagedTable::findAnchor(qint64 row)
{
    const qint64 pageEnd = qMin(row + 1 + m_pageRows, m_rowCount); // the row after the page
    // Counting forwards from a known row e before the page reaches `row` after
    // row - e rows; backwards from a known row e after it reaches pageEnd after e - pageEnd.
    qint64 bestFrom = -1;
    // Start from the list's first row: reaching row 499 costs 500.
    qint64 bestCost = row + 1;
    bool forward = true;
    // From the end backwards: with 1000 rows, row 499 and 100 per page, pageEnd is 600 and costs
    // 400, so the end beats the start.
    if (m_rowCount - pageEnd < bestCost) {
        bestFrom = m_rowCount;
        bestCost = m_rowCount - pageEnd;
        forward = false;
    }
    // Each known edge before the row or after the page competes; the nearest one wins, and ties
    // keep the earlier choice.
    for (auto it = m_edges.cbegin(); it != m_edges.cend(); ++it) {
        const qint64 e = it.key();
        if (e <= row && row - e < bestCost) {
            bestFrom = e;
            bestCost = row - e;
            forward = true;
        } else if (e >= pageEnd && e - pageEnd < bestCost) {
            bestFrom = e;
            bestCost = e - pageEnd;
            forward = false;
        }
    }
    const qint64 target = forward ? row : pageEnd;
    const bool fromEnd = forward ? bestFrom < 0 : bestFrom >= m_rowCount;
    // Rows to skip past the starting point. From the start (bestFrom -1) to row 499 this skips
    // 499; from the end (1000) back to 600 it skips 399, since row 999 is offset 0.
    qint64 offset = forward ? target - bestFrom - 1 : bestFrom - target - 1;
    SqlParams params = m_query.params;
    QString where;
    // Starting from an end there is no key to continue after; the offset alone counts from the
    // first or the last row.
    if (!fromEnd)
        where = QStringLiteral(" WHERE ")
            + afterCondition(m_edges.value(bestFrom), !forward, params, QStringLiteral("gridFrom"));
    QStringList selected = {Dialect::quoted(m_query.keyColumn)};
    if (!sortName().isEmpty())
        selected.append(Dialect::quoted(sortName()));
    params.append({QStringLiteral(":gridOffset"), qMax<qint64>(0, offset)});
    const QString sql = m_db->dialect().limit(QStringLiteral("SELECT ") + selected.join(QStringLiteral(", "))
                                                  + wrapped(m_query.select) + where + orderBy(!forward),
                                              1)
        + QStringLiteral(" OFFSET :gridOffset");
    DbRows rows = m_db->exec(sql, params);
    if (rows.next()) {
        Keys keys;
        keys.key = rows.value(0);
        if (selected.size() > 1)
            keys.sort = rows.value(1);
        // Nothing is stored when no row comes back, for example because the list shrank; load then
        // finds no edge and holds an empty page.
        m_edges.insert(target, keys);
    }
    rows.finish();
}

void PagedTable::rememberEdges(qint64 page)
{
    const Page &held = m_pages[page];
    if (held.rows.isEmpty())
        return;
    const qint64 first = page * m_pageRows;
    // Both ends of every loaded page become edges, so neighbouring pages load by key without
    // counting.
    m_edges.insert(first, keysOf(held.rows.first()));
    m_edges.insert(first + held.rows.size() - 1, keysOf(held.rows.last()));
    if (m_edges.size() <= MaxEdges)
        return;
    // Past 8192 edges, the rows are sorted by distance from this page's first row and the farther
    // half is removed.
    QList<qint64> rows = m_edges.keys();
    std::sort(rows.begin(), rows.end(),
              [first](qint64 a, qint64 b) { return std::abs(a - first) < std::abs(b - first); });
    for (qsizetype i = rows.size() / 2; i < rows.size(); ++i)
        m_edges.remove(rows.at(i));
}

void PagedTable::dropFarPages(qint64 page)
{
    // Pages are removed one at a time, farthest from the page just loaded first, until at most
    // m_heldPages remain; the page just loaded is at distance 0 and is never chosen.
    while (m_pages.size() > m_heldPages) {
        qint64 farthest = page;
        for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
            if (std::abs(it.key() - page) > std::abs(farthest - page))
                farthest = it.key();
        }
        m_pages.remove(farthest);
    }
}

// Offset paging for results without a key: every call makes the database step past `first` rows.
QList<QVariantList> PagedTable::readByOffset(qint64 first, int rows) const
{
    SqlParams params = m_query.params;
    params.append({QStringLiteral(":gridOffset"), first});
    const QString sql
        = m_db->dialect().limit(QStringLiteral("SELECT *") + wrapped(m_query.select) + orderBy(false), rows)
        + QStringLiteral(" OFFSET :gridOffset");
    DbRows result = m_db->exec(sql, params);
    QList<QVariantList> read;
    while (result.next()) {
        QVariantList values;
        values.reserve(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            values.append(result.value(i));
        read.append(values);
    }
    return read;
}

// The row number of the row with `keys` in the present order: the rows before it.
qint64 PagedTable::position(const Keys &keys)
{
    SqlParams params = m_query.params;
    // The rows before `keys` are the rows after it in reversed order, so counting them gives its
    // index: ascending keys 3, 5, 9 and keys 9 give 2.
    const QString where = afterCondition(keys, true, params, QStringLiteral("gridAt"));
    return integerOf(m_db->scalar(QStringLiteral("SELECT count(*)") + wrapped(m_query.select)
                                      + QStringLiteral(" WHERE ") + where,
                                  params),
                     QStringLiteral("count(*)"));
}

qint64 PagedTable::find(const QString &text, int column, qint64 start, bool forward)
{
    if (!isOpen() || text.isEmpty() || m_rowCount == 0)
        return -1;
    // Starting past the end going forwards, or before 0 going backwards, finds nothing; any other
    // start is clamped into range.
    if ((forward && start >= m_rowCount) || (!forward && start < 0))
        return -1;
    start = qBound<qint64>(0, start, m_rowCount - 1);

    if (!keyed()) {
        // Short results only: read through them.
        for (qint64 r = start; r >= 0 && r < m_rowCount; r += forward ? 1 : -1) {
            const QVariantList *values = row(r);
            for (int c = 0; values && c < values->size(); ++c) {
                if ((column < 0 || column == c)
                    && cellText(values->at(c)).contains(text, Qt::CaseInsensitive))
                    return r;
            }
        }
        return -1;
    }

    SqlParams params = m_query.params;
    QStringList matches;
    // column < 0 searches every column, otherwise only that one; the matches are joined with OR.
    for (int c = 0; c < m_columns.size(); ++c) {
        if (column < 0 || column == c)
            matches.append(m_db->dialect().containsLike(Dialect::quoted(m_columns.at(c).name),
                                                        QStringLiteral(":gridFind")));
    }
    if (matches.isEmpty())
        return -1;
    params.append({QStringLiteral(":gridFind"), Dialect::likePattern(text)});
    QString where = QStringLiteral(" WHERE (") + matches.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    // Rows from `start` on are the rows after the one before it.
    const qint64 neighbour = forward ? start - 1 : start + 1;
    // At the first row going forwards, or the last going backwards, there is no neighbour and the
    // whole result is searched.
    if (neighbour >= 0 && neighbour < m_rowCount) {
        const QVariantList *values = row(neighbour);
        if (values)
            where += QStringLiteral(" AND ")
                + afterCondition(keysOf(*values), !forward, params, QStringLiteral("gridNear"));
    }
    QStringList selected = {Dialect::quoted(m_query.keyColumn)};
    if (!sortName().isEmpty())
        selected.append(Dialect::quoted(sortName()));
    // Only the keys of the first match in the searched direction are read; its row number is then
    // counted by position.
    DbRows rows
        = m_db->exec(m_db->dialect().limit(QStringLiteral("SELECT ") + selected.join(QStringLiteral(", "))
                                               + wrapped(m_query.select) + where + orderBy(!forward),
                                           1),
                     params);
    if (!rows.next())
        return -1;
    Keys keys;
    keys.key = rows.value(0);
    if (selected.size() > 1)
        keys.sort = rows.value(1);
    rows.finish();
    const qint64 found = position(keys);
    // Remembered as an edge, so findAnchor can count from it when the page around it is loaded.
    m_edges.insert(found, keys);
    return found;
}

QString PagedTable::cellText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        // Whole doubles below 1e15 print without decimals, so 12.0 gives "12"; 12.5 gives "12.5"
        // through 15 significant digits.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    return value.toString();
}

PagedTable::Reader::Reader(const PagedTable &table)
    : m_table(table)
{
}

bool PagedTable::Reader::next(QVariantList &values)
{
    // The buffer is refilled when it is used up: keyed tables continue after the last page's keys,
    // unkeyed ones read on by offset.
    if (m_next >= m_rows.size()) {
        if (m_atEnd || !m_table.isOpen())
            return false;
        const int rows = m_table.m_pageRows;
        if (m_table.keyed()) {
            // On the first read no starting key is passed, so the page begins at the first row.
            DbPage page = m_table.m_db->page(m_table.pageQuery(false, rows), m_started ? &m_last : nullptr);
            m_rows = std::move(page.rows);
            m_last.lastKey = page.lastKey;
            m_last.lastSort = page.lastSort;
            m_atEnd = page.atEnd;
        } else {
            m_rows = m_table.readByOffset(m_offset, rows);
            // A short read marks the end; after a full read one more read may come back empty.
            m_atEnd = m_rows.size() < rows;
        }
        m_started = true;
        m_offset += m_rows.size();
        m_next = 0;
        if (m_rows.isEmpty())
            return false;
    }
    values = m_rows.at(m_next++);
    return true;
}
