#pragma once

#include "core/money.h"

#include <QString>

class Connection;

// What the shop owes its suppliers (payables `yffx`, paid by `fkfx`) and what
// members owe the shop (receivables `ysfx`, settled by `skfx`). A debt is
// found by its number `dh`; its amount `qk` is what is still owed. A payment
// or receipt lowers `qk` of the debt it names and removes the debt when `qk`
// reaches exactly 0; taking it back ("反审") gives the amount back and
// re-creates a removed debt. Each operation is one transaction that reads
// what it changes from the database by number or id.
namespace Debts {

inline const QString Audited = QStringLiteral("已审核");
inline const QString Unaudited = QStringLiteral("未审核");

enum class Side { Payable, Receivable };

// The tables and fields of a side.
QString debtTable(Side side);       // "yffx", "ysfx"
QString settlementTable(Side side); // "fkfx", "skfx"

// A row of `yffx` or `ysfx`. For a payable `party` is the supplier `ghs`
// and `partyName` is unused; for a receivable they are `hybm` and `hymc`.
struct Debt
{
    QString dh;
    QString kdrq; // the clock's day when entered (numbering), kept on edits
    QString rq;
    QString party;
    QString partyName;
    Money qk;
    QString jsr;
    QString bz;
};

// A payment (`fkfx`) or a receipt (`skfx`) against the debt `dh`. The
// counterparty is taken from the debt when it is posted.
struct Settlement
{
    QString rq;
    QString dh;
    Money je;
    QString jsr;
    QString bz;
};

enum class Status {
    Ok,
    Invalid,          // an amount that is zero where it may not be, or does not fit
    NumberTaken,      // a new debt whose number is already saved
    NoDebt,           // no debt of that number
    NothingOwed,      // the debt owes 0
    NotFound,         // no row of that id
    IsAudited,        // an audited payment or receipt cannot be changed or deleted
    AlreadyUnaudited, // taken back already
    Conflict,         // the debt changed since it was shown (Dataset::ConflictMessage)
    Failed,           // the database refused; nothing was written
};

struct Result
{
    Status status = Status::Failed;
    QString error;
    qint64 id = 0; // the row written
    QString dh{};  // the number a new debt was saved under
    bool ok() const { return status == Status::Ok; }
};

// Saves a new debt with its number; refused when the number is taken.
Result enterDebt(Connection &c, Side side, const Debt &debt);
// The edit of the debt row `id`: `shown` is the row as the dialog was filled
// with it, `debt` what the operator left in the dialog. Only the fields that
// differ from `shown` are written (date, counterparty, amount, handler,
// remark; the number and `kdrq` stay), the amount relative to the stored one
// (stored + typed - shown), in one transaction that reads the row again;
// when the stored row is no longer the row shown (a payment or receipt, or
// another window, changed it meanwhile) nothing is written and the result is
// Conflict.
Result changeDebt(Connection &c, Side side, qint64 id, const Debt &shown, const Debt &debt);

// Saves a payment or receipt audited and lowers its debt by `je`; the debt
// goes when it owes exactly 0 afterwards. `id` 0 saves a new row; otherwise
// the unaudited row `id` is changed and applied again.
Result settle(Connection &c, Side side, const Settlement &s, qint64 id = 0);
// Takes the audited payment or receipt `id` back: its amount returns to the
// debt (a removed debt is created again from the settlement, with an empty
// `kdrq`), and it is marked unaudited.
Result unaudit(Connection &c, Side side, qint64 id);

inline const QString AuditedText = QStringLiteral("已审核的单据不可删除，请先反审！");
// Deletes the un-audited payment or receipt `id`, which lowered no debt. An
// audited one (its state read inside the transaction) is refused with
// AuditedText: its amount stays off the debt until it is taken back.
Result removeSettlement(Connection &c, Side side, qint64 id);

// What the debt `dh` still owes: 0 when there is none (or on failure).
Money owed(Connection &c, Side side, const QString &dh);

// The checks of the debt dialogs, in the dialogs' order.
enum class DebtVerdict { Ok, NoParty, NoName, ZeroAmount, NoHandler };
DebtVerdict checkDebt(Side side, const Debt &debt);
QString message(Side side, DebtVerdict verdict);

// The checks of the payment and receipt dialogs, in the dialogs' order.
enum class SettleVerdict { Ok, NoBill, NothingOwed, ZeroAmount, NoHandler };
SettleVerdict checkSettlement(const QString &dh, Money owedAmount, Money je, const QString &jsr);
QString message(Side side, SettleVerdict verdict);

// An amount as the dialogs read it: "", "-" and "." are 0; more than two
// decimals round to two, half to even. nullopt-like: the invalid amount with
// `error` set for text that is no number or does not fit.
Money readAmount(const QString &text, QString *error);

} // namespace Debts
