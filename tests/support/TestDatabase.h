#pragma once

#include "data/Db.h"
#include "data/InitialData.h"

#include <QTemporaryDir>

#include <memory>

// A fresh encrypted database in its own temporary folder, for one test case.
// Empty schema by default; `withInitialRows` adds the rows a new installation has
// (administrator "admin"/"admin", categories 小车/摩托, units, all settings).
class TestDatabase
{
public:
    enum Content
    {
        SchemaOnly,
        WithInitialRows,
        EmptyFile
    };
    explicit TestDatabase(Content content = SchemaOnly);

    Db &db() { return *m_db; }
    QString path() const { return m_path; } // the .fdm file
    QString dir() const { return m_dir.path(); } // usable as the program's folder
    static QString password() { return QStringLiteral("test-password"); }

    // Closes and reopens the connection (to see what another process would).
    void reopen();
    void close() { m_db.reset(); }

    // Inserts `rows` rows into `table`: `columns` ("a, b") take `values`, an
    // expression list in which x counts the rows from 1 ("'京A' || x, 5").
    void fill(const QString &table, const QString &columns, const QString &values, int rows);
    // Closes the file, overwrites a block in its middle as a failing disk or a
    // broken copy over the network would, and reopens it. The schema at the start
    // of the file stays readable; a table that fills most of the file then fails
    // part-way when it is read.
    void damageTheMiddle();

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Db> m_db;
};
