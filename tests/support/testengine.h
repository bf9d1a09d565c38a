#pragma once

#include <QString>

// Which engine the tests of this run use: the file, or a database on the
// private server that the test run started (SALON_TEST_SERVER names the
// folder of its socket; its user is "postgres").
namespace TestEngine {

bool server();
// The address of the database `name` on the test server.
QString serverAddress(const QString &name);
// A new empty database on the test server; its address.
QString newServerDatabase();
// Drops a database made by newServerDatabase() (its connections closed first).
void dropServerDatabase(const QString &address);
// A new database at the newest schema with the built-in rows: a copy of one
// made once per run (a file path, or a server address).
QString newShopDatabase(const QString &folder);

} // namespace TestEngine
