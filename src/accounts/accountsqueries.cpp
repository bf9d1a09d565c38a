/*
 * Builds the SQL of the account windows as lists of lines plus named bindings, with the third part
 * of each statement left empty. No builder touches the database. Table names and fixed SQL text
 * are spliced in, while values from the caller go through bindings. Searches wrap caller text with
 * containsPattern and declare backslash as the LIKE escape character. Optional conditions are
 * appended before addDates and the final order clause, so the pieces stay in SQL order.
 */
#include "accountsqueries.h"

namespace AccountsQueries {
namespace {

using Debts::Side;

} // namespace

Statement debts(Side side)
{
    return {{QStringLiteral("SELECT * FROM ") + Debts::debtTable(side), QStringLiteral("order by id")}, {}, {}};
}

Statement debtsEnteredOn(Side side, const QString &date)
{
    // Matched on the entry day `kdrq`, not the date `rq`, and ordered by number.
    return {{QStringLiteral("SELECT * FROM ") + Debts::debtTable(side), QStringLiteral("where kdrq = :kdrq"),
             QStringLiteral("order by dh")},
            {{QStringLiteral(":kdrq"), date}},
            {}};
}

Statement debtSearch(Side side, const QString &party)
{
    // For a receivable one :text binding serves both conditions, so a row matches when either the
    // card or the name contains the text.
    const QString condition = side == Side::Receivable
                                  ? QStringLiteral("where (hybm like :text escape '\\' or hymc like :text escape '\\')")
                                  : QStringLiteral("where ghs like :text escape '\\'");
    return {{QStringLiteral("SELECT * FROM ") + Debts::debtTable(side), condition, QStringLiteral("order by id")},
            {{QStringLiteral(":text"), containsPattern(party)}},
            {}};
}

Statement debtPick(Side side, const DebtPick &p)
{
    Statement s{{QStringLiteral("SELECT * FROM ") + Debts::debtTable(side)}, {}, {}};
    if (side == Side::Payable) {
        // For a payable, p.name is never read.
        s.lines << QStringLiteral("where ghs like :ghs escape '\\'") << QStringLiteral("and dh like :dh escape '\\'");
        s.bindings = {{QStringLiteral(":ghs"), containsPattern(p.party)}, {QStringLiteral(":dh"), containsPattern(p.dh)}};
    } else {
        s.lines << QStringLiteral("where hybm like :hybm escape '\\'") << QStringLiteral("and hymc like :hymc escape '\\'")
                << QStringLiteral("and dh like :dh escape '\\'");
        s.bindings = {{QStringLiteral(":hybm"), containsPattern(p.party)},
                      {QStringLiteral(":hymc"), containsPattern(p.name)},
                      {QStringLiteral(":dh"), containsPattern(p.dh)}};
    }
    // The order clause is appended after either branch's conditions, so it stays last.
    s.lines << QStringLiteral("order by id");
    return s;
}

Statement memberName(const QString &card)
{
    return {{QStringLiteral("select mc from kh where bm = :bm limit 2")}, {{QStringLiteral(":bm"), card}}, {}};
}

Statement settlementsOf(Side side, const QString &date)
{
    return Statement::ofDay(Debts::settlementTable(side), date);
}

Statement settlementSearch(Side side, const SettlementFilter &f)
{
    const bool receipts = side == Side::Receivable;
    Statement s{{QStringLiteral("SELECT * FROM ") + Debts::settlementTable(side),
                 receipts ? QStringLiteral("where (hybm like :party escape '\\' or hymc like :party escape '\\')")
                          : QStringLiteral("where ghs like :party escape '\\'"),
                 QStringLiteral("and jsr like :jsr escape '\\'")},
                {{QStringLiteral(":party"), containsPattern(f.party)}, {QStringLiteral(":jsr"), containsPattern(f.jsr)}},
                {}};
    // An empty mark adds no condition, so rows of every mark are listed.
    if (!f.shbj.isEmpty()) {
        s.lines << QStringLiteral("and shbj = :shbj");
        s.bindings.emplace_back(QStringLiteral(":shbj"), f.shbj);
    }
    // addDates comes after every condition and before the order clause.
    s.addDates(f.dates, f.from, f.to);
    s.lines << QStringLiteral("order by id");
    return s;
}

Statement incomeOf(const QString &date)
{
    return Statement::ofDay(QStringLiteral("szfx"), date);
}

Statement incomeSearch(const IncomeFilter &f)
{
    Statement s{{QStringLiteral("SELECT * FROM szfx"), QStringLiteral("where xm like :xm escape '\\'"),
                 QStringLiteral("and jsr like :jsr escape '\\'")},
                {{QStringLiteral(":xm"), containsPattern(f.xm)}, {QStringLiteral(":jsr"), containsPattern(f.jsr)}},
                {}};
    if (!f.lb.isEmpty()) {
        s.lines << QStringLiteral("and lb = :lb");
        s.bindings.emplace_back(QStringLiteral(":lb"), f.lb);
    }
    s.addDates(f.dates, f.from, f.to);
    s.lines << QStringLiteral("order by id");
    return s;
}

Statement incomeItems()
{
    return {{QStringLiteral("SELECT * FROM szxm"), QStringLiteral("order by id")}, {}, {}};
}

Statement sourceRows(const QString &table, const QString &from, const QString &to)
{
    // The table name is concatenated into the SQL while both dates are bound. Because yyyy-mm-dd
    // text sorts like the dates, >= and <= include both end days.
    return {{QStringLiteral("SELECT * FROM ") + table, QStringLiteral("where rq >= :from and rq <= :to"),
             QStringLiteral("order by id")},
            {{QStringLiteral(":from"), from}, {QStringLiteral(":to"), to}},
            {}};
}

} // namespace AccountsQueries
