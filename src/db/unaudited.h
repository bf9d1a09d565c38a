#pragma once

#include <QString>

class Connection;

// Deleting one row of a document table (a top-up, an exchange, a purchase or
// movement line) that is not audited: its state `shbj` is read by id inside
// the deleting transaction, locked on a server, so that a row another till
// audited meanwhile is never deleted. Runs again when the server broke it off.
namespace Unaudited {

enum class Removal {
    Deleted,
    Gone,    // no row of that id
    Audited, // its `shbj` is the audited mark: nothing deleted
    Failed,  // the database refused (the connection says why)
};

Removal remove(Connection &c, const QString &table, qint64 id, const QString &auditedMark);

} // namespace Unaudited
