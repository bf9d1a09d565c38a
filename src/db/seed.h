#pragma once

#include <QString>

class Connection;

// The rows a new database is delivered with.
namespace Seed {
bool builtInRows(Connection &c, QString *errorText = nullptr);

// The built-in category of service items: they keep no stock.
inline const QString ServiceCategory = QStringLiteral("服务类");
}
