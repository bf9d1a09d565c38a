#pragma once

#include <QString>
#include <QStringList>

class Connection;

// Operators and their permission rows. The built-in operator "系统管理员"
// can be neither deleted nor given other permissions.
namespace Operators {

enum class Verdict {
    Done,
    NoName,  // no operator named
    BuiltIn, // the built-in operator
    Failed,  // the database failed; nothing was changed
};

// Deletes an operator and its permission rows, in one transaction.
Verdict remove(Connection &c, const QString &name, QString *error = nullptr);

// Gives an operator exactly the permissions `granted` (names of
// Schema::permissionNames(); others are ignored), replacing every row it had,
// in one transaction.
Verdict grant(Connection &c, const QString &name, const QStringList &granted, QString *error = nullptr);

// The permissions an operator holds, in the order of Schema::permissionNames().
QStringList permissionsOf(Connection &c, const QString &name);

// Every operator's name in table order.
QStringList names(Connection &c);

// The statements of the operator windows' query: every operator row, and
// the row of one operator (`:yhmc`).
QString everyOperator();
QStringList operatorNamed();

} // namespace Operators
