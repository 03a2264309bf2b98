#include "support/TestDatabase.h"

#include "data/Schema.h"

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
