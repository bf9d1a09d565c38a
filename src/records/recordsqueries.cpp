/*
 * Builds the QueryStatement values the record lists open. Each one is a list of SQL lines, named
 * bindings for typed text, and the columns to read as numbers. Full-table listings come from
 * allOf. Searches add like conditions whose values go through containsPattern. The goods and gift
 * queries each pair a sums statement with a rows statement built from the same conditions.
 */
#include "recordsqueries.h"

namespace RecordsQueries {
namespace {

Statement allOf(const QString &table)
{
    // Two lines, the select and "order by id", with no bindings and no number columns.
    return {{QStringLiteral("SELECT * FROM ") + table, QStringLiteral("order by id")}, {}, {}};
}

// Each limit starts with a space and "and", so it is glued onto the end of the condition line.
QString stockLimit(Level level)
{
    switch (level) {
    case Level::Positive: return QStringLiteral(" and kcsl>0");
    case Level::Zero: return QStringLiteral(" and kcsl=0");
    case Level::Negative: return QStringLiteral(" and kcsl<0");
    case Level::All: break;
    }
    return {};
}

// The goods query's one condition line and its values.
Statement goodsQuery(const QString &head, const GoodsFilter &f)
{
    // All three like conditions are always present, and the stock limit goes on the same line.
    return {{head,
             QStringLiteral("where txm like :txm escape '\\' and ppgg like :ppgg escape '\\' "
                            "and lb like :lb escape '\\'")
                 + stockLimit(f.level)},
            {{QStringLiteral("txm"), containsPattern(f.txm)},
             {QStringLiteral("ppgg"), containsPattern(f.ppgg)},
             {QStringLiteral("lb"), containsPattern(f.lb)}},
            {}};
}

} // namespace

Level levelAt(int index)
{
    // Out-of-range indexes, including -1 for no entry, give All; for example, 2 gives Zero and 4
    // gives All.
    return index >= 0 && index <= int(Level::Negative) ? Level(index) : Level::All;
}

Statement suppliers()
{
    return allOf(QStringLiteral("ghs"));
}

Statement supplierSearch(const SupplierFilter &f)
{
    // The name condition is always present, so every later line can start with "and".
    Statement s{{QStringLiteral("SELECT * FROM ghs"), QStringLiteral("where mc like :mc escape '\\'")},
                {{QStringLiteral(":mc"), containsPattern(f.mc)}},
                {}};
    const std::pair<const char *, const QString *> others[] = {{"lxr", &f.lxr}, {"lxdh", &f.lxdh}, {"lxdz", &f.lxdz}};
    for (const auto &[field, text] : others) {
        // Blank or space-only fields add nothing. For example, lxr "abc" adds "and lxr like :lxr
        // escape '\\'" with its pattern bound under ":lxr".
        if (text->trimmed().isEmpty())
            continue;
        const QString name = QString::fromLatin1(field);
        s.lines << QStringLiteral("and %1 like :%1 escape '\\'").arg(name);
        s.bindings.emplace_back(u':' + name, containsPattern(*text));
    }
    s.lines << QStringLiteral("order by id");
    return s;
}

Statement employees()
{
    return allOf(QStringLiteral("yg"));
}

Statement lookupEntries(const QString &table)
{
    return allOf(table);
}

Statement goods()
{
    return allOf(QStringLiteral("sp"));
}

Statement goodsOfCategory(const QString &category)
{
    // An empty category gives the bare select, with no ordering.
    if (category.isEmpty())
        return {{QStringLiteral("select * from sp")}, {}, {}};
    // Here the category must match exactly, not as contained text.
    return {{QStringLiteral("select * from sp"), QStringLiteral("where lb=:lb")}, {{QStringLiteral("lb"), category}}, {}};
}

Statement goodsSearch(const QString &name, const QString &code)
{
    return {{QStringLiteral("SELECT * FROM sp"), QStringLiteral("where ppgg like :ppgg escape '\\'"),
             QStringLiteral("and txm like :txm escape '\\'"), QStringLiteral("order by id")},
            {{QStringLiteral("ppgg"), containsPattern(name)}, {QStringLiteral("txm"), containsPattern(code)}},
            {}};
}

Statement goodsQuerySums(const GoodsFilter &f)
{
    Statement s = goodsQuery(QStringLiteral("SELECT sum(kcsl) as zsl,sum(kcje) as zje FROM sp"), f);
    // zsl and zje are read as numbers.
    s.numberColumns = {QStringLiteral("zsl"), QStringLiteral("zje")};
    return s;
}

Statement goodsQueryRows(const GoodsFilter &f)
{
    Statement s = goodsQuery(QStringLiteral("SELECT * FROM sp"), f);
    s.lines << QStringLiteral("order by id");
    return s;
}

QStringList giftConditions(const GiftFilter &f, Bindings &bindings)
{
    QStringList lines{QStringLiteral("where ppgg like :ppgg escape '\\'"), QStringLiteral("and txm like :txm escape '\\'")};
    // Values are appended to the caller's bindings, so anything already in that list is kept.
    bindings.emplace_back(QStringLiteral(":ppgg"), containsPattern(f.ppgg));
    bindings.emplace_back(QStringLiteral(":txm"), containsPattern(f.txm));
    switch (f.level) {
    case Level::Positive: lines << QStringLiteral("and sl>0"); break;
    case Level::Zero: lines << QStringLiteral("and sl=0"); break;
    case Level::Negative: lines << QStringLiteral("and sl<0"); break;
    case Level::All: break;
    }
    return lines;
}

Statement giftSums(const QStringList &conditions, const Bindings &bindings)
{
    // Sums and rows take the same conditions and bindings, so the totals cover exactly the rows
    // listed.
    return {QStringList{QStringLiteral("SELECT sum(sl) as sl, sum(je) as je FROM zp")} + conditions, bindings,
            {QStringLiteral("sl"), QStringLiteral("je")}};
}

Statement giftRows(const QStringList &conditions, const Bindings &bindings)
{
    return {QStringList{QStringLiteral("SELECT * FROM zp")} + conditions + QStringList{QStringLiteral("order by id")},
            bindings, {}};
}

} // namespace RecordsQueries
