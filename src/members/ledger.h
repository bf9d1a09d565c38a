#pragma once

#include "core/money.h"
#include "db/memberledger.h"

#include <QString>
#include <vector>

class Connection;

// Every change of a member's balance `ye`, points `zjf` or total consumption
// `zxf` goes through these functions: each reads the member inside its own
// transaction (a savepoint of the caller's), changes the member row and
// writes the line of the member ledger `khls` with the changes and the
// values after them, whole or not at all. The kinds of line are those of
// db/memberledger.h (MemberLedger::Consumption, ...).
namespace Ledger {

// The member a change is for: by card number (the first member holding it,
// as the till finds a card) or by the row's `id`.
struct MemberRef
{
    static MemberRef card(const QString &hybm) { return {hybm, 0, false}; }
    static MemberRef row(qint64 id) { return {QString(), id, true}; }
    QString hybm;
    qint64 id = 0;
    bool byId = false;
};

// A member's three values, or the changes of them.
struct Values
{
    Money ye;  // balance
    Money zjf; // points
    Money zxf; // total consumption
    friend bool operator==(const Values &, const Values &) = default;
};

// Why the values change: the kind of line, the operator and the document.
struct Entry
{
    QString lx;  // MemberLedger::Consumption, ...
    QString czy; // operator
    QString dh;  // document number; empty when there is none
};

enum class Status {
    Ok,
    NoMember, // no member of that card number or id
    Invalid,  // a value that does not fit (or an invalid change)
    HasLines, // an opening line for a member that has lines already
    Failed,   // the database refused; nothing was written
};

struct Result
{
    Status status = Status::Failed;
    QString error;
    qint64 memberId = 0;
    QString hybm;
    Values before; // the member's values before the change
    Values after;  // and after it
    bool ok() const { return status == Status::Ok; }
};

// Adds `change` to the member's values and writes a line of kind `entry.lx`.
Result post(Connection &c, const MemberRef &member, const Values &change, const Entry &entry);

// Sets the member's values to `values` (the member dialog's edit) and writes
// a line with the differences; writes nothing when no value differs.
Result setValues(Connection &c, const MemberRef &member, const Values &values, const Entry &entry);

// Writes the opening line of a member that has none yet: the values stored
// now, as the change from nothing (kinds MemberLedger::Opened, Imported,
// Opening). The member row itself is not changed.
Result openingLine(Connection &c, const MemberRef &member, const Entry &entry);

// A member whose ledger does not explain its values.
struct Mismatch
{
    qint64 memberId = 0;
    QString hybm;
    Values stored; // in `kh`
    Values summed; // the sum of the ledger's changes
    Values last;   // the values after the member's last line (0 without lines)
    int lines = 0;
    // What the stored values hold beyond the ledger's sums.
    Values difference() const { return {stored.ye - summed.ye, stored.zjf - summed.zjf, stored.zxf - summed.zxf}; }
};

struct CheckResult
{
    bool ok = false; // the check ran
    QString error;
    std::vector<Mismatch> mismatches; // in member order; empty when all agree
};

// For every member: the ledger's changes sum to the stored values and the
// last line's values after equal them.
CheckResult check(Connection &c);
// The same for the one member of row `id` (no mismatch when there is none).
CheckResult check(Connection &c, qint64 memberId);

} // namespace Ledger
