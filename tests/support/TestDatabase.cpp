#include "support/TestDatabase.h"

#include "data/Schema.h"

#include <QFile>
#include <QTest>

TestDatabase::TestDatabase(Content content)
{
    m_path = m_dir.filePath(QStringLiteral("ProjData.fdm"));
    m_db = Db::createFile(m_path, password());
    if (content == SchemaOnly)
        Schema::create(*m_db);
    else if (content == WithInitialRows)
        InitialData::populate(*m_db, InitialContent {});
}

void TestDatabase::reopen()
{
    m_db.reset();
    m_db = Db::openFile(m_path, password());
}

void TestDatabase::fill(const QString &table, const QString &columns, const QString &values, int rows)
{
    m_db->execute(
        QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < %1) "
                       "insert into %2(%3) select %4 from c")
            .arg(rows)
            .arg(Dialect::quoted(table), columns, values));
}

void TestDatabase::damageTheMiddle()
{
    m_db.reset();
    // 4096 bytes on a 4096 boundary hold at least one whole page of any size the
    // engine uses here.
    constexpr qint64 Block = 4096;
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.size() > 16 * Block);
    QVERIFY(file.seek(file.size() / 2 / Block * Block));
    QCOMPARE(file.write(QByteArray(Block, '\x5a')), Block);
    file.close();
    m_db = Db::openFile(m_path, password());
}
