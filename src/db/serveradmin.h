#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Connection;

// The work on a shop's server database that is done beside it rather than
// in it: dumps and their restore (PostgreSQL's own pg_dump and pg_restore,
// from the client package), databases made, renamed and dropped, compaction,
// and the other sessions on the database. A source is a server address as
// Connection takes it; the password comes from where the client library
// looks for it (~/.pgpass), as for the program itself.
namespace ServerAdmin {

// The name of the database a source names.
QString databaseName(const QString &source);
// The source of database `name` on the same server, as the same user.
QString withDatabase(const QString &source, const QString &name);

// Runs one statement on database `name` of the server of `source`, outside
// any transaction (databases are made and dropped there; VACUUM runs there).
// False with the server's words in `error`.
bool run(const QString &source, const QString &name, const QString &sql, QString *error = nullptr);

// A new empty database `name`, ordered as the program orders text (byte
// order of UTF-8).
bool createDatabase(const QString &source, const QString &name, QString *error = nullptr);
// Drops database `name`, its sessions ended first.
void dropDatabase(const QString &source, const QString &name);
// Gives database `from` the name `to` and database `moving` the name `from`,
// in one transaction: the shop's database is either the old or the new one.
bool swapDatabase(const QString &source, const QString &from, const QString &to, const QString &moving,
                  QString *error = nullptr);
// A database name made from `base` and `tag`, within the server's length.
QString derivedName(const QString &base, const QString &tag);

// Writes a dump of the database of `source` to `target` (pg_dump's custom
// format); false with what pg_dump said.
bool dump(const QString &source, const QString &target, QString *error);
// Restores the dump `file` into the empty database of `source`, whole or
// not at all (pg_restore in one transaction, stopping at the first error);
// the objects belong to the user restoring.
bool restore(const QString &source, const QString &file, QString *error);
// Whether `path` begins as a dump of pg_dump's custom format.
bool isDump(const QString &path);

// The other sessions on the database `c` works on (other computers, other
// programs; not `c` itself nor another connection of this program), each
// named by its computer; nullopt when the server cannot say.
std::optional<QStringList> otherSessions(Connection &c);
// The name a program's sessions carry on the server ("salon <computer>
// <process>").
QString applicationName();

} // namespace ServerAdmin
