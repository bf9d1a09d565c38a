/*
 * Saves consumption bills. `hold` writes a held header, and `checkout` writes an audited one and
 * posts consumption detail, stock, a receivable and the member ledger. Each runs as one retried
 * transaction: it reads the lines, writes the header through `saveHeader`, and ends with
 * `LineRules::settle`, so the line marks are resolved in the same commit. `judgePayment` and
 * `isPayable` judge the amounts before any transaction opens. `settled` reads back what a checkout
 * recorded.
 */
#include "posting.h"

#include "billlines.h"
#include "linerules.h"
#include "readrows.h"

#include "db/connection.h"
#include "members/ledger.h"

#include <algorithm>
#include <tuple>

#include <tuple>

namespace Posting {
namespace {

Result fail(Connection &c)
{
    return {Status::Failed, c.errorText()};
}

// Writes the header with the totals of its lines; in mode "修改" the held
// header of the bill's number.
Result saveHeader(Connection &c, const BillHeader &b, const LineRules::Totals &t, Mode mode, const QString &shbj,
                  const Payment *pay)
{
    // The quantity, amount and points totals come from the lines, not from the header passed in,
    // so the header always matches the lines being settled.
    Bindings common{{":dh", b.dh},     {":zhidan", b.zhidan}, {":rq", b.rq},     {":jsr", b.jsr},
                    {":hybm", b.hybm}, {":hymc", b.hymc},     {":bcjf", t.bcjf}, {":bz", b.bz},
                    {":hjsl", t.sl},   {":hjje", t.je},       {":shbj", shbj}};
    // Only a checkout writes the payment columns; a hold leaves them as they were on an existing
    // header.
    const QString settled = pay ? QStringLiteral(", ysje = :ysje, skzf = :skzf, xjzf = :xjzf") : QString();
    if (pay) {
        common.emplace_back(QStringLiteral(":ysje"), pay->yse);
        common.emplace_back(QStringLiteral(":skzf"), pay->zhifu);
        common.emplace_back(QStringLiteral(":xjzf"), pay->zhifu2);
    }
    if (mode == Mode::New) {
        // The number is checked inside the transaction, so a second save of the same number gets
        // AlreadySaved instead of a database error.
        const auto taken = c.scalar(QStringLiteral("select count(*) from xsglz where dh = :dh"), {{":dh", b.dh}});
        if (!taken)
            return fail(c);
        if (taken->toInteger() > 0)
            return {Status::AlreadySaved, QStringLiteral("单号%1已保存过，不可重复保存！").arg(b.dh)};
        common.emplace_back(QStringLiteral(":kdrq"), b.kdrq);
        const QString sql = pay ? QStringLiteral(
                                      "insert into xsglz (shbj, dh, kdrq, zhidan, rq, jsr, hybm, hymc, bcjf, bz, hjsl, "
                                      "hjje, ysje, skzf, xjzf) values (:shbj, :dh, :kdrq, :zhidan, :rq, :jsr, :hybm, "
                                      ":hymc, :bcjf, :bz, :hjsl, :hjje, :ysje, :skzf, :xjzf)")
                                : QStringLiteral(
                                      "insert into xsglz (shbj, dh, kdrq, zhidan, rq, jsr, hybm, hymc, bcjf, bz, hjsl, "
                                      "hjje) values (:shbj, :dh, :kdrq, :zhidan, :rq, :jsr, :hybm, :hymc, :bcjf, :bz, "
                                      ":hjsl, :hjje)");
        if (!c.exec(sql, common))
            return fail(c);
        return {Status::Ok, {}};
    }
    // An update only reaches a held header that is unclaimed (`syj` 0) or claimed by this till.
    // Setting `syj` to 0 releases the claim.
    common.emplace_back(QStringLiteral(":held"), Held);
    common.emplace_back(QStringLiteral(":till"), b.till);
    const QString sql = QStringLiteral("update xsglz set shbj = :shbj, zhidan = :zhidan, rq = :rq, jsr = :jsr, "
                                       "hybm = :hybm, hymc = :hymc, bcjf = :bcjf, bz = :bz, hjsl = :hjsl, "
                                       "hjje = :hjje, syj = 0%1 where dh = :dh and shbj = :held "
                                       "and (syj = 0 or syj = :till)")
                            .arg(settled);
    if (!c.exec(sql, common))
        return fail(c);
    // No row changed: a held header that still exists must be claimed by another till; otherwise
    // the bill is checked out or gone.
    if (c.changes() == 0) {
        const auto held = c.scalar(QStringLiteral("select count(*) from xsglz where dh = :dh and shbj = :held"),
                                   {{":dh", b.dh}, {":held", Held}});
        if (!held)
            return fail(c);
        if (held->toInteger() > 0)
            return {Status::Claimed, QStringLiteral("挂单%1正在另一台收银机上修改，本机不可保存！").arg(b.dh)};
        return {Status::NotHeld, QStringLiteral("找不到挂单%1，可能已结帐！").arg(b.dh)};
    }
    return {Status::Ok, {}};
}

// The bill's lines and their totals; a failure or an empty bill as a result.
std::optional<std::vector<LineRules::Line>> billLines(Connection &c, const QString &dh, LineRules::Totals &t,
                                                      Result &r)
{
    auto lines = LineRules::lines(c, dh);
    if (!lines) {
        r = fail(c);
        return std::nullopt;
    }
    t = LineRules::sum(*lines);
    // An empty bill is refused before the sums are checked, so a bill with no lines reports Empty,
    // not Invalid.
    if (t.count == 0) {
        r = {Status::Empty, QStringLiteral("明细不可为空！")};
        return std::nullopt;
    }
    if (!t.isValid()) {
        r = {Status::Invalid, QStringLiteral("金额超出范围！")};
        return std::nullopt;
    }
    return lines;
}

} // namespace

// Example: yse 100, card 30, cash 50 give 20, which `checkout` records as a receivable. A refund
// gives a value of zero or less.
Money unpaidRest(const Payment &pay)
{
    return pay.yse - pay.zhifu - pay.zhifu2;
}

// Example: due 100, card 30, cash 50 give paid 80, which is SaleShort. For a refund of due -40,
// cash -30 gives RefundShort and cash -40 gives Accept. Any amount or difference that does not fit
// gives OutOfRange first.
Verdict judgePayment(Money due, Money card, Money cash)
{
    const Money paid = card + cash;
    if (!due.isValid() || !card.isValid() || !cash.isValid() || !paid.isValid() || !(due - paid).isValid())
        return Verdict::OutOfRange;
    // A zero due is accepted only with zero card and cash payments.
    if (due.isZero())
        return card.isZero() && cash.isZero() ? Verdict::Accept : Verdict::ZeroDuePaid;
    if (due > Money()) {
        if (card.isNegative() || cash.isNegative())
            return Verdict::SaleNegative;
        return paid < due ? Verdict::SaleShort : Verdict::Accept;
    }
    if (card > Money() || cash > Money())
        return Verdict::RefundPositive;
    return paid > due ? Verdict::RefundShort : Verdict::Accept;
}

// Short payments are allowed. A sale's shortfall becomes a receivable. A short refund leaves a
// negative rest, which writes no receivable.
bool isPayable(Verdict v)
{
    return v == Verdict::Accept || v == Verdict::SaleShort || v == Verdict::RefundShort;
}

static Result holdOnce(Connection &c, const BillHeader &bill, Mode mode)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    LineRules::Totals totals;
    Result r;
    if (!billLines(c, bill.dh, totals, r))
        return r;
    r = saveHeader(c, bill, totals, mode, Held, nullptr);
    if (!r.ok())
        return r;
    if (!LineRules::settle(c, bill.dh) || !tx.commit())
        return fail(c);
    return r;
}

Result hold(Connection &c, const BillHeader &bill, Mode mode)
{
    return c.retrying([&] { return holdOnce(c, bill, mode); });
}

static Result checkoutOnce(Connection &c, const BillHeader &bill, Mode mode, const Payment &pay)
{
    // Both checks run before the transaction, so a refused payment opens nothing.
    if (!isPayable(judgePayment(pay.yse, pay.zhifu, pay.zhifu2)))
        return {Status::Invalid, QStringLiteral("支付金额不符合收款规则，单据未保存！")};
    const Money rest = unpaidRest(pay);
    if (!rest.isValid())
        return {Status::Invalid, QStringLiteral("支付金额超出范围！")};
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    LineRules::Totals totals;
    Result r;
    const auto lines = billLines(c, bill.dh, totals, r);
    if (!lines)
        return r;
    r = saveHeader(c, bill, totals, mode, Audited, &pay);
    if (!r.ok())
        return r;

    // The goods rows are locked first, in one order for every till, so that
    // two checkouts of the same goods wait for each other instead of each
    // holding a row the other needs.
    if (c.isServer()) {
        // Service lines hold no stock and take no lock.
        std::vector<const LineRules::Line *> sorted;
        for (const LineRules::Line &l : *lines)
            if (l.lb != BillLines::ServiceCategory)
                sorted.push_back(&l);
        // Sorting by the same (txm, ppgg, dw) key that the stock update uses gives every till the
        // same locking order.
        std::sort(sorted.begin(), sorted.end(), [](const LineRules::Line *a, const LineRules::Line *b) {
            return std::tie(a->txm, a->ppgg, a->dw) < std::tie(b->txm, b->ppgg, b->dw);
        });
        for (const LineRules::Line *l : sorted)
            if (!c.rows(c.forUpdate(QStringLiteral("select id from sp where txm = :txm and ppgg = :ppgg and dw = :dw "
                                                   "order by id")),
                        {{":txm", l->txm}, {":ppgg", l->ppgg}, {":dw", l->dw}}, 1000))
                return fail(c);
    }
    // Every line, service lines included, gets a consumption detail row; only goods lines go on to
    // the stock update.
    for (const LineRules::Line &l : *lines) {
        if (!c.exec(QStringLiteral("insert into xsfx (dh, rq, hybm, hymc, jsr, lb, txm, ppgg, dw, sl, jg, je, cbjg, "
                                   "cbje, maoli, bz) values (:dh, :rq, :hybm, :hymc, :jsr, :lb, :txm, :ppgg, :dw, "
                                   ":sl, :jg, :je, :cbjg, :cbje, :maoli, :bz)"),
                    {{":dh", bill.dh}, {":rq", bill.rq}, {":hybm", bill.hybm}, {":hymc", bill.hymc},
                     {":jsr", bill.jsr}, {":lb", l.lb}, {":txm", l.txm}, {":ppgg", l.ppgg}, {":dw", l.dw},
                     {":sl", l.sl}, {":jg", l.jg}, {":je", l.je}, {":cbjg", l.cbjg}, {":cbje", l.cbje},
                     {":maoli", l.maoli}, {":bz", bill.bz}}))
            return fail(c);
        if (l.lb == BillLines::ServiceCategory)
            continue;
        const Bindings triple{{":txm", l.txm}, {":ppgg", l.ppgg}, {":dw", l.dw}};
        // When several goods rows share the key, only the one with the lowest id is updated.
        const auto stock = SalesRows::read(c,
            c.forUpdate(QStringLiteral("select id, kcsl, kcjg from sp where txm = :txm and ppgg = :ppgg and dw = :dw "
                                       "order by id limit 1")),
            triple, [](const Dataset &row) {
                return std::tuple<qint64, Money, Money>(row.id(), row.money("kcsl"), row.money("kcjg"));
            });
        if (!stock)
            return fail(c);
        if (!stock->empty()) {
            const auto [id, kcsl, kcjg] = stock->front();
            // Example: kcsl 10, sl 3, kcjg 2.50 give kcsl 7 and kcje 17.50.
            const Money sl = kcsl - l.sl;
            const Money je = (kcjg * sl).rounded2();
            if (!sl.isValid() || !je.isValid())
                return {Status::Invalid, QStringLiteral("库存数量超出范围：%1").arg(l.ppgg)};
            if (!c.exec(QStringLiteral("update sp set kcsl = :kcsl, kcje = :kcje where id = :id"),
                        {{":kcsl", sl}, {":kcje", je}, {":id", id}}))
                return fail(c);
        } else {
            // With no goods row, a row is made with stock −sl at the line's cost price. Example:
            // sl 2, cbjg 3 give kcsl −2 and kcje −6.00.
            const Money sl = Money() - l.sl;
            const Money je = (l.cbjg * sl).rounded2();
            if (!sl.isValid() || !je.isValid())
                return {Status::Invalid, QStringLiteral("库存数量超出范围：%1").arg(l.ppgg)};
            if (!c.exec(QStringLiteral("insert into sp (lb, txm, ppgg, dw, kcjg, kcsl, kcje) "
                                       "values (:lb, :txm, :ppgg, :dw, :kcjg, :kcsl, :kcje)"),
                        {{":lb", l.lb}, {":txm", l.txm}, {":ppgg", l.ppgg}, {":dw", l.dw}, {":kcjg", l.cbjg},
                         {":kcsl", sl}, {":kcje", je}}))
                return fail(c);
        }
    }

    // A receivable is written only when something of a sale is left unpaid. Its `kdrq` takes the
    // bill date `rq`.
    if (rest > Money()) {
        if (!c.exec(QStringLiteral("insert into ysfx (dh, rq, jsr, hybm, hymc, qk, bz, kdrq) "
                                   "values (:dh, :rq, :jsr, :hybm, :hymc, :qk, :bz, :rq)"),
                    {{":dh", bill.dh}, {":rq", bill.rq}, {":jsr", bill.jsr}, {":hybm", bill.hybm},
                     {":hymc", bill.hymc}, {":qk", rest}, {":bz", ReceivableRemark}}))
            return fail(c);
    }

    // The member's points, total consumption and balance, through the
    // member ledger. A card that is no longer there posts nothing to it.
    const Ledger::Result member =
        Ledger::post(c, Ledger::MemberRef::card(bill.hybm), {-pay.zhifu, totals.bcjf, pay.yse},
                     {MemberLedger::Consumption, bill.zhidan, bill.dh});
    // An Invalid from the ledger becomes Invalid here. Any failure other than NoMember is Failed.
    if (member.status == Ledger::Status::Invalid)
        return {Status::Invalid, QStringLiteral("会员金额超出范围！")};
    if (!member.ok() && member.status != Ledger::Status::NoMember)
        return fail(c);

    // The line marks are resolved last, inside the same commit as the postings.
    if (!LineRules::settle(c, bill.dh) || !tx.commit())
        return fail(c);
    return r;
}

Result checkout(Connection &c, const BillHeader &bill, Mode mode, const Payment &pay)
{
    return c.retrying([&] { return checkoutOnce(c, bill, mode, pay); });
}

// Returns nullopt when the bill has no header or the read fails. The fourth field is card + cash −
// due; for example, due 100, card 30 and cash 80 give 10.
std::optional<Settled> settled(Connection &c, const QString &dh)
{
    const auto header = SalesRows::read(
        c, QStringLiteral("select hybm, ysje, skzf, xjzf, bcjf from xsglz where dh = :dh"), {{":dh", dh}},
        [](const Dataset &q) {
            return std::make_tuple(q.text(QStringLiteral("hybm")), q.money(QStringLiteral("ysje")),
                                   q.money(QStringLiteral("skzf")), q.money(QStringLiteral("xjzf")),
                                   q.money(QStringLiteral("bcjf")));
        });
    if (!header || header->empty())
        return std::nullopt;
    const auto &[hybm, due, card, cash, points] = header->front();
    Settled s{due, card, cash, card + cash - due, points, Money()};
    // The member's points right after this bill's checkout, or now.
    const auto after = SalesRows::read(
        c,
        QStringLiteral("select zjf from khls where dh = :dh and lx = :lx order by id desc"),
        {{":dh", dh}, {":lx", MemberLedger::Consumption}}, [](const Dataset &q) { return q.money(QStringLiteral("zjf")); });
    // The latest consumption ledger line of this bill (highest id) wins. Without one, the member's
    // current points are used. When neither can be read, the value stays the default Money.
    if (after && !after->empty()) {
        s.pointsAfter = after->front();
    } else {
        const auto now = SalesRows::read(c, QStringLiteral("select zjf from kh where bm = :bm"), {{":bm", hybm}},
                                         [](const Dataset &q) { return q.money(QStringLiteral("zjf")); });
        if (now && !now->empty())
            s.pointsAfter = now->front();
    }
    return s;
}

} // namespace Posting
