#pragma once

#include "data/Db.h"

#include <QList>
#include <QString>

// The statement behind a list grid. The grid reads it a page at a time, sorted by
// the column whose title was clicked and then by the key, so the statement itself
// carries no ORDER BY; its order is the key's.
struct GridQuery
{
    QString select; // "select ... from ... [where ...]", values bound through params
    SqlParams params;
    // A column of the result that is unique in every row (the auto-number, however
    // it is named in the select). Without one the grid still works, but every page
    // is found by counting rows from the start, which only suits short results.
    QString keyColumn;
    bool descending = false; // the order before any title is clicked
    // Sorted by this column first (then by the key) before any title is clicked;
    // empty: by the key alone.
    QString sortColumn;
    // The same rows as `select` with no more columns than the footer sums ("select
    // 1 from ..." when it sums none): the count and the sums read it, so that the
    // engine can take them from an index alone. Empty: `select` serves.
    QString narrowSelect;
};

// A column of the result as the grid shows it.
struct GridColumn
{
    QString name; // the result's column name, which is also the title
    bool numeric = false; // whole or decimal numbers: summed, aligned right
};

// What the footer row shows under a column.
struct GridFooter
{
    enum class Kind
    {
        Sum, // the sum of the column over every row, computed by the database
        Text, // fixed text
    };
    QString column;
    Kind kind = Kind::Sum;
    QString text; // for Kind::Text

    static GridFooter sum(const QString &column) { return {column, Kind::Sum, {}}; }
    static GridFooter label(const QString &column, const QString &text) { return {column, Kind::Text, text}; }
};
