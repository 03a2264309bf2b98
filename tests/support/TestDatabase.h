#pragma once

#include "data/Db.h"
#include "data/InitialData.h"

#include <QTemporaryDir>

#include <memory>

// A fresh database for one test case, on the engine the test run names:
// CARPARK_TEST_ENGINE=postgresql gives a new database on the test server
// (CARPARK_TEST_PG_URI, CARPARK_TEST_PG_PASSWORD), dropped at the end; anything
// else an encrypted file in its own temporary folder. A test that cannot reach
// the server fails: the constructor throws.
// Empty schema by default; `withInitialRows` adds the rows a new installation has
// (administrator "admin"/"admin", categories 小车/摩托, units, all settings).
class TestDatabase
{
public:
    enum Content
    {
        SchemaOnly,
        WithInitialRows,
        EmptyFile // no tables at all
    };
    explicit TestDatabase(Content content = SchemaOnly);
    ~TestDatabase();

    Db &db() { return *m_db; }
    // The database's target: the .fdm file, or the server URI.
    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); } // usable as the program's folder
    static bool onServer(); // this run's engine is the server
    static QString password(); // of the file, or of the server account

    // Closes and reopens the connection (to see what another process would).
    void reopen();
    void close() { m_db.reset(); }

    // A new, empty database of the run's engine beside this one (a file in this
    // folder, or a new server database dropped with this one): for copies.
    QString newTarget(const QString &name);
    // A new, empty database on the test server whatever the run's engine (dropped
    // with this one), for what moves between the engines.
    QString newServerTarget();
    // Inserts `rows` rows into `table`: `columns` ("a, b") take `values`, an
    // expression list in which x counts the rows from 1 ("'京A' || x, 5").
    void fill(const QString &table, const QString &columns, const QString &values, int rows);
    // Closes the file, overwrites a block in its middle as a failing disk or a
    // broken copy over the network would, and reopens it. The schema at the start
    // of the file stays readable; a table that fills most of the file then fails
    // part-way when it is read. On the server: the server ends the connection,
    // as when it is restarted or the network drops.
    void damageTheMiddle();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QStringList m_serverDatabases;
    std::unique_ptr<Db> m_db;
};
