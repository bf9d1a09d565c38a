#pragma once

#include "core/money.h"

#include <QDate>
#include <QString>

class Connection;

// Saving a consumption bill: holding it (saved unaudited, nothing posted) and
// checking it out (saved audited and posted). Each runs as one transaction:
// the header, the posting and the line marks are written whole or not at all.
// The bill is found by its number, never by where a shared query stands, and
// its totals are summed from its own lines inside that transaction.
namespace Posting {

inline const QString Held = QStringLiteral("未审核");
inline const QString Audited = QStringLiteral("已审核");
inline const QString ReceivableRemark = QStringLiteral("销售欠款");

// "新增": a bill never saved before; "修改": a held bill taken back.
enum class Mode { New, Modify };

// What the operator chose for the bill. The total quantity `hjsl`, total
// amount `hjje` and points `bcjf` are not part of it: the rules sum them from
// the bill's lines.
struct BillHeader
{
    QString dh;       // bill number
    QString rq;       // bill date "yyyy-mm-dd"
    QString kdrq;     // the clock's date "yyyy-mm-dd" (written on a new header only)
    QString zhidan;   // the operator
    QString jsr;      // salesperson
    QString hybm;     // card number
    QString hymc;     // member name
    QString bz;       // remark
    // The till saving the bill. A held bill taken back is saved only by the
    // till that has it open (or by any when none has), and is let go then.
    qint64 till = 0;
};

struct Payment
{
    Money yse;    // amount due
    Money zhifu;  // card payment
    Money zhifu2; // cash payment
};

enum class Status {
    Ok,
    AlreadySaved, // a new bill whose number is already taken by a saved bill
    NotHeld,      // no held bill of that number (already checked out, or gone)
    Claimed,      // the held bill is open on another till
    Invalid,      // an amount that does not fit, or a payment the checks refuse
    Empty,        // the bill has no lines
    Failed,       // the database refused; nothing was written
};

struct Result
{
    Status status = Status::Failed;
    QString error;
    bool ok() const { return status == Status::Ok; }
};

// Saves the bill unaudited; its pending lines ("dz") become saved ("yz"),
// lines marked deleted ("ds") go. Nothing else changes.
Result hold(Connection &c, const BillHeader &bill, Mode mode);

// Saves the bill audited with what was settled (`ysje`, `skzf`, `xjzf`) and
// posts it: every line to `xsfx`, the stock of every line that is not a
// service item (a goods row is created when its triple is gone), an unpaid
// rest as a receivable "销售欠款", and the member's points, total
// consumption and balance. The lines are those of the bill's number that are
// not marked deleted. A payment that judgePayment refuses posts nothing.
Result checkout(Connection &c, const BillHeader &bill, Mode mode, const Payment &pay);

// The unpaid rest of a payment: amount due − card − cash (exact).
Money unpaidRest(const Payment &pay);

// What a bill settled, as its header keeps it, for printing its receipt
// again: the amount due, the card and the cash payment, the change (card +
// cash − due), the bill's points and the member's points after the bill (the
// member ledger's line of the checkout; the member's points now when there is
// none). Nothing when the bill is not there or cannot be read.
struct Settled
{
    Money due, card, cash, change, points, pointsAfter;
};
std::optional<Settled> settled(Connection &c, const QString &dh);

// The sign and sum checks of a checkout's payment.
enum class Verdict {
    Accept,         // post it as it stands
    ZeroDuePaid,    // nothing is due but something is paid: refuse
    SaleNegative,   // a sale paid with a negative amount: refuse
    SaleShort,      // a sale paid less than due: ask, the rest becomes the member's debt
    RefundPositive, // a refund paid with a positive amount: refuse
    RefundShort,    // a refund paid back less than due: ask, the rest is owed by the shop
    OutOfRange,     // the sums do not fit: refuse
};
Verdict judgePayment(Money due, Money card, Money cash);
// Whether the operator may confirm the payment (possibly after a question).
bool isPayable(Verdict v);

} // namespace Posting
