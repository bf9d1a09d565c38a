#pragma once

#include <QString>

class Connection;

// The rows a new database is delivered with.
namespace Seed {
bool builtInRows(Connection &c, QString *errorText = nullptr);
}
