#pragma once

#include "core/money.h"

#include <QString>
#include <optional>
#include <vector>

class Connection;

// Top-ups of a member's stored-value balance (`czfx`). A row holds the amount
// paid `je` (negative: a withdrawal) and the bonus `zs` the shop gives on top
// of it; saving a row adds both to the member's balance and marks it
// "已审核", un-auditing takes both back and marks it "未审核", deleting a row
// changes nothing. Each operation is one transaction that finds the member by
// card number and the row by its id, and writes the member ledger.
namespace TopUp {

inline const QString Audited = QStringLiteral("已审核");
inline const QString Unaudited = QStringLiteral("未审核");
// The default customer's card: never topped up.
inline const QString DefaultCard = QStringLiteral("0");

struct Entry
{
    QString rq; // "yyyy-mm-dd"
    QString hybm;
    Money je;   // paid; negative for a withdrawal, never 0
    Money zs;   // bonus; 0 for a withdrawal, never negative
    QString jsr;
    QString bz;
};

enum class Status {
    Ok,
    Invalid,          // an amount that is 0, negative where it may not be, or does not fit
    DefaultCustomer,  // card "0"
    NoMember,         // no member of that card number
    NotFound,         // no row of that id
    IsAudited,        // an audited row cannot be changed
    AlreadyUnaudited, // taken back already
    Failed,           // the database refused; nothing was written
};

struct Result
{
    Status status = Status::Failed;
    QString error;
    qint64 id = 0;          // the row written
    Money balanceAfter;     // the member's balance after the operation
    bool ok() const { return status == Status::Ok; }
};

// The ledger's document number of the row `id`.
QString documentNumber(qint64 id);

// The member's balance right after the top-up of row `id`, as the member
// ledger recorded it when the top-up was last saved (for its receipt printed
// again); nothing when the ledger has no such line.
std::optional<Money> balanceAfter(Connection &c, qint64 id);

// Saves a new top-up (`id` 0) or changes the un-audited row `id`; either way
// the row ends audited and the member's balance rises by `je` + `zs`. The
// member's name is taken from the member row. `czy` is the operator.
Result save(Connection &c, const Entry &e, const QString &czy, qint64 id = 0);

// Takes the audited row `id` back: the balance falls by `je` + `zs` (skipped
// when the member is gone) and the row is marked "未审核".
Result unaudit(Connection &c, qint64 id, const QString &czy);

inline const QString AuditedText = QStringLiteral("已审核的单据不可删除，请先反审！");
// Deletes the un-audited row `id`; nothing else changes. An audited row (its
// state read inside the transaction) is refused with AuditedText: what it
// added to the balance stays until it is taken back.
Result remove(Connection &c, qint64 id);

// The shop's bonus tiers: paid at least `je` gives the bonus `zs`.
struct Tier
{
    Money je;
    Money zs;
    friend bool operator==(const Tier &, const Tier &) = default;
};

// The tiers by threshold; nullopt when they cannot be read.
std::optional<std::vector<Tier>> tiers(Connection &c);
// The bonus of the highest tier whose threshold `paid` reaches; 0 for none
// and for a withdrawal.
Money bonusFor(const std::vector<Tier> &tiers, Money paid);
// Why a set of tiers cannot be kept (a threshold not above 0, a negative
// bonus, a threshold twice); empty when it can.
QString checkTiers(const std::vector<Tier> &tiers);
// Replaces the tiers by `tiers` in one transaction.
Result setTiers(Connection &c, const std::vector<Tier> &tiers);

} // namespace TopUp
