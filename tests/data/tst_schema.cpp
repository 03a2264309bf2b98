// The tables of the database file, what their columns refuse, the auto-numbers,
// the indexes, and the rows a new database starts with.

#include "data/Db.h"
#include "data/DbError.h"
#include "data/InitialData.h"
#include "data/PasswordHash.h"
#include "data/TextSearch.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The kind of value a column holds decides what `columnKinds()` tries on it. AutoNumber is checked
// through its declaration; the other kinds each get one accepted and one refused value.
enum class Kind
{
    AutoNumber,
    Integer,
    Text,
    DateTime,
    // Flag columns get the same 255-character text check as Text columns.
    Flag
};

struct ExpectedColumn
{
    QString name; // empty: the name is ours to choose
    Kind kind;
};

struct ExpectedTable
{
    QString name;
    QList<ExpectedColumn> columns;
};

// Short builder for the table below, so each column fits in a few characters.
ExpectedColumn c(const char16_t *name, Kind kind)
{
    return {QString::fromUtf16(name), kind};
}

// The file format as the rest of the program and older files know it: every
// table, every column in order, and what kind of value each holds.
const QList<ExpectedTable> &fileFormat()
{
    // One-letter aliases keep each table's column list readable in a few lines.
    constexpr Kind A = Kind::AutoNumber, I = Kind::Integer, T = Kind::Text, D = Kind::DateTime,
                   F = Kind::Flag;
    // Built on the first call and returned by reference; the data functions walk it to make one
    // test row per table or per column.
    static const QList<ExpectedTable> tables = {
        {QStringLiteral("数据表"),
         {c(u"ID", A),       c(u"ID卡号", T),   c(u"车牌号", T),   c(u"车辆类型", T), c(u"车主名字", T),
          c(u"车主证件", T), c(u"车属单位", T), c(u"车主电话", T), c(u"备注", T),     c(u"时价", I),
          c(u"日价", I),     c(u"基价", I),     c(u"录入员", T),   c(u"进入时间", D), c(u"免费时长", I),
          c(u"车位信息", T), c(u"图标", T),     c(u"包月", F),     c(u"自定义费", I), c(u"离开时间", D),
          c(u"总额", I),     c(u"放行员", T),   c(u"保管时长", I), c(u"免收金额", I), c(u"免收时长", I),
          c(u"天数", I),     c(u"扣除金额", I)}},
        {QStringLiteral("设置表"), {c(u"ID", A), c(u"名称", T), c(u"值", T)}},
        {QStringLiteral("类别表"),
         {c(u"类别", T), c(u"时价", I), c(u"基价", I), c(u"日价", I), c(u"图标", T)}},
        {QStringLiteral("单位表"), {c(u"车属单位", T), c(u"免费时长", I), c(u"车位信息", T)}},
        // Read by position at login: 1 account, 2 password, 3 permission, 4 last login.
        {QStringLiteral("登陆表"), {c(u"", A), c(u"帐号", T), c(u"密码", T), c(u"权限", T), c(u"时间", D)}},
        {QStringLiteral("日志表"), {c(u"ID", A), c(u"操作员", T), c(u"操作", T), c(u"时间", D)}},
        {QStringLiteral("上班表"), {c(u"编号", A), c(u"上班时间", D), c(u"操作员", T), c(u"下班时间", D)}},
        {QStringLiteral("结算表"),
         {c(u"编号", A), c(u"时间", D), c(u"结算员", T), c(u"起时", D), c(u"止时", D), c(u"收费次数", I),
          c(u"总额", I)}},
        {QStringLiteral("月卡表"),
         {c(u"卡号", T), c(u"车牌号", T), c(u"车辆类型", T), c(u"车主名", T), c(u"电话", T), c(u"月费", I),
          c(u"注册时间", D), c(u"缴费时间", D), c(u"到期时间", D), c(u"余额", I), c(u"充值时间", D)}},
        {QStringLiteral("缴费记录表"),
         {c(u"编号", A), c(u"卡号", T), c(u"车牌号", T), c(u"车辆类型", T), c(u"车主名", T), c(u"月费", I),
          c(u"操作员", T), c(u"缴费时间", D), c(u"到期时间", D)}},
        {QStringLiteral("充值记录表"),
         {c(u"编号", A), c(u"卡号", T), c(u"车牌号", T), c(u"车主名", T), c(u"车辆类型", T),
          c(u"充值金额", I), c(u"最新金额", I), c(u"操作员", T), c(u"充值时间", D)}},
    };
    return tables;
}

struct TableInfoColumn
{
    QString name;
    QString declaredType;
    int primaryKey;
};

QList<TableInfoColumn> tableInfo(Db &db, const QString &table)
{
    QList<TableInfoColumn> columns;
    DbRows query = db.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (query.next())
        columns.append({query.value(1).toString(), query.value(2).toString(), query.value(5).toInt()});
    return columns;
}

// Inserts one row with `value` in `column`. Returns the new rowid, or nothing
// with the refusal's text in `refusal`.
std::optional<qint64> insertValue(Db &db, const QString &table, const QString &column, const QVariant &value,
                                  QString *refusal)
{
    try {
        // Table and column names cannot be bound, so they are spliced into the text. The value is
        // bound, which is how rows such as a QDate becoming "2024-05-03 00:00:00" are observed.
        DbRows query = db.exec(QStringLiteral("insert into %1(%2) values(:v)").arg(table, column),
                               {{QStringLiteral(":v"), value}});
        // `lastInsertId` is the rowid, which equals the INTEGER PRIMARY KEY where a table has one.
        return query.lastInsertId().toLongLong();
    } catch (const DbError &e) {
        *refusal = e.displayText();
        return std::nullopt;
    }
}

// Reads back by rowid rather than by a key column, so tables without an AutoNumber column can be
// read too.
QVariant storedValue(Db &db, const QString &table, const QString &column, qint64 rowid)
{
    return db.scalar(QStringLiteral("select %1 from %2 where rowid = :id").arg(column, table),
                     {{QStringLiteral(":id"), rowid}});
}

int rowCount(Db &db, const QString &table)
{
    return db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

struct SettingRow
{
    qint64 id;
    QString name;
    QString value;
};

// Ordering by ID makes list index i hold the setting at 1-based position i + 1. `settingsLayout()`
// and `positionalDefaults()` address rows this way.
QList<SettingRow> settingsInIdOrder(Db &db)
{
    QList<SettingRow> rows;
    DbRows query = db.exec(QStringLiteral("select ID, 名称, 值 from 设置表 order by ID"));
    while (query.next())
        rows.append({query.value(0).toLongLong(), textOf(query.value(1)), textOf(query.value(2))});
    return rows;
}

} // namespace

// Lets Kind travel through QTest data columns, which carry values as QVariant.
Q_DECLARE_METATYPE(Kind)

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void tables();
    void columns_data();
    void columns();
    void columnKinds_data();
    void columnKinds();
    void refusals_data();
    void refusals();
    void autoNumbers_data();
    void autoNumbers();
    void indexes_data();
    void indexes();

    void settingsLayout();
    void positionalDefaults_data();
    void positionalDefaults();
    void namedDefaults_data();
    void namedDefaults();
    void administratorAccount();
    void categoriesAndUnits();

private:
    // Shared by the tests that only read, or only add rows nobody else looks at.
    std::unique_ptr<TestDatabase> m_scratch;
    // Holds the initial rows; only read from, so the defaults it holds stay as created.
    std::unique_ptr<TestDatabase> m_initial;
};

// Both databases last for the whole run. `autoNumbers()` makes its own TestDatabase, because it
// needs counters that no earlier test has advanced.
void TestSchema::initTestCase()
{
    m_scratch = std::make_unique<TestDatabase>();
    m_initial = std::make_unique<TestDatabase>(TestDatabase::WithInitialRows);
}

void TestSchema::cleanupTestCase()
{
    m_scratch.reset();
    m_initial.reset();
}

// Sorted name lists are compared, so creation order does not matter. The 'sqlite%' filter drops
// engine-owned tables such as sqlite_sequence.
void TestSchema::tables()
{
    QStringList expected;
    for (const ExpectedTable &table : fileFormat())
        expected.append(table.name);
    // Beside them, the index of the "contains" search, which readers of the
    // format pass over.
    expected.append(TextSearch::ValueTable.toString());
    expected.append(TextSearch::PieceTable.toString());
    QStringList actual;
    DbRows query = m_scratch->db().exec(
        QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite%'"));
    while (query.next())
        actual.append(query.value(0).toString());
    expected.sort();
    actual.sort();
    // Any extra or missing table, the two search tables included, fails here.
    QCOMPARE(actual, expected);
}

void TestSchema::columns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("expected");

    for (const ExpectedTable &table : fileFormat()) {
        QStringList names;
        for (const ExpectedColumn &column : table.columns)
            names.append(column.name);
        QTest::newRow(qPrintable(table.name)) << table.name << names;
    }
}

// Compares names position by position. Where the expected name is empty (the key of 登陆表), the
// actual name is replaced by an empty string. Any name passes there, but the column must still be
// in that position.
void TestSchema::columns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, expected);

    QStringList actual;
    const QList<TableInfoColumn> info = tableInfo(m_scratch->db(), table);
    for (qsizetype i = 0; i < info.size(); ++i)
        actual.append(i < expected.size() && expected.at(i).isEmpty() ? QString() : info.at(i).name);
    QCOMPARE(actual, expected);
}

void TestSchema::columnKinds_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<Kind>("kind");

    for (const ExpectedTable &table : fileFormat()) {
        for (const ExpectedColumn &column : table.columns) {
            if (column.name.isEmpty())
                continue; // 登陆表's key: its name is not fixed; autoNumbers() covers it
            // Row names are "table.column", for example "数据表.ID卡号", so a failure points at one
            // column.
            QTest::newRow(qPrintable(table.name + QLatin1Char('.') + column.name))
                << table.name << column.name << column.kind;
        }
    }
}

void TestSchema::columnKinds()
{
    // Each column takes the plain value of its kind and refuses one that is clearly
    // of another kind. The finer cases are in refusals().
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(Kind, kind);

    Db &db = m_scratch->db();
    QString refusal;
    // Both helpers clear `refusal` first. The check after the switch therefore sees only the text
    // of the last insert, which for every kind but AutoNumber is the one expected to be refused.
    auto refused = [&](const QVariant &value) {
        refusal.clear();
        return !insertValue(db, table, column, value, &refusal).has_value();
    };
    auto storedAs = [&](const QVariant &value) -> QVariant {
        refusal.clear();
        const std::optional<qint64> rowid = insertValue(db, table, column, value, &refusal);
        // An invalid QVariant is returned for a refused insert, so it never equals the expected
        // value.
        return rowid ? storedValue(db, table, column, *rowid) : QVariant();
    };

    switch (kind) {
    case Kind::AutoNumber: {
        // Only an INTEGER PRIMARY KEY is assigned by the engine on insert.
        const QList<TableInfoColumn> info = tableInfo(db, table);
        auto it = std::find_if(info.cbegin(), info.cend(),
                               [&](const TableInfoColumn &i) { return i.name == column; });
        QVERIFY(it != info.cend());
        // 1 means the column is the first (here the only checked) column of the primary key.
        QCOMPARE(it->primaryKey, 1);
        // Case is ignored in the declaration. In SQLite only the type name INTEGER on a primary
        // key makes the column the rowid, which the engine numbers itself.
        QCOMPARE(it->declaredType.toUpper(), QStringLiteral("INTEGER"));
        break;
    }
    case Kind::Integer:
        QCOMPARE(storedAs(12), QVariant(qlonglong(12)));
        QVERIFY(refused(QStringLiteral("abc")));
        break;
    case Kind::DateTime:
        QCOMPARE(storedAs(QStringLiteral("2024-05-03 14:07:09")),
                 QVariant(QStringLiteral("2024-05-03 14:07:09")));
        // Month 13 has the right shape but no valid date, so a refusal shows the value is checked,
        // not just stored.
        QVERIFY(refused(QStringLiteral("2024-13-01 00:00:00")));
        break;
    case Kind::Text:
    case Kind::Flag:
        // 255 characters is the longest text accepted and 256 the shortest refused. 字 takes three
        // UTF-8 bytes, 765 for the accepted string, so the limit counts characters, not bytes.
        QCOMPARE(storedAs(QString(255, QChar(u'字'))), QVariant(QString(255, QChar(u'字'))));
        QVERIFY(refused(QString(256, QChar(u'字'))));
        break;
    }
    // Every refusal must name the column it came from; AutoNumber is exempt because that branch
    // inserts nothing.
    QVERIFY2(kind == Kind::AutoNumber || refusal.contains(column),
             qPrintable(QStringLiteral("the refusal does not name the column: ") + refusal));
}

void TestSchema::refusals_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("stored"); // checked when valid

    const QString integer = QStringLiteral("时价");
    const QString dateTime = QStringLiteral("进入时间");
    const QString text = QStringLiteral("车牌号");
    // Wraps a UTF-16 literal as a text QVariant, so these rows bind text, not numbers.
    auto s = [](const char16_t *value) { return QVariant(QString::fromUtf16(value)); };

    // Integer columns: callers bind digits as text, the column keeps a number.
    QTest::newRow("integer: digits as text") << integer << s(u"12") << true << QVariant(qlonglong(12));
    QTest::newRow("integer: negative digits as text")
        << integer << s(u"-5") << true << QVariant(qlonglong(-5));
    // The accepted range is the signed 32-bit one, -2147483648 to 2147483647. The rows below show
    // that 2147483648 and 99999999999 are refused whether bound as a number or as text.
    QTest::newRow("integer: largest 32-bit value")
        << integer << QVariant(2147483647) << true << QVariant(qlonglong(2147483647));
    QTest::newRow("integer: smallest 32-bit value")
        << integer << QVariant(qlonglong(-2147483648LL)) << true << QVariant(qlonglong(-2147483648LL));
    QTest::newRow("integer: NULL") << integer << QVariant() << true << QVariant();
    QTest::newRow("integer: letters") << integer << s(u"abc") << false << QVariant();
    // A fraction is refused rather than cut to 12.
    QTest::newRow("integer: a fraction") << integer << s(u"12.5") << false << QVariant();
    // Empty text is refused rather than stored as 0 or NULL; only a null QVariant gives NULL.
    QTest::newRow("integer: empty text") << integer << s(u"") << false << QVariant();
    QTest::newRow("integer: beyond 32 bits as text") << integer << s(u"99999999999") << false << QVariant();
    QTest::newRow("integer: beyond 32 bits as number")
        << integer << QVariant(qlonglong(99999999999LL)) << false << QVariant();
    QTest::newRow("integer: one past the largest")
        << integer << QVariant(qlonglong(2147483648LL)) << false << QVariant();

    QTest::newRow("date-time: canonical")
        << dateTime << s(u"2024-05-03 14:07:09") << true << s(u"2024-05-03 14:07:09");
    QTest::newRow("date-time: 29 February of a leap year")
        << dateTime << s(u"2024-02-29 23:59:59") << true << s(u"2024-02-29 23:59:59");
    // A QDateTime or QDate is stored as the same "yyyy-MM-dd hh:mm:ss" text as a typed value, with
    // a QDate taking midnight.
    QTest::newRow("date-time: a QDateTime") << dateTime << QVariant(QDateTime(QDate(2024, 5, 3), QTime(8, 0)))
                                            << true << s(u"2024-05-03 08:00:00");
    QTest::newRow("date-time: a QDate is midnight")
        << dateTime << QVariant(QDate(2024, 5, 3)) << true << s(u"2024-05-03 00:00:00");
    QTest::newRow("date-time: NULL") << dateTime << QVariant() << true << QVariant();
    // Calendar rules are applied, not just field ranges. 30 February, 29 February 2023 and 31
    // April are refused, while 29 February 2024 is accepted.
    QTest::newRow("date-time: 30 February") << dateTime << s(u"2024-02-30 10:00:00") << false << QVariant();
    QTest::newRow("date-time: 29 February of a common year")
        << dateTime << s(u"2023-02-29 10:00:00") << false << QVariant();
    QTest::newRow("date-time: 31 April") << dateTime << s(u"2024-04-31 12:00:00") << false << QVariant();
    QTest::newRow("date-time: month 13") << dateTime << s(u"2024-13-01 00:00:00") << false << QVariant();
    // Hours run from 00 to 23, so 24:00:00 is refused.
    QTest::newRow("date-time: hour 24") << dateTime << s(u"2024-05-03 24:00:00") << false << QVariant();
    QTest::newRow("date-time: time alone") << dateTime << s(u"24:00") << false << QVariant();
    // Converted on the way in, as the original engine did.
    QTest::newRow("date-time: single digits")
        << dateTime << s(u"2024-5-3 8:00:00") << true << s(u"2024-05-03 08:00:00");
    // A date alone is completed with 00:00:00.
    QTest::newRow("date-time: date without time")
        << dateTime << s(u"2024-05-03") << true << s(u"2024-05-03 00:00:00");
    // Only a space may separate date and time; the ISO "T" form is refused.
    QTest::newRow("date-time: T separator") << dateTime << s(u"2024-05-03T14:07:09") << false << QVariant();
    QTest::newRow("date-time: letters") << dateTime << s(u"明天") << false << QVariant();

    QTest::newRow("text: 255 characters")
        << text << QVariant(QString(255, u'A')) << true << QVariant(QString(255, u'A'));
    QTest::newRow("text: 255 Chinese characters")
        << text << QVariant(QString(255, u'京')) << true << QVariant(QString(255, u'京'));
    // An empty string is stored as empty here, unlike in integer columns, where it is refused.
    QTest::newRow("text: empty") << text << s(u"") << true << s(u"");
    QTest::newRow("text: 256 characters") << text << QVariant(QString(256, u'A')) << false << QVariant();
    QTest::newRow("text: 256 Chinese characters")
        << text << QVariant(QString(256, u'京')) << false << QVariant();
}

// Tries each value by insert and by update on 数据表, and both must agree: accepted by both or
// refused by both.
void TestSchema::refusals()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QVariant, stored);

    const QString table = QStringLiteral("数据表");
    Db &db = m_scratch->db();
    // Counting first lets a refusal be checked to leave the table unchanged.
    const int rowsBefore = rowCount(db, table);
    QString refusal;
    const std::optional<qint64> rowid = insertValue(db, table, column, value, &refusal);
    // On an unexpected refusal the message is the refusal's text; on an unexpected acceptance it
    // is "accepted".
    QVERIFY2(rowid.has_value() == accepted, qPrintable(accepted ? refusal : QStringLiteral("accepted")));
    if (accepted) {
        const QVariant actual = storedValue(db, table, column, *rowid);
        // An invalid expected value means NULL must be stored, as in the NULL rows.
        if (stored.isValid())
            QCOMPARE(actual, stored);
        else
            QVERIFY(actual.isNull());
    } else {
        QCOMPARE(rowCount(db, table), rowsBefore);
        // Text that is no date-time is refused before it reaches the engine.
        QVERIFY2(refusal.contains(QStringLiteral("CHECK constraint failed"))
                     || refusal.contains(QStringLiteral("不是有效的日期时间")),
                 qPrintable(refusal));
        // Both kinds of refusal must name the column.
        QVERIFY2(refusal.contains(column), qPrintable(refusal));
    }

    // An update is held to the same rules as an insert.
    const qint64 existing = db.exec(QStringLiteral("insert into 数据表(车牌号) values('京A00001')"))
                                .lastInsertId()
                                .toLongLong();
    // Starts true, so only a thrown DbError counts as a refused update. The row updated is
    // inserted fresh each call, so the update never depends on rows other cases left.
    bool updated = true;
    try {
        db.execute(QStringLiteral("update 数据表 set %1 = :v where ID = :id").arg(column),
                   {{QStringLiteral(":v"), value}, {QStringLiteral(":id"), existing}});
    } catch (const DbError &) {
        updated = false;
    }
    // A value accepted on insert must be accepted on update, and a refused one refused.
    QCOMPARE(updated, accepted);
}

// Makes one row per table whose first column is an AutoNumber. `text` is dereferenced unchecked,
// so each such table needs a Text column; all of them in `fileFormat()` have one.
void TestSchema::autoNumbers_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("textColumn"); // filled to make a row

    for (const ExpectedTable &table : fileFormat()) {
        if (table.columns.first().kind != Kind::AutoNumber)
            continue;
        const auto text = std::find_if(table.columns.cbegin(), table.columns.cend(),
                                       [](const ExpectedColumn &c) { return c.kind == Kind::Text; });
        QTest::newRow(qPrintable(table.name)) << table.name << text->name;
    }
}

// Uses its own TestDatabase so every counter starts unused, which the expected 1, 2, 3 need.
void TestSchema::autoNumbers()
{
    QFETCH(QString, table);
    QFETCH(QString, textColumn);

    TestDatabase t;
    Db &db = t.db();
    // The key name is read from the table rather than from `fileFormat()`, because 登陆表's key name
    // is not fixed.
    const QString key = tableInfo(db, table).first().name;
    auto insert = [&] {
        QString refusal;
        const std::optional<qint64> rowid
            = insertValue(db, table, textColumn, QStringLiteral("行"), &refusal);
        // -1 marks a refused insert and fails the comparison.
        return rowid ? storedValue(db, table, key, *rowid).toLongLong() : -1;
    };

    QCOMPARE(insert(), 1);
    QCOMPARE(insert(), 2);
    QCOMPARE(insert(), 3);
    // One higher than the last one assigned, even after that row was deleted.
    db.execute(QStringLiteral("delete from %1 where %2 = 3").arg(table, key));
    // Getting 4, not 3, shows deleted numbers are not reused. Plain rowid assignment in SQLite
    // would hand out max(rowid) + 1, which is 3 here.
    QCOMPARE(insert(), 4);

    // Emptied and restarted, the table numbers from 1 again.
    db.execute(QStringLiteral("delete from %1").arg(table));
    // Even an emptied table goes on from 5: deleting rows does not reset the counter.
    QCOMPARE(insert(), 5);
    db.execute(QStringLiteral("delete from %1").arg(table));
    // Only the dialect's restart statements bring numbering back to 1. They come as a list, so
    // each is executed in turn.
    for (const QString &statement : db.dialect().restartCounter(table, key))
        db.execute(statement);
    QCOMPARE(insert(), 1);
    QCOMPARE(insert(), 2);
}

void TestSchema::indexes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("condition");

    // Builds a half-open range with the same value at both ends. No rows match, but the plan still
    // shows whether an index serves the range.
    auto range = [](const char16_t *column) {
        return QStringLiteral("%1 >= :v and %1 < :v").arg(QString::fromUtf16(column));
    };
    QTest::newRow("数据表 by plate") << QStringLiteral("数据表") << QStringLiteral("车牌号 = :v");
    QTest::newRow("数据表 by card") << QStringLiteral("数据表") << QStringLiteral("ID卡号 = :v");
    QTest::newRow("数据表 by entry time") << QStringLiteral("数据表") << range(u"进入时间");
    QTest::newRow("数据表 by exit time") << QStringLiteral("数据表") << range(u"离开时间");
    QTest::newRow("数据表 vehicles in the lot")
        << QStringLiteral("数据表") << QStringLiteral("离开时间 is null");
    QTest::newRow("日志表 by time") << QStringLiteral("日志表") << range(u"时间");
    QTest::newRow("上班表 by clock-in") << QStringLiteral("上班表") << range(u"上班时间");
    QTest::newRow("结算表 by time") << QStringLiteral("结算表") << range(u"时间");
    QTest::newRow("缴费记录表 by payment time") << QStringLiteral("缴费记录表") << range(u"缴费时间");
    QTest::newRow("充值记录表 by recharge time") << QStringLiteral("充值记录表") << range(u"充值时间");
    QTest::newRow("月卡表 by expiry") << QStringLiteral("月卡表") << range(u"到期时间");
    QTest::newRow("月卡表 by card") << QStringLiteral("月卡表") << QStringLiteral("卡号 = :v");
    QTest::newRow("月卡表 by plate") << QStringLiteral("月卡表") << QStringLiteral("车牌号 = :v");
}

// Asks the engine for its plan instead of running the query, and passes if any step of the plan
// uses an index.
void TestSchema::indexes()
{
    QFETCH(QString, table);
    QFETCH(QString, condition);

    SqlParams params;
    // Only conditions with a :v placeholder get a bound value; "离开时间 is null" has none.
    if (condition.contains(QStringLiteral(":v")))
        params.append({QStringLiteral(":v"), QStringLiteral("2024-05-03 00:00:00")});
    DbRows plan = m_scratch->db().exec(
        QStringLiteral("EXPLAIN QUERY PLAN select * from %1 where %2").arg(table, condition), params);
    QStringList details;
    while (plan.next())
        details.append(plan.value(plan.record().count() - 1).toString());
    const QString detail = details.join(u'\n');
    // A full-table scan reports no index and fails; the whole plan is printed on failure.
    QVERIFY2(detail.contains(QStringLiteral("USING INDEX"))
                 || detail.contains(QStringLiteral("USING COVERING INDEX")),
             qPrintable(detail));
}

void TestSchema::settingsLayout()
{
    // Rows 1-10 and 12 are saved by ID and read by position, so the position and
    // the ID must agree: no row 11, the scanner/camera choice twelfth.
    const QList<SettingRow> rows = settingsInIdOrder(m_initial->db());
    // At least 13 rows are needed: positions 1 to 12, plus the thirteenth, whose value must be a
    // whole number.
    QVERIFY(rows.size() >= 13);
    for (int position = 1; position <= 10; ++position)
        QCOMPARE(rows.at(position - 1).id, qint64(position));
    // Position 11 holds ID 12, because there is no row 11.
    QCOMPARE(rows.at(10).id, qint64(12));
    QCOMPARE(rows.at(11).name, QStringLiteral("扫描1/摄像2"));
    bool whole = false;
    // `toInt` sets `whole` only when the entire value parses as an integer; on failure the name
    // and value are printed.
    rows.at(12).value.toInt(&whole);
    QVERIFY2(whole, qPrintable(rows.at(12).name + QLatin1Char('=') + rows.at(12).value));

    // ID 23 is looked up by value, not position, since the rows between it and ID 12 are not fixed
    // here.
    const auto lot = std::find_if(rows.cbegin(), rows.cend(), [](const SettingRow &r) { return r.id == 23; });
    QVERIFY(lot != rows.cend());
    // Must equal the lot name that a default-constructed InitialContent holds.
    QCOMPARE(lot->value, InitialContent {}.lotName);
}

void TestSchema::positionalDefaults_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");

    // These are positions, not IDs. Position 11 is ID 12, and position 12 is the row named
    // 扫描1/摄像2, which `namedDefaults()` also checks.
    const QList<std::pair<const char *, QString>> defaults = {
        {"1 ticket header 1", QString()},
        {"2 ticket header 2", QString()},
        {"3 ticket header 3", QString()},
        {"4 print mode", QStringLiteral("1")},
        {"5 printer port", QString()},
        {"6 auto print", QStringLiteral("0")},
        {"7 display port", QString()},
        {"8 ticket footer 1", QString()},
        {"9 ticket footer 2", QString()},
        {"10 ticket footer 3", QString()},
        {"11 free minutes", QStringLiteral("0")},
        {"12 capture device", QStringLiteral("1")},
    };
    // i + 1 is the 1-based position that `positionalDefaults()` reads.
    for (int i = 0; i < defaults.size(); ++i)
        QTest::newRow(defaults.at(i).first) << i + 1 << defaults.at(i).second;
}

void TestSchema::positionalDefaults()
{
    QFETCH(int, position);
    QFETCH(QString, expected);

    const QList<SettingRow> rows = settingsInIdOrder(m_initial->db());
    // Makes sure `rows.at` has a row at this position before it is read.
    QVERIFY(rows.size() >= position);
    QCOMPARE(rows.at(position - 1).value, expected);
}

void TestSchema::namedDefaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // Each name must occur exactly once and hold this value.
    const QList<std::pair<const char16_t *, const char16_t *>> defaults = {
        {u"扫描1/摄像2", u"1"},
        {u"几小时算一天", u"24"},
        {u"时间段", u"0"},
        {u"计费方式", u"按天数计算"},
        {u"当天重复进入不计费", u"否"},
        {u"车辆进场刷卡不读取历史记录", u"否"},
        {u"临时卡不读取车牌号", u"否"},
        {u"默认车牌号", u""},
        {u"价格修改密码", u"731"},
        {u"自定义费用名称", u"施救费"},
        {u"管理员才能使用月卡管理", u"否"},
        {u"进出弹出提示", u"否"},
        {u"四舍五入", u"否"},
        {u"使用混合价", u"否"},
        {u"过了零点算1天", u"否"},
        {u"岚川物流停车场", u"否"},
        {u"鹤汀停车场", u"否"},
        {u"东港停车场", u"否"},
        {u"重置密码", u"731"},
    };
    for (const auto &[name, value] : defaults) {
        const QString n = QString::fromUtf16(name);
        // The names are Chinese, so the row name is passed to QTest as UTF-8 bytes.
        QTest::newRow(n.toUtf8().constData()) << n << QString::fromUtf16(value);
    }
}

void TestSchema::namedDefaults()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);

    QList<SettingRow> matches;
    for (const SettingRow &row : settingsInIdOrder(m_initial->db())) {
        if (row.name == name)
            matches.append(row);
    }
    // Exactly one match: a missing or duplicated name fails.
    QCOMPARE(matches.size(), 1);
    QCOMPARE(matches.first().value, expected);
    // IDs 1-12 and 23 are addressed by number; a named row there would be overwritten.
    const qint64 id = matches.first().id;
    QVERIFY2(id > 12 && id != 23, qPrintable(QString::number(id)));
}

// Looks at the rows whose column 3 (permission) is 管理员. Each one must hold the default admin name,
// a hashed password and no last login, and at least one such row must exist.
void TestSchema::administratorAccount()
{
    const InitialContent content;
    DbRows query = m_initial->db().exec(QStringLiteral("select * from 登陆表"));
    bool found = false;
    while (query.next()) {
        if (query.value(3).toString() != u"管理员")
            continue;
        found = true;
        QCOMPARE(query.value(1).toString(), content.adminName);
        const QString stored = query.value(2).toString();
        QVERIFY2(PasswordHash::isHashed(stored), qPrintable(stored));
        // The password followed by '$' must not appear, so it is not kept as one of the stored
        // string's fields.
        QVERIFY(!stored.contains(content.adminPassword + QLatin1Char('$')));
        QVERIFY(PasswordHash::verify(content.adminPassword, stored));
        // A longer password must fail, so `verify` checks the whole text, not a prefix.
        QVERIFY(!PasswordHash::verify(content.adminPassword + QLatin1Char('x'), stored));
        QVERIFY(query.value(4).isNull()); // no login yet
    }
    QVERIFY(found);
}

// Checks the initial 类别表 and 单位表 rows: at least one row in each table. Prices must be stored as
// integers and be at least 0, and icons must be whole numbers from 1.
void TestSchema::categoriesAndUnits()
{
    Db &db = m_initial->db();
    DbRows categories = db.exec(QStringLiteral(
        "select 类别, typeof(时价), typeof(基价), typeof(日价), 时价, 基价, 日价, 图标 from 类别表"));
    int categoryCount = 0;
    while (categories.next()) {
        ++categoryCount;
        const QString name = categories.value(0).toString();
        QVERIFY(!name.isEmpty());
        for (int i = 1; i <= 3; ++i) {
            // `typeof` reports how the value is stored, so "12" kept as text fails even though it
            // converts to 12.
            QCOMPARE(categories.value(i).toString(), QStringLiteral("integer"));
            // i + 3 is the value whose `typeof` is at i: columns 4 to 6 hold 时价, 基价 and 日价.
            QVERIFY2(categories.value(i + 3).toInt() >= 0, qPrintable(name));
        }
        bool whole = false;
        const int icon = categories.value(7).toString().toInt(&whole);
        QVERIFY2(whole && icon >= 1, qPrintable(name));
    }
    QVERIFY(categoryCount >= 1);

    DbRows units = db.exec(QStringLiteral("select 车属单位, 免费时长, 车位信息 from 单位表"));
    int unitCount = 0;
    while (units.next()) {
        ++unitCount;
        QVERIFY(!units.value(0).toString().isEmpty());
        // 免费时长 may be 0, but it must not be NULL.
        QVERIFY(!units.isNull(1));
        QVERIFY2(!units.value(2).toString().isEmpty(), qPrintable(units.value(0).toString()));
    }
    QVERIFY(unitCount >= 1);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
