#pragma once

#include <QStringList>
#include <functional>

class Connection;

// The fault test of a posting: a posting writes whole or not at all.
//
//     const QStringList writes = FaultHarness::check(c, [&] {
//         return Posting::checkout(c, bill, Posting::Mode::New, pay).ok();
//     });
//
// `check` runs the posting once to learn every row it writes (in order, as
// "insert xsfx", "update sp", "delete xsglc"), then runs it again from the
// same starting database once per write, with that write failing (a
// temporary trigger raises on the N-th row written). It expects the first run
// to succeed and to write something, and after every failing run a reported
// failure, no transaction left open and every table (and the schema) exactly
// as at the start. The database is left as it was before the call. The
// posting must report success or failure through its return value; it is
// given the same start every time, so it may be run any number of times.
//
// The connection is closed and opened again between runs (the file is put
// back as it was), so a posting must reach the database through `c` (or a
// connection that opens again on demand, as the data module's does). On a
// server the start is put back in place, table by table, by a connection of
// the harness's own, and the faults come from triggers of the server.
namespace FaultHarness {

// Every table's rows (sorted), the schema and the schema version: equal
// snapshots mean an unchanged database.
QStringList snapshot(Connection &c);

// The writes learned; empty when the learning run failed.
QStringList check(Connection &c, const std::function<bool()> &posting);

} // namespace FaultHarness
