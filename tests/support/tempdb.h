#pragma once

#include "db/connection.h"

#include <QTemporaryDir>
#include <memory>

// A fresh delivered database in a temporary folder, opened. Built once per
// test program and copied for each test.
class TempDb
{
public:
    TempDb();
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    Connection &connection() { return *m_connection; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Connection> m_connection;
};
