#pragma once

#include "billlines.h"
#include "core/money.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Connection;

// The life of a consumption bill's lines in `xsglc`: added pending ("dz"),
// saved with the bill ("yz"), deleted from a held bill ("ds", gone when the
// bill is saved again, back when it is left unsaved), edited, priced again for
// another member. Every rule finds the bill by its number and a line by its
// `id` together with that number, so a line of another bill is refused; lines
// of a checked-out bill are never changed here. Rules that write more than one
// row do it in one transaction.
namespace LineRules {

inline const QString Pending = QStringLiteral("dz");
inline const QString Saved = QStringLiteral("yz");
inline const QString Deleted = QStringLiteral("ds");

enum class Status {
    Ok,
    NotOnBill, // no such line on this bill (another bill's line, or one deleted)
    Posted,    // the bill is checked out: its lines stay as posted
    Invalid,   // an amount that does not fit
    Failed,    // the database refused; nothing was written
};

struct Result
{
    Status status = Status::Failed;
    QString error;
    qint64 id = 0; // the line added
    bool ok() const { return status == Status::Ok; }
};

// One line as stored.
struct Line
{
    qint64 id = 0;
    QString bj, lb, txm, ppgg, dw, zkbj;
    Money sl, yjg, zk, jg, je, jfjs, bcjf, cbjg, cbje, maoli;
};

// What a bill's lines add up to.
struct Totals
{
    int count = 0;
    Money sl, je, bcjf;
    bool isValid() const { return sl.isValid() && je.isValid() && bcjf.isValid(); }
};

// The bill's lines that are not marked deleted, in `id` order.
std::optional<std::vector<Line>> lines(Connection &c, const QString &dh);
// Their sums (invalid amounts when a sum does not fit).
Totals sum(const std::vector<Line> &lines);
std::optional<Totals> totals(Connection &c, const QString &dh);

// A pending line of quantity 1, priced for a member of discount `zk` and
// level `level`, written by till `till`; the new line's id is in the result.
Result add(Connection &c, const QString &dh, const BillLines::Goods &goods, Money zk, const QString &level,
           qint64 till = 0);
// A pending line goes at once; a saved line is marked deleted.
Result remove(Connection &c, const QString &dh, qint64 id);
// A new quantity and price: amount, cost amount, profit and points follow.
Result edit(Connection &c, const QString &dh, qint64 id, Money sl, Money jg, const QString &level);
// Every line of the bill priced again for another member; the cost amounts
// stay. Nothing changes when one line would not fit.
Result reprice(Connection &c, const QString &dh, Money zk, const QString &level);

// Saving the bill, inside the caller's transaction: pending lines become
// saved, deleted lines go.
bool settle(Connection &c, const QString &dh);
// Leaving bills unsaved: their pending lines go, their deleted lines come back.
Result abandon(Connection &c, const QStringList &numbers);
// What a till that is no longer running left (an interrupted run, a program
// that crashed): its pending lines go, the lines it marked deleted on a held
// bill come back, and the held bills it had open are let go. Tills still
// running keep theirs, and so does the bill `current` of till `self`.
Result mendLeftovers(Connection &c, const QString &current, qint64 self = 0);

} // namespace LineRules
