#pragma once

#include "db/querystatement.h"

#include <QString>
#include <QStringList>

// The statements of the shell: the operators a login offers, the operator
// who logs in or unlocks, and his permission groups.
namespace AppQueries {

using Statement = QueryStatement;

// Every operator's name `yhmc`, in the order entered.
Statement operatorNames();
// The operator row of a name (none when there is no such operator).
Statement operatorNamed(const QString &name);
// The permission groups `qx` of an operator, in the order granted.
Statement permissionGroupsOf(const QString &name);

} // namespace AppQueries
