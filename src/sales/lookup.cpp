/*
 * Implements both look-ups of `Lookup` on one helper, `byKey`. It asks for at most two rows, so
 * that exactly one row can be told apart from several without reading them all. It also records
 * the failure that `failedRead` reports. `member` passes kind 0 and `goods` passes kind 1, and a
 * read that fails again for the kind that failed last is flagged as a repeat.
 */
#include "lookup.h"

std::optional<std::vector<SqlValue>> Lookup::byKey(int kind, const QString &sql, const QString &name,
                                                   const QString &value)
{
    auto rows = m_c.rows(sql, {{name, value}}, 2);
    const bool read = rows.has_value();
    // This is worked out before `m_failed` changes. A member read that fails twice in a row sets
    // it; a failed goods read in between breaks the chain.
    m_failedAgain = !read && m_failed && m_failedKind == kind;
    if (read)
        m_failed.reset();
    else
        m_failed = Failure{m_c.errorText(), m_c.error() == Connection::Error::None ? Connection::Error::Failed
                                                                                     : m_c.error()};
    m_failedKind = read ? -1 : kind;
    if (!read || rows->size() != 1)
        return std::nullopt;
    return std::move(rows->front());
}

Lookup::Lookup(Connection &c) : m_c(c) {}

std::optional<Lookup::Member> Lookup::member(const QString &cardNumber)
{
    static const QString sql = QStringLiteral("select mc, dj, ztbj, mm, ye, zk, zjf from kh where bm = :bm limit 2");
    static const QString key = QStringLiteral(":bm");
    const auto r = byKey(0, sql, key, cardNumber);
    if (!r)
        return std::nullopt;
    const auto &v = *r;
    // The values follow the column order of the select: mc, dj, ztbj, mm, then ye, zk and zjf.
    return Member{v[0].toText(), v[1].toText(), v[2].toText(), v[3].toText(),
                  v[4].toMoney(), v[5].toMoney(), v[6].toMoney()};
}

std::optional<BillLines::Goods> Lookup::goods(const QString &code)
{
    static const QString sql =
        QStringLiteral("select lb, txm, ppgg, dw, ztbj, xj, kcjg, jfjs from sp where txm = :txm limit 2");
    static const QString key = QStringLiteral(":txm");
    const auto r = byKey(1, sql, key, code);
    if (!r)
        return std::nullopt;
    const auto &v = *r;
    return BillLines::Goods{v[0].toText(), v[1].toText(), v[2].toText(),  v[3].toText(),
                            v[4].toText(), v[5].toMoney(), v[6].toMoney(), v[7].toMoney()};
}
