#pragma once

#include "core/money.h"

#include <QString>

class Connection;

// Taking a consumption bill back ("反审") and deleting it. Each runs as one
// transaction on the bill found by its number; everything they act on is
// read inside that transaction.
namespace Bills {

enum class Status {
    Ok,
    NotFound,    // no bill of that number
    AlreadyHeld, // un-audit of a bill that is held already
    HasReceipt,  // its receivable has an audited receipt: take that back first
    NoMember,    // the member of the bill (card number and name) is gone
    IsAudited,   // delete of an audited bill: take it back first
    Invalid,     // a value that would not fit
    Failed,      // the database refused; nothing was written
};

struct Result
{
    Status status = Status::Failed;
    QString error;
    bool ok() const { return status == Status::Ok; }
};

// Takes back exactly what the checkout of the bill posted: the card payment
// `skzf` returns to the member's balance, the settled amount `ysje` leaves
// the total consumption and the points `bcjf` leave the points (one member
// ledger line of kind "反审" by operator `czy`); the stock of every line that
// is not a service item returns (a goods row that is gone is made again, of
// category "未知"); the bill's consumption detail `xsfx` and receivable
// `ysfx` go. The bill becomes held ("未审核") with `ysje`, `skzf` and `xjzf`
// 0, ready to be taken into the till and checked out again. Refused without
// any change for a held bill, a bill whose receivable has an audited
// receipt, and when no member has the bill's card number and name.
Result unaudit(Connection &c, const QString &dh, const QString &czy);

inline const QString AuditedText = QStringLiteral("已审核的单据不可删除，请先反审！");

// Deletes a held bill: its lines, consumption detail, receivables and
// header. Refused without any change for an audited bill (its audit state
// read inside the transaction: another till may have checked it out since
// it was listed) and when its receivable has an audited receipt.
Result remove(Connection &c, const QString &dh);

// The refusal of a bill whose receivable has an audited receipt; Ok when it
// has none. Reads `skfx` on the caller's connection.
Result checkReceipts(Connection &c, const QString &dh);

} // namespace Bills
