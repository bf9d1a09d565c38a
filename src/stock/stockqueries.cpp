#include "stockqueries.h"

namespace StockQueries {
namespace {

// "where" before the first condition, "and" before the others.
QString joiner(const Statement &s)
{
    return s.lines.size() == 1 ? QStringLiteral("where") : QStringLiteral("and");
}

// A text condition: the field contains the text literally. An empty text
// matches every row and adds nothing (so an index can serve the statement).
void contains(Statement &s, const QString &field, const QString &text)
{
    if (text.isEmpty())
        return;
    s.lines << QStringLiteral("%1 %2 like :%2 escape '\\'").arg(joiner(s), field);
    s.bindings.emplace_back(QLatin1Char(':') + field, containsPattern(text));
}

void equals(Statement &s, const QString &field, const QString &value)
{
    s.lines << QStringLiteral("%1 %2 = :%2").arg(joiner(s), field);
    s.bindings.emplace_back(QLatin1Char(':') + field, value);
}

void dates(Statement &s, const QString &from, const QString &to)
{
    if (from.isEmpty() || to.isEmpty())
        return;
    s.lines << QStringLiteral("%1 rq >= :rq1 and rq <= :rq2").arg(joiner(s));
    s.bindings.emplace_back(QStringLiteral(":rq1"), from);
    s.bindings.emplace_back(QStringLiteral(":rq2"), to);
}

void sign(Statement &s, LineFilter::Sign sign)
{
    if (sign == LineFilter::Sign::In)
        s.lines << joiner(s) + QStringLiteral(" sl > 0");
    else if (sign == LineFilter::Sign::Out)
        s.lines << joiner(s) + QStringLiteral(" sl < 0");
}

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

Statement purchases(Statement s, const LineFilter &f)
{
    if (f.who.isEmpty() && f.txm.isEmpty() && f.ppgg.isEmpty() && f.jsr.isEmpty() && f.sign == LineFilter::Sign::All
        && f.from == f.to && !f.from.isEmpty()) {
        equals(s, QStringLiteral("rq"), f.from); // one day
        return s;
    }
    contains(s, QStringLiteral("ghs"), f.who);
    contains(s, QStringLiteral("txm"), f.txm);
    contains(s, QStringLiteral("ppgg"), f.ppgg);
    contains(s, QStringLiteral("jsr"), f.jsr);
    sign(s, f.sign);
    dates(s, f.from, f.to);
    return s;
}

Statement movements(Statement s, const LineFilter &f)
{
    if (f.who.isEmpty() && f.txm.isEmpty() && f.ppgg.isEmpty() && f.jsr.isEmpty() && f.shbj.isEmpty()
        && f.from == f.to && !f.from.isEmpty()) {
        equals(s, QStringLiteral("rq"), f.from);
        return s;
    }
    contains(s, QStringLiteral("lx"), f.who);
    contains(s, QStringLiteral("txm"), f.txm);
    contains(s, QStringLiteral("ppgg"), f.ppgg);
    contains(s, QStringLiteral("jsr"), f.jsr);
    if (!f.shbj.isEmpty())
        equals(s, QStringLiteral("shbj"), f.shbj);
    dates(s, f.from, f.to);
    return s;
}

Statement details(Statement s, const Details &d)
{
    equals(s, QStringLiteral("ppgg"), d.ppgg);
    equals(s, QStringLiteral("txm"), d.txm);
    equals(s, QStringLiteral("dw"), d.dw);
    if (d.group == Details::Group::Supplier)
        equals(s, QStringLiteral("ghs"), d.fenzu);
    else if (d.group == Details::Group::Handler)
        equals(s, QStringLiteral("jsr"), d.fenzu);
    dates(s, d.from, d.to);
    return s;
}

Statement ordered(Statement s)
{
    s.lines << QStringLiteral("order by id");
    return s;
}

Statement stockFiltered(Statement s, const StockFilter &f)
{
    contains(s, QStringLiteral("txm"), f.txm);
    contains(s, QStringLiteral("ppgg"), f.ppgg);
    contains(s, QStringLiteral("lb"), f.lb);
    switch (f.level) {
    case StockFilter::Level::Positive: s.lines << joiner(s) + QStringLiteral(" kcsl > 0"); break;
    case StockFilter::Level::Zero: s.lines << joiner(s) + QStringLiteral(" kcsl = 0"); break;
    case StockFilter::Level::Negative: s.lines << joiner(s) + QStringLiteral(" kcsl < 0"); break;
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
        equals(s, QStringLiteral("lb"), category);
    return ordered(s);
}

Statement stockSums(const StockFilter &f) { return stockFiltered(stockSumsBase(), f); }
Statement stockRows(const StockFilter &f) { return ordered(stockFiltered(rowsOf(QStringLiteral("sp")), f)); }

Statement tripleRows(const QString &txm, const QString &ppgg, const QString &dw)
{
    Statement s = rowsOf(QStringLiteral("sp"));
    equals(s, QStringLiteral("txm"), txm);
    equals(s, QStringLiteral("ppgg"), ppgg);
    equals(s, QStringLiteral("dw"), dw);
    return ordered(s);
}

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
    contains(s, QStringLiteral("ghs"), st.ghs);
    contains(s, QStringLiteral("txm"), st.txm);
    contains(s, QStringLiteral("ppgg"), st.ppgg);
    contains(s, QStringLiteral("jsr"), st.jsr);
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
    return {{QStringLiteral("select lx from rklx where lx = :lx")}, {{QStringLiteral(":lx"), lx}}, {}};
}

} // namespace StockQueries
