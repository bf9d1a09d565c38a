/*
 * Builds the SQL of the member screens as lists of clause lines with named bindings.
 * memberConditions yields the `where`/`and` lines that balanceSum and memberRows share, so a total
 * and its rows use the same filter. Text typed by the user goes in as bindings, and fixed state
 * words and signs are written inline. The search builders start with `like` lines on every text
 * field, add optional filters, let `addDates` append a date range, and end with `order by id`.
 */
#include "memberqueries.h"

namespace MemberQueries {

// Always starts with the `where` on `bm`, so every later line can begin with `and`. `escape '\\'`
// makes the backslash the `like` escape character.
QStringList memberConditions(const MemberFilter &c, const QDate &today, Bindings &bindings)
{
    QStringList out;
    // Card number and name always: empty ones match every member.
    out << QStringLiteral("where bm like :bm escape '\\'");
    bindings.emplace_back(QStringLiteral(":bm"), containsPattern(c.bm));
    out << QStringLiteral("and mc like :mc escape '\\'");
    bindings.emplace_back(QStringLiteral(":mc"), containsPattern(c.mc));
    // Phone and address filters are added only when they hold something other than blanks.
    if (!c.lxdh.trimmed().isEmpty()) {
        out << QStringLiteral("and lxdh like :lxdh escape '\\'");
        bindings.emplace_back(QStringLiteral(":lxdh"), containsPattern(c.lxdh));
    }
    if (!c.lxdz.trimmed().isEmpty()) {
        out << QStringLiteral("and lxdz like :lxdz escape '\\'");
        bindings.emplace_back(QStringLiteral(":lxdz"), containsPattern(c.lxdz));
    }
    // 1 is today, 2 tomorrow and 3 the day after. A day of month 03 and day 06 gives the pattern
    // "%0306". Other values add no birthday filter.
    if (c.birthday >= 1 && c.birthday <= 3) {
        // Birthdays are "yyyymmdd": the day's month and day end the text.
        const QDate day = today.addDays(c.birthday - 1);
        out << QStringLiteral("and csrq like :sr");
        bindings.emplace_back(QStringLiteral(":sr"), u'%' + day.toString(QStringLiteral("MMdd")));
    }
    // 1 keeps the usable members and 2 the unusable ones. Any other value keeps both.
    if (c.state == 1)
        out << QStringLiteral("and ztbj='可用'");
    else if (c.state == 2)
        out << QStringLiteral("and ztbj='不可用'");
    // `kkrq` is compared as "yyyy-MM-dd" text, inclusive at both ends.
    if (c.dates) {
        out << QStringLiteral("and kkrq>=:rq1 and kkrq<=:rq2");
        bindings.emplace_back(QStringLiteral(":rq1"), c.from.toString(QStringLiteral("yyyy-MM-dd")));
        bindings.emplace_back(QStringLiteral(":rq2"), c.to.toString(QStringLiteral("yyyy-MM-dd")));
    }
    return out;
}

Statement balanceSum(const QStringList &conditions, const Bindings &bindings)
{
    // Sums `ye` over the same conditions as memberRows.
    return {QStringList{QStringLiteral("SELECT sum(ye) as ye FROM kh")} + conditions, bindings, {QStringLiteral("ye")}};
}

Statement memberRows(const QStringList &conditions, const Bindings &bindings)
{
    return {QStringList{QStringLiteral("SELECT * FROM kh")} + conditions + QStringList{QStringLiteral("order by id")},
            bindings, {}};
}

Statement noMembers()
{
    // Returns `kh`'s columns with no rows, as long as no member has id −1.
    return {{QStringLiteral("select * from kh where id = -1")}, {}, {}};
}

Statement levels()
{
    return {{QStringLiteral("SELECT * FROM dj"), QStringLiteral("order by id")}, {}, {}};
}

Statement topUpsOf(const QString &date)
{
    return Statement::ofDay(QStringLiteral("czfx"), date);
}

Statement exchangesOf(const QString &date)
{
    return Statement::ofDay(QStringLiteral("duihuan"), date);
}

Statement topUpSearch(const TopUpFilter &f)
{
    Statement s{{QStringLiteral("SELECT * FROM czfx"), QStringLiteral("where hybm like :hybm escape '\\'"),
                 QStringLiteral("and hymc like :hymc escape '\\'"), QStringLiteral("and jsr like :jsr escape '\\'")},
                {{QStringLiteral(":hybm"), containsPattern(f.hybm)},
                 {QStringLiteral(":hymc"), containsPattern(f.hymc)},
                 {QStringLiteral(":jsr"), containsPattern(f.jsr)}},
                {}};
    // A sign filter is added only for these two kinds, so any other kind keeps every row, zero
    // amounts included.
    if (f.kind == TopUpFilter::Kind::TopUps)
        s.lines << QStringLiteral("and je > 0");
    else if (f.kind == TopUpFilter::Kind::Withdrawals)
        s.lines << QStringLiteral("and je < 0");
    s.addDates(f.dates, f.from, f.to);
    s.lines << QStringLiteral("order by id");
    return s;
}

Statement exchangeSearch(const ExchangeFilter &f)
{
    Statement s{{QStringLiteral("SELECT * FROM duihuan"), QStringLiteral("where hybm like :hybm escape '\\'"),
                 QStringLiteral("and txm like :txm escape '\\'"), QStringLiteral("and ppgg like :ppgg escape '\\'"),
                 QStringLiteral("and jsr like :jsr escape '\\'")},
                {{QStringLiteral(":hybm"), containsPattern(f.hybm)},
                 {QStringLiteral(":txm"), containsPattern(f.txm)},
                 {QStringLiteral(":ppgg"), containsPattern(f.ppgg)},
                 {QStringLiteral(":jsr"), containsPattern(f.jsr)}},
                {}};
    // An empty `shbj` keeps rows in every state.
    if (!f.shbj.isEmpty()) {
        s.lines << QStringLiteral("and shbj = :shbj");
        s.bindings.emplace_back(QStringLiteral(":shbj"), f.shbj);
    }
    s.addDates(f.dates, f.from, f.to);
    s.lines << QStringLiteral("order by id");
    return s;
}

Statement ledgerOf(qint64 hyid)
{
    // Lists the newest lines first.
    return {{QStringLiteral("SELECT * FROM khls"), QStringLiteral("where hyid = :id"), QStringLiteral("order by id desc")},
            {{QStringLiteral(":id"), hyid}},
            {}};
}

Statement ledgerOf(qint64 hyid, const QString &from, const QString &before)
{
    // A half-open range: `from` is included and `before` is excluded.
    return {{QStringLiteral("SELECT * FROM khls"), QStringLiteral("where hyid = :id"),
             QStringLiteral("and sj >= :sj1 and sj < :sj2"), QStringLiteral("order by id desc")},
            {{QStringLiteral(":id"), hyid}, {QStringLiteral(":sj1"), from}, {QStringLiteral(":sj2"), before}},
            {}};
}

Statement topUpMember(const QString &card)
{
    // At most two rows, enough to tell one match from several.
    return {{QStringLiteral("select mc, mm, ye from kh where bm = :bm order by id limit 2")},
            {{QStringLiteral(":bm"), card}},
            {}};
}

Statement exchangeMember(const QString &card)
{
    // Like topUpMember, but it reads the points instead of the password and balance.
    return {{QStringLiteral("select mc, zjf from kh where bm = :bm order by id limit 2")},
            {{QStringLiteral(":bm"), card}},
            {}};
}

Statement exchangeGift(const QString &txm)
{
    // Looks up by bar code alone, while Exchange::save finds the gift by the full triple.
    return {{QStringLiteral("select ppgg, dw, jfjs from zp where txm = :txm order by id limit 2")},
            {{QStringLiteral(":txm"), txm}},
            {}};
}

} // namespace MemberQueries
