/*
 * Works out, from the columns a statement yields, the grid's paging key, its footer row and its
 * count text. The key found by keyColumn goes on to footers, so the key gets no sum, and to query.
 */
#include "records/QueryResult.h"

#include "data/Schema.h"

namespace QueryResult {

QString keyColumn(const QList<GridColumn> &columns)
{
    // The first column that qualifies wins, in the order the statement lists them; a column named
    // 流水号 qualifies before any schema lookup.
    for (const GridColumn &column : columns) {
        if (column.name == SerialNumberAlias)
            return column.name;
        const ColumnDef *definition = Schema::anyColumn(column.name);
        if (definition && definition->type == ColumnType::AutoNumber)
            return column.name;
    }
    return {};
}

QList<GridFooter> footers(const QList<GridColumn> &columns, const QString &keyColumn)
{
    QList<GridFooter> result;
    // Starts at 1 because the first column carries the total label instead of a sum, even when it
    // is numeric.
    for (qsizetype i = 1; i < columns.size(); ++i) {
        if (columns.at(i).numeric && columns.at(i).name != keyColumn)
            result.append(GridFooter::sum(columns.at(i).name));
    }
    if (!columns.isEmpty())
        result.append(GridFooter::label(columns.first().name, TotalLabel.toString()));
    return result;
}

GridQuery query(const QString &sql, const SqlParams &params, const QString &keyColumn)
{
    GridQuery query;
    query.select = sql;
    query.params = params;
    query.keyColumn = keyColumn;
    return query;
}

QString countText(qint64 rows)
{
    return CountPrefix.toString() + QString::number(rows);
}

} // namespace QueryResult
