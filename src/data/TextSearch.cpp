#include "data/TextSearch.h"

#include "data/Db.h"

#include <optional>

namespace TextSearch {

namespace {

constexpr int PieceLength = 3;
// More values found than this: so many visits hold them that reading the newest
// visits until enough are found is quicker than looking each value up.
constexpr int MostValues = 400;
// Pieces looked up at most; the values found are checked against the whole text.
constexpr int MostPieces = 6;

// The distinct pieces of `text`, case-folded as the file's lower() folds them.
QStringList piecesOf(const QString &text)
{
    QList<uint> characters = text.toUcs4();
    for (uint &c : characters) {
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
    }
    QStringList pieces;
    for (qsizetype start = 0; start + PieceLength <= characters.size(); ++start) {
        const QString piece = QString::fromUcs4(
            reinterpret_cast<const char32_t *>(characters.constData() + start), PieceLength);
        if (!pieces.contains(piece))
            pieces.append(piece);
    }
    if (pieces.size() <= MostPieces)
        return pieces;
    // Spread over the text: its first and last piece and some between.
    QStringList spread;
    for (int k = 0; k < MostPieces; ++k)
        spread.append(pieces.at(k * (pieces.size() - 1) / (MostPieces - 1)));
    return spread;
}

// The values of column `number` that contain `text`; nullopt when there are too many
// to look each up.
std::optional<QStringList> valuesContaining(const Db &db, int number, const QString &text)
{
    const QStringList pieces = piecesOf(text);
    SqlParams params
        = {{QStringLiteral(":column"), number}, {QStringLiteral(":pattern"), Dialect::likePattern(text)}};
    QStringList lookups;
    for (int k = 0; k < pieces.size(); ++k) {
        const QString name = QStringLiteral(":piece%1").arg(k);
        lookups.append(QStringLiteral("SELECT \"值ID\" FROM %1 WHERE \"列\" = :column AND \"片段\" = %2")
                           .arg(Dialect::quoted(PieceTable.toString()), name));
        params.append({name, pieces.at(k)});
    }
    DbRows rows = db.exec(
        db.dialect().limit(
            QStringLiteral("SELECT \"值\" FROM %1 WHERE \"ID\" IN (%2) AND %3")
                .arg(Dialect::quoted(ValueTable.toString()), lookups.join(QStringLiteral(" INTERSECT ")),
                     db.dialect().containsLike(QStringLiteral("\"值\""), QStringLiteral(":pattern"))),
            MostValues + 1),
        params);
    QStringList values;
    while (rows.next())
        values.append(rows.text(0));
    if (values.size() > MostValues)
        return std::nullopt;
    return values;
}

QList<qint64> ids(DbRows rows)
{
    QList<qint64> found;
    while (rows.next())
        found.append(integerOf(rows.value(0), QStringLiteral("ID")));
    return found;
}

} // namespace

const QStringList &columns()
{
    static const QStringList list
        = {QStringLiteral("车牌号"),   QStringLiteral("车主名字"), QStringLiteral("车主电话"),
           QStringLiteral("车主证件"), QStringLiteral("车属单位"), QStringLiteral("车位信息")};
    return list;
}

void create(Db &db)
{
    db.dialect().createTextSearch(db, columns());
}

QList<qint64> newestContaining(const Db &db, const QString &column, const QString &text, int cap)
{
    const Dialect &dialect = db.dialect();
    const QString quotedColumn = Dialect::quoted(column);
    const int number = int(columns().indexOf(column)) + 1;
    if (number > 0 && text.toUcs4().size() >= PieceLength && dialect.tableExists(db, ValueTable.toString())) {
        const std::optional<QStringList> values = valuesContaining(db, number, text);
        if (values && values->isEmpty())
            return {};
        if (values) {
            QStringList names;
            SqlParams params;
            for (qsizetype k = 0; k < values->size(); ++k) {
                names.append(QStringLiteral(":value%1").arg(k));
                params.append({names.last(), values->at(k)});
            }
            // DISTINCT: two values that differ only in the case of a letter are one to a
            // column that ignores case, and would bring its visits twice.
            return ids(
                db.exec(dialect.limit(QStringLiteral(
                                          "SELECT DISTINCT ID FROM 数据表 WHERE %1 IS NOT NULL AND %1 IN (%2)"
                                          " ORDER BY ID DESC")
                                          .arg(quotedColumn, names.join(QStringLiteral(", "))),
                                      cap),
                        params));
        }
    }
    return ids(db.exec(dialect.limit(QStringLiteral("SELECT ID FROM 数据表 WHERE ")
                                         + dialect.containsLike(quotedColumn, QStringLiteral(":pattern"))
                                         + QStringLiteral(" ORDER BY ID DESC"),
                                     cap),
                       {{QStringLiteral(":pattern"), Dialect::likePattern(text)}}));
}

} // namespace TextSearch
