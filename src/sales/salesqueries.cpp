/*
 * Builds the statements the sales windows run over the bill headers (xsglz), the bill lines
 * (xsglc) and the posted lines (xsfx). Each public function starts from a select text and passes
 * it through the local Conditions helper, which appends conditions and their bindings to that same
 * statement. It then adds group and order lines. The summed result columns are listed in
 * numberColumns. Statistics and commission place their conditions inside a subquery, so the
 * condition lines must be added after the inner "from xsfx" and before its "group by".
 */
#include "salesqueries.h"

#include "linerules.h"

namespace SalesQueries {
namespace {

// Appends conditions to a statement, the first after "where".
class Conditions
{
public:
    // Holds a reference to the statement, so it must not outlive it; every condition goes through
    // the statement's own contains, equals and where.
    explicit Conditions(Statement &s) : m_s(s) {}

    void contains(const QString &field, const QString &text) { m_s.contains(field, text); }
    void equals(const QString &field, const QString &value) { m_s.equals(field, value); }

    // Sign::All adds no condition, so lines of every sign match; a line with sl = 0 is found only
    // under All.
    void sign(LineFilter::Sign sign)
    {
        if (sign == LineFilter::Sign::Sales)
            add(QStringLiteral("sl > 0"));
        else if (sign == LineFilter::Sign::Returns)
            add(QStringLiteral("sl < 0"));
    }

    void dates(const Range &r)
    {
        // A range with either end empty sets no date condition at all.
        if (r.from.isEmpty() || r.to.isEmpty())
            return;
        const QString to = r.to < r.from ? r.from : r.to;
        // A one-day range, such as those from billsOf and linesOf, is written as one equality on
        // rq instead of two bounds.
        if (r.from == to) {
            equals(QStringLiteral("rq"), r.from);
            return;
        }
        // Both ends are included. The comparison is on text, which orders correctly only because
        // dates are kept in the fixed "yyyy-mm-dd" form.
        add(QStringLiteral("rq >= :rq1 and rq <= :rq2"));
        m_s.bindings.emplace_back(QStringLiteral(":rq1"), r.from);
        m_s.bindings.emplace_back(QStringLiteral(":rq2"), to);
    }

private:
    void add(const QString &condition) { m_s.where(condition); }

    Statement &m_s;
};

// Text fields are matched as contained. shbj is matched by equality and only when given, so an
// empty shbj lists held and audited bills alike.
void filterBills(Statement &s, const BillFilter &f)
{
    Conditions w(s);
    w.contains(QStringLiteral("dh"), f.dh);
    w.contains(QStringLiteral("hybm"), f.hybm);
    w.contains(QStringLiteral("hymc"), f.hymc);
    w.contains(QStringLiteral("jsr"), f.jsr);
    if (!f.shbj.isEmpty())
        w.equals(QStringLiteral("shbj"), f.shbj);
    w.dates(f.dates);
}

// Same fields as the statistics' conditions, so the detail of a day and the statistics of that day
// select the same lines.
void filterLines(Statement &s, const LineFilter &f)
{
    Conditions w(s);
    w.contains(QStringLiteral("hybm"), f.hybm);
    w.contains(QStringLiteral("txm"), f.txm);
    w.contains(QStringLiteral("ppgg"), f.ppgg);
    w.contains(QStringLiteral("jsr"), f.jsr);
    w.sign(f.sign);
    w.dates(f.dates);
}

// Uses equality, not containment, so a statistics row's drill-down finds exactly that row's goods
// triple and group value. Group::None adds no group condition and leaves fenzu unused.
void filterDetails(Statement &s, const Details &d)
{
    Conditions w(s);
    w.equals(QStringLiteral("ppgg"), d.ppgg);
    w.equals(QStringLiteral("txm"), d.txm);
    w.equals(QStringLiteral("dw"), d.dw);
    if (d.group == Group::Member)
        w.equals(QStringLiteral("hybm"), d.fenzu);
    else if (d.group == Group::Employee)
        w.equals(QStringLiteral("jsr"), d.fenzu);
    w.dates(d.dates);
}

// coalesce turns each sum into 0 when no line matches, so the totals read 0 instead of null.
Statement lineSumsBase()
{
    return {{QStringLiteral("SELECT coalesce(sum(sl), 0) as zsl, coalesce(sum(je), 0) as zje, "
                            "coalesce(sum(cbje), 0) as zcb, coalesce(sum(maoli), 0) as zml FROM xsfx")},
            {},
            {QStringLiteral("zsl"), QStringLiteral("zje"), QStringLiteral("zcb"), QStringLiteral("zml")}};
}

Statement rowsOf(const QString &table)
{
    // The table name is put into the text rather than bound; it is only given literal table names
    // here.
    return {{QStringLiteral("SELECT * FROM %1").arg(table)}, {}, {}};
}

// Takes the statement by value and returns it with the order line appended. The default "id" keeps
// rows in the order they were entered.
Statement ordered(Statement s, const QString &by = QStringLiteral("id"))
{
    s.lines << QStringLiteral("order by ") + by;
    return s;
}

// A sum of products of two amounts (eight decimals) brought back to four,
// half to even; integer division and remainder truncate toward zero.
QString rescaled(const QString &sum)
{
    // Example with 10000 units per step: sum 123455000 gives quotient 12345 and remainder 5000;
    // the quotient is odd, so it rounds up to 12346. Sum 123445000 gives quotient 12344 and
    // remainder 5000; the quotient is even, so it stays 12344. Sum −123455000 gives −12345 with
    // |remainder| 5000 and an odd quotient, so it steps to −12346. The sign of the step follows
    // the sum, because truncation has already moved toward zero.
    return QStringLiteral("(%1 / 10000 + case when abs(%1 % 10000) > 5000 or (abs(%1 % 10000) = 5000 and "
                          "abs(%1 / 10000) % 2 = 1) then (case when %1 < 0 then -1 else 1 end) else 0 end)")
        .arg(sum);
}

} // namespace

BillFilter billsOf(const QString &date)
{
    BillFilter f;
    // Both ends are the same day, so dates() writes a single equality.
    f.dates = {date, date};
    return f;
}

Statement billSums(const BillFilter &f)
{
    Statement s{{QStringLiteral("SELECT coalesce(sum(hjsl), 0) as zsl, coalesce(sum(hjje), 0) as zje FROM xsglz")},
                {},
                {QStringLiteral("zsl"), QStringLiteral("zje")}};
    // Uses the same filter as billRows, so the totals panel agrees with the listed headers.
    filterBills(s, f);
    return s;
}

Statement billRows(const BillFilter &f, bool byNumber)
{
    Statement s = rowsOf(QStringLiteral("xsglz"));
    filterBills(s, f);
    // byNumber sorts by bill number; otherwise the headers come in entry order.
    return ordered(s, byNumber ? QStringLiteral("dh") : QStringLiteral("id"));
}

LineFilter linesOf(const QString &date)
{
    LineFilter f;
    f.dates = {date, date};
    return f;
}

Statement lineSums(const LineFilter &f)
{
    // Sums and rows share filterLines, so a given LineFilter yields totals that match its rows.
    Statement s = lineSumsBase();
    filterLines(s, f);
    return s;
}

Statement lineRows(const LineFilter &f)
{
    Statement s = rowsOf(QStringLiteral("xsfx"));
    filterLines(s, f);
    return ordered(s);
}

Statement detailSums(const Details &d)
{
    // Sums and rows share filterDetails for the same reason.
    Statement s = lineSumsBase();
    filterDetails(s, d);
    return s;
}

Statement detailRows(const Details &d)
{
    Statement s = rowsOf(QStringLiteral("xsfx"));
    filterDetails(s, d);
    return ordered(s);
}

Statement statistics(const Statistics &st)
{
    // The shared tail of the select. The group value is prefixed as "fenzu", so the grid and the
    // drill-down read one column name for member and employee grouping.
    const QString sums = QStringLiteral(
        "txm, ppgg, dw, sum(sl) as zsl, sum(je) as zje, sum(cbje) as zcb, sum(maoli) as zmaoli from xsfx");
    Statement s;
    s.numberColumns = {QStringLiteral("zsl"), QStringLiteral("zje"), QStringLiteral("zcb"), QStringLiteral("zmaoli")};
    switch (st.group) {
    case Group::None: s.lines << QStringLiteral("select ") + sums; break;
    case Group::Member: s.lines << QStringLiteral("select hybm as fenzu, ") + sums; break;
    case Group::Employee: s.lines << QStringLiteral("select jsr as fenzu, ") + sums; break;
    }
    // Conditions are added after "from xsfx" and before the group by written below; the order of
    // these steps is what keeps the SQL valid.
    Conditions w(s);
    w.contains(QStringLiteral("hybm"), st.hybm);
    w.contains(QStringLiteral("txm"), st.txm);
    w.contains(QStringLiteral("ppgg"), st.ppgg);
    w.contains(QStringLiteral("jsr"), st.jsr);
    w.sign(st.sign);
    w.dates(st.dates);
    switch (st.group) {
    // Each grouping orders by the same keys it groups by, so rows come out per group value, then
    // per goods triple.
    case Group::None: s.lines << QStringLiteral("group by txm, ppgg, dw") << QStringLiteral("order by txm, ppgg, dw"); break;
    case Group::Member:
        s.lines << QStringLiteral("group by hybm, txm, ppgg, dw") << QStringLiteral("order by hybm, txm, ppgg, dw");
        break;
    case Group::Employee:
        s.lines << QStringLiteral("group by jsr, txm, ppgg, dw") << QStringLiteral("order by jsr, txm, ppgg, dw");
        break;
    }
    return s;
}

Statement commission(const Commission &c)
{
    // The lines are summed per employee and goods first; the goods' rates
    // then multiply those sums, which is the same exact total as multiplying
    // line by line.
    Statement s;
    s.numberColumns = {QStringLiteral("sltc"), QStringLiteral("jetc"), QStringLiteral("ztc")};
    // Three nested selects. The innermost sums sl and je per employee and goods triple under the
    // conditions. The middle one joins sp on that triple, multiplies by slt and jet, and sums per
    // employee as s1 and s2. The outer one rescales each. Because the join is inner, a triple with
    // no sp row adds nothing.
    s.lines << QStringLiteral("select yuangong, %1 as sltc, %2 as jetc, %3 as ztc from (")
                   .arg(rescaled(QStringLiteral("s1")), rescaled(QStringLiteral("s2")),
                        rescaled(QStringLiteral("(s1 + s2)")))
            << QStringLiteral("select x.jsr as yuangong, coalesce(sum(x.zsl * sp.slt), 0) as s1, "
                              "coalesce(sum(x.zje * sp.jet), 0) as s2 from (")
            << QStringLiteral("select jsr, txm, ppgg, dw, sum(sl) as zsl, sum(je) as zje from xsfx");
    Conditions w(s);
    w.contains(QStringLiteral("jsr"), c.jsr);
    w.dates(c.dates);
    s.lines << QStringLiteral("group by jsr, txm, ppgg, dw) x")
            << QStringLiteral("join sp on sp.txm = x.txm and sp.ppgg = x.ppgg and sp.dw = x.dw")
            << QStringLiteral("group by x.jsr) t") << QStringLiteral("order by yuangong");
    return s;
}

Statement memberTerms(const QString &card)
{
    // The card number is bound. The header's comment notes that a card held twice gives two rows.
    return {{QStringLiteral("select ztbj, dj, zk, ye, zjf from kh where bm = :bm")}, {{QStringLiteral(":bm"), card}}, {}};
}

Statement billLines(const QString &dh)
{
    // Every line of the bill, whatever its bj mark, including lines marked deleted.
    return {{QStringLiteral("SELECT * FROM xsglc"), QStringLiteral("where dh = :dh"), QStringLiteral("order by id")},
            {{QStringLiteral(":dh"), dh}},
            {}};
}

Statement pendingLines(const QString &dh)
{
    // Only lines whose bj is LineRules::Pending.
    return {{QStringLiteral("SELECT * FROM xsglc"), QStringLiteral("where dh=:dh"), QStringLiteral("and bj=:bj"),
             QStringLiteral("order by id")},
            {{QStringLiteral(":dh"), dh}, {QStringLiteral(":bj"), LineRules::Pending}},
            {}};
}

Statement linesKept(const QString &dh)
{
    // Every line except those marked LineRules::Deleted, so both saved and pending lines are kept.
    return {{QStringLiteral("SELECT * FROM xsglc"), QStringLiteral("where dh=:dh"), QStringLiteral("and bj<>:bj"),
             QStringLiteral("order by id")},
            {{QStringLiteral(":dh"), dh}, {QStringLiteral(":bj"), LineRules::Deleted}},
            {}};
}

Statement heldBills(const HeldFilter &f)
{
    // Both like conditions are always present. Their patterns come from containsPattern and use
    // backslash as the escape character.
    Statement s{{QStringLiteral("SELECT * FROM xsglz"), QStringLiteral("where hybm like :hybm escape '\\'"),
                 QStringLiteral("and hymc like :hymc escape '\\'")},
                {{QStringLiteral(":hybm"), containsPattern(f.hybm)}, {QStringLiteral(":hymc"), containsPattern(f.hymc)}},
                {}};
    // The date bounds are added only when f.dates is set; both ends are included.
    if (f.dates) {
        s.lines << QStringLiteral("and rq>=:rq1 and rq<=:rq2");
        s.bindings.emplace_back(QStringLiteral(":rq1"), f.from);
        s.bindings.emplace_back(QStringLiteral(":rq2"), f.to);
    }
    // The held state is written as a literal in the text, not bound.
    s.lines << QStringLiteral("and shbj='未审核'") << QStringLiteral("order by id");
    return s;
}

} // namespace SalesQueries
