#pragma once

#include "db/connection.h"

#include <QTemporaryDir>
#include <memory>

// A fresh delivered database, opened: a file in a temporary folder, or a
// database on the test server when the run is on the server
// (testengine.h). Built once and copied for each test.
class TempDb
{
public:
    TempDb();
    ~TempDb();
    // The database's source: a file path or a server address.
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    Connection &connection() { return *m_connection; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Connection> m_connection;
};
