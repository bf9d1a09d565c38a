#pragma once

#include "core/money.h"

#include <QString>
#include <optional>

class Connection;

// Exchanges of a member's points for gifts (`duihuan`). Saving an exchange
// takes its points `bcjf` = `sl` × `jfjs` from the member and its quantity
// from the gift's stock (which may go below 0), and marks it "已审核";
// un-auditing gives both back (re-creating a gift that is gone) and marks it
// "未审核"; only an un-audited row may be deleted, and that changes nothing
// else. Each operation is one transaction that
// finds the member by card number, the gift by its triple and the row by its
// id, and writes the member ledger.
namespace Exchange {

inline const QString Audited = QStringLiteral("已审核");
inline const QString Unaudited = QStringLiteral("未审核");

struct Entry
{
    QString rq; // "yyyy-mm-dd"
    QString hybm;
    QString jsr;
    QString txm, ppgg, dw; // the gift
    Money sl;              // quantity, above 0
    QString bz;
    // The gift's points base the operator saw and agreed to; when the gift's
    // base is another by the time of saving, nothing is saved.
    std::optional<Money> shownBase = std::nullopt;
};

enum class Status {
    Ok,
    Invalid,          // a quantity that is not above 0, or an amount that does not fit
    DefaultCustomer,  // card "0"
    NoMember,         // no member of that card number
    NoGift,           // no gift of that triple
    TooFewPoints,     // the member's points do not cover the exchange
    BaseChanged,      // the gift's points base is no longer the one shown
    NotFound,         // no row of that id
    IsAudited,        // an audited row cannot be changed
    AlreadyUnaudited, // taken back already
    Failed,           // the database refused; nothing was written
};

struct Result
{
    Status status = Status::Failed;
    QString error;
    qint64 id = 0;     // the row written
    Money bcjf;        // the points of the exchange
    Money pointsAfter; // the member's points after the operation
    bool ok() const { return status == Status::Ok; }
};

// The points of `sl` units at `jfjs` each: the product rounded to two
// decimals (half to even); invalid when it does not fit.
Money points(Money sl, Money jfjs);

// The ledger's document number of the row `id`.
QString documentNumber(qint64 id);

// Saves a new exchange (`id` 0) or changes the un-audited row `id`; the
// points base is the gift's `jfjs` and the member's name its `mc`, both read
// in the transaction (a base other than `shownBase` is refused with
// BaseChangedText). Refused when the member has fewer points than the
// exchange takes. `czy` is the operator.
Result save(Connection &c, const Entry &e, const QString &czy, qint64 id = 0);

// Takes the audited row `id` back: refused when its member is gone;
// otherwise the points return to the member, the quantity to the gift (a gift
// that is gone is created again with the row's triple, points base and
// quantity, price and value 0) and the row is marked "未审核".
Result unaudit(Connection &c, qint64 id, const QString &czy);

inline const QString BaseChangedText = QStringLiteral("积分基数已改变，请重新确认！");
inline const QString AuditedText = QStringLiteral("已审核的单据不可删除，请先反审！");
// Deletes the un-audited row `id`. An audited row (its state read inside the
// transaction) is refused with AuditedText.
Result remove(Connection &c, qint64 id);

} // namespace Exchange
