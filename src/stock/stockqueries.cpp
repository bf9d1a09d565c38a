/*
 * Builds the QueryStatement values behind the stock windows' lists, sums and statistics. Each
 * public function starts from a base select on `cgfx`, `rkfx`, `sp` or `rklx`, either coalesced
 * sums or all rows. It then passes the statement through one of the shared filter helpers below,
 * so a sums statement and its rows statement get the same conditions. Row lists get "order by id"
 * appended last. Typed values go into the statement's bindings, never into its text.
 */
#include "stockqueries.h"

namespace StockQueries {
namespace {

// A range is added only when both ends are filled: with `from` set and `to` empty, no date
// condition is added at all. Both ends are inclusive.
void dates(Statement &s, const QString &from, const QString &to)
{
    if (from.isEmpty() || to.isEmpty())
        return;
    s.where(QStringLiteral("rq >= :rq1 and rq <= :rq2"));
    s.bindings.emplace_back(QStringLiteral(":rq1"), from);
    s.bindings.emplace_back(QStringLiteral(":rq2"), to);
}

// All adds nothing. In keeps only positive quantities and Out only negative ones, so a line with
// quantity 0 is matched only under All.
void sign(Statement &s, LineFilter::Sign sign)
{
    if (sign == LineFilter::Sign::In)
        s.where(QStringLiteral("sl > 0"));
    else if (sign == LineFilter::Sign::Out)
        s.where(QStringLiteral("sl < 0"));
}

// coalesce turns the sums of an empty match into 0 instead of NULL. The third member names zsl and
// zje as the number columns. The table name is put into the text, so only the fixed names passed
// below reach it.
Statement sumsOf(const QString &table)
{
    return {{QStringLiteral("SELECT coalesce(sum(sl), 0) as zsl, coalesce(sum(je), 0) as zje FROM %1").arg(table)},
            {},
            {QStringLiteral("zsl"), QStringLiteral("zje")}};
}

Statement rowsOf(const QString &table)
{
    return {{QStringLiteral("SELECT * FROM %1").arg(table)}, {}, {}};
}

// Shortcut: with every text empty, sign All and `from` equal to a non-empty `to`, the filter is
// exactly one day and becomes "rq = day". That selects the same rows as the range rq >= day and rq
// <= day, and it is the path a filter from today() takes.
Statement purchases(Statement s, const LineFilter &f)
{
    if (f.who.isEmpty() && f.txm.isEmpty() && f.ppgg.isEmpty() && f.jsr.isEmpty() && f.sign == LineFilter::Sign::All
        && f.from == f.to && !f.from.isEmpty()) {
        s.equals(QStringLiteral("rq"), f.from); // one day
        return s;
    }
    s.contains(QStringLiteral("ghs"), f.who);
    s.contains(QStringLiteral("txm"), f.txm);
    s.contains(QStringLiteral("ppgg"), f.ppgg);
    s.contains(QStringLiteral("jsr"), f.jsr);
    sign(s, f.sign);
    dates(s, f.from, f.to);
    return s;
}

// The same one-day shortcut as purchases(), but it checks `shbj` instead of the sign, since
// movements have no sign filter. `shbj` is matched exactly and only when given.
Statement movements(Statement s, const LineFilter &f)
{
    if (f.who.isEmpty() && f.txm.isEmpty() && f.ppgg.isEmpty() && f.jsr.isEmpty() && f.shbj.isEmpty()
        && f.from == f.to && !f.from.isEmpty()) {
        s.equals(QStringLiteral("rq"), f.from);
        return s;
    }
    s.contains(QStringLiteral("lx"), f.who);
    s.contains(QStringLiteral("txm"), f.txm);
    s.contains(QStringLiteral("ppgg"), f.ppgg);
    s.contains(QStringLiteral("jsr"), f.jsr);
    if (!f.shbj.isEmpty())
        s.equals(QStringLiteral("shbj"), f.shbj);
    dates(s, f.from, f.to);
    return s;
}

// The triple is matched exactly. `fenzu` is compared with `ghs` or `jsr` only when the statistics
// row was grouped by supplier or handler; with Group::None it is ignored.
Statement details(Statement s, const Details &d)
{
    s.equals(QStringLiteral("ppgg"), d.ppgg);
    s.equals(QStringLiteral("txm"), d.txm);
    s.equals(QStringLiteral("dw"), d.dw);
    if (d.group == Details::Group::Supplier)
        s.equals(QStringLiteral("ghs"), d.fenzu);
    else if (d.group == Details::Group::Handler)
        s.equals(QStringLiteral("jsr"), d.fenzu);
    dates(s, d.from, d.to);
    return s;
}

// Appends a line after everything added so far, so it has to be the last step; every rows function
// below wraps its filters in it.
Statement ordered(Statement s)
{
    s.lines << QStringLiteral("order by id");
    return s;
}

// The level compares only the stock quantity `kcsl`. Positive, Zero and Negative together cover
// every row, and All adds no condition.
Statement stockFiltered(Statement s, const StockFilter &f)
{
    s.contains(QStringLiteral("txm"), f.txm);
    s.contains(QStringLiteral("ppgg"), f.ppgg);
    s.contains(QStringLiteral("lb"), f.lb);
    switch (f.level) {
    case StockFilter::Level::Positive: s.where(QStringLiteral("kcsl > 0")); break;
    case StockFilter::Level::Zero: s.where(QStringLiteral("kcsl = 0")); break;
    case StockFilter::Level::Negative: s.where(QStringLiteral("kcsl < 0")); break;
    case StockFilter::Level::All: break;
    }
    return s;
}

Statement stockSumsBase()
{
    return {{QStringLiteral("SELECT coalesce(sum(kcsl), 0) as zsl, coalesce(sum(kcje), 0) as zje FROM sp")},
            {},
            {QStringLiteral("zsl"), QStringLiteral("zje")}};
}

} // namespace

// Only the dates are set, so purchases() and movements() take their one-day "rq =" shortcut for
// this filter.
LineFilter today(const QString &date)
{
    LineFilter f;
    f.from = f.to = date;
    return f;
}

Statement purchaseSums(const LineFilter &f) { return purchases(sumsOf(QStringLiteral("cgfx")), f); }
Statement purchaseRows(const LineFilter &f) { return ordered(purchases(rowsOf(QStringLiteral("cgfx")), f)); }
Statement movementSums(const LineFilter &f) { return movements(sumsOf(QStringLiteral("rkfx")), f); }
Statement movementRows(const LineFilter &f) { return ordered(movements(rowsOf(QStringLiteral("rkfx")), f)); }
Statement detailSums(const Details &d) { return details(sumsOf(QStringLiteral("cgfx")), d); }
Statement detailRows(const Details &d) { return ordered(details(rowsOf(QStringLiteral("cgfx")), d)); }

Statement stockSums() { return stockSumsBase(); }
Statement stockRows() { return ordered(rowsOf(QStringLiteral("sp"))); }

Statement categoryRows(const QString &category)
{
    Statement s = rowsOf(QStringLiteral("sp"));
    if (!category.isEmpty())
        s.equals(QStringLiteral("lb"), category);
    return ordered(s);
}

Statement stockSums(const StockFilter &f) { return stockFiltered(stockSumsBase(), f); }
Statement stockRows(const StockFilter &f) { return ordered(stockFiltered(rowsOf(QStringLiteral("sp")), f)); }

Statement tripleRows(const QString &txm, const QString &ppgg, const QString &dw)
{
    Statement s = rowsOf(QStringLiteral("sp"));
    s.equals(QStringLiteral("txm"), txm);
    s.equals(QStringLiteral("ppgg"), ppgg);
    s.equals(QStringLiteral("dw"), dw);
    return ordered(s);
}

// Built line by line in the order the statement text needs: the select clause, whose first column
// `fenzu` depends on the grouping, then the conditions, then group by and order by. Sums here have
// no coalesce; a group exists only where rows exist, so they are never NULL.
Statement statistics(const Statistics &st)
{
    using G = Details::Group;
    const QString sums = QStringLiteral("txm, ppgg, dw, sum(sl) as zsl, sum(je) as zje from cgfx");
    Statement s;
    s.numberColumns = {QStringLiteral("zsl"), QStringLiteral("zje")};
    switch (st.group) {
    case G::None: s.lines << QStringLiteral("select ") + sums; break;
    case G::Supplier: s.lines << QStringLiteral("select ghs as fenzu, ") + sums; break;
    case G::Handler: s.lines << QStringLiteral("select jsr as fenzu, ") + sums; break;
    }
    s.contains(QStringLiteral("ghs"), st.ghs);
    s.contains(QStringLiteral("txm"), st.txm);
    s.contains(QStringLiteral("ppgg"), st.ppgg);
    s.contains(QStringLiteral("jsr"), st.jsr);
    sign(s, st.sign);
    dates(s, st.from, st.to);
    switch (st.group) {
    case G::None: s.lines << QStringLiteral("group by txm, ppgg, dw") << QStringLiteral("order by txm"); break;
    case G::Supplier:
        s.lines << QStringLiteral("group by ghs, txm, ppgg, dw") << QStringLiteral("order by ghs, txm");
        break;
    case G::Handler:
        s.lines << QStringLiteral("group by jsr, txm, ppgg, dw") << QStringLiteral("order by jsr, txm");
        break;
    }
    return s;
}

Statement reasons()
{
    return {{QStringLiteral("SELECT * FROM rklx"), QStringLiteral("order by id")}, {}, {}};
}

Statement reasonNamed(const QString &lx)
{
    // Exact match bound to :lx; an empty result means the reason is new.
    return {{QStringLiteral("select lx from rklx where lx = :lx")}, {{QStringLiteral(":lx"), lx}}, {}};
}

} // namespace StockQueries
