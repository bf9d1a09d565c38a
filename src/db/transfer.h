#pragma once

#include <QHash>
#include <QString>

// Moving a shop from its file to a server: every table of the file is
// copied into an empty database on the server in one transaction, the ids
// go on after the copied ones, and each table's row count and the sum of
// each of its amount columns are compared before the copy is kept. The file
// is only read.
namespace Transfer {

struct Result
{
    bool ok = false;
    QString error;               // in the operator's words
    QHash<QString, qint64> rows; // rows copied per table
};

// `file` and `server` are sources as Connection takes them. A server
// database that holds any table is refused.
Result fileToServer(const QString &file, const QString &server);

} // namespace Transfer
