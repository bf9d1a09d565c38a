#pragma once

#include "billlines.h"
#include "core/money.h"
#include "db/connection.h"

#include <QString>
#include <optional>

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

    // Why the last look-up could not read its rows, or nullptr when it read
    // them: "not found" is then true. A read of the same kind that fails
    // again right after a failed one (the card number typed on, key by key)
    // gives nullptr too: the fault was reported.
    struct Failure
    {
        QString text;
        Connection::Error kind;
    };
    const Failure *failedRead() const { return m_failed && !m_failedAgain ? &*m_failed : nullptr; }

private:
    // The one row with the key; nullopt when there is none, several, or the
    // read failed.
    std::optional<std::vector<SqlValue>> byKey(int kind, const QString &sql, const QString &name,
                                               const QString &value);

    Connection &m_c;
    std::optional<Failure> m_failed;
    int m_failedKind = -1;
    bool m_failedAgain = false;
};
