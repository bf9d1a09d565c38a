#pragma once

#include "billlines.h"
#include "core/money.h"
#include "db/dataset.h"

#include <QString>
#include <optional>

class Connection;

// The till's look-ups on a typed card number or code. They run on statements
// of their own, so that the rows another open window shows (the member list,
// the goods list) never move.
class Lookup
{
public:
    explicit Lookup(Connection &c);

    // What the till shows of a member, and the card password it checks.
    struct Member
    {
        QString mc, dj, ztbj, mm;
        Money ye, zk, zjf;
    };

    // The member with the card number, when exactly one has it.
    std::optional<Member> member(const QString &cardNumber);
    // The goods with the code, when exactly one row has it.
    std::optional<BillLines::Goods> goods(const QString &code);

    // The look-up whose read failed last (its lastError() says why), or
    // nullptr when the last look-up read its rows: "not found" is then true.
    // A read that fails again right after a failed one (the card number
    // typed on, key by key) gives nullptr too: the fault was reported.
    const Dataset *failedRead() const { return m_failedAgain ? nullptr : m_failed; }

private:
    bool byKey(Dataset &q, const QString &sql, const QString &name, const QString &value);

    Dataset m_kh;
    Dataset m_sp;
    const Dataset *m_failed = nullptr;
    bool m_failedAgain = false;
};
