#include "posting.h"

#include "billlines.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "members/ledger.h"

#include <optional>
#include <tuple>
#include <vector>

namespace Posting {
namespace {

Result fail(Connection &c)
{
    return {Status::Failed, c.errorText()};
}

// Writes the header; in mode "修改" the held header of the bill's number.
Result saveHeader(Connection &c, const BillHeader &b, Mode mode, const QString &shbj, const Payment *pay)
{
    Bindings common{{":dh", b.dh},         {":zhidan", b.zhidan}, {":rq", b.rq},     {":jsr", b.jsr},
                    {":hybm", b.hybm},     {":hymc", b.hymc},     {":bcjf", b.bcjf}, {":bz", b.bz},
                    {":hjsl", b.hjsl},     {":hjje", b.hjje},     {":shbj", shbj}};
    const QString settled = pay ? QStringLiteral(", ysje = :ysje, skzf = :skzf, xjzf = :xjzf") : QString();
    if (pay) {
        common.emplace_back(QStringLiteral(":ysje"), pay->yse);
        common.emplace_back(QStringLiteral(":skzf"), pay->zhifu);
        common.emplace_back(QStringLiteral(":xjzf"), pay->zhifu2);
    }
    if (mode == Mode::New) {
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
    common.emplace_back(QStringLiteral(":held"), Held);
    const QString sql = QStringLiteral("update xsglz set shbj = :shbj, zhidan = :zhidan, rq = :rq, jsr = :jsr, "
                                       "hybm = :hybm, hymc = :hymc, bcjf = :bcjf, bz = :bz, hjsl = :hjsl, "
                                       "hjje = :hjje%1 where dh = :dh and shbj = :held")
                            .arg(settled);
    if (!c.exec(sql, common))
        return fail(c);
    if (c.changes() == 0)
        return {Status::NotHeld, QStringLiteral("找不到挂单%1，可能已结帐！").arg(b.dh)};
    return {Status::Ok, {}};
}

bool settleLines(Connection &c, const QString &dh)
{
    return c.exec(QStringLiteral("update xsglc set bj = 'yz' where dh = :dh and bj = 'dz'"), {{":dh", dh}})
           && c.exec(QStringLiteral("delete from xsglc where dh = :dh and bj = 'ds'"), {{":dh", dh}});
}

// Runs a select and hands each row to `read`; nullopt when it fails.
template <class F>
auto rows(Connection &c, const QString &sql, const Bindings &bindings, F read)
    -> std::optional<std::vector<decltype(read(std::declval<Dataset &>()))>>
{
    Dataset q(c, QString());
    if (!q.setStatement(sql, bindings) || !q.open())
        return std::nullopt;
    std::vector<decltype(read(q))> out;
    out.reserve(q.recordCount());
    for (int i = 0; i < q.recordCount(); ++i) {
        q.moveTo(i);
        out.push_back(read(q));
    }
    return out;
}

struct Line
{
    QString lb, txm, ppgg, dw;
    Money sl, jg, je, cbjg, cbje, maoli;
};

std::optional<std::vector<Line>> billLines(Connection &c, const QString &dh)
{
    const QString sql = QStringLiteral("select lb, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli from xsglc "
                                       "where dh = :dh and bj in ('dz', 'yz') order by id");
    return rows(c, sql, {{":dh", dh}}, [](const Dataset &r) {
        return Line{r.text("lb"), r.text("txm"), r.text("ppgg"), r.text("dw"), r.money("sl"),
                    r.money("jg"), r.money("je"), r.money("cbjg"), r.money("cbje"), r.money("maoli")};
    });
}

} // namespace

Money unpaidRest(const Payment &pay)
{
    return pay.yse - pay.zhifu - pay.zhifu2;
}

Result hold(Connection &c, const BillHeader &bill, Mode mode)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    Result r = saveHeader(c, bill, mode, Held, nullptr);
    if (!r.ok())
        return r;
    if (!settleLines(c, bill.dh) || !tx.commit())
        return fail(c);
    return r;
}

Result checkout(Connection &c, const BillHeader &bill, Mode mode, const Payment &pay)
{
    const Money rest = unpaidRest(pay);
    if (!rest.isValid() || !bill.bcjf.isValid() || !bill.hjje.isValid() || !bill.hjsl.isValid())
        return {Status::Invalid, QStringLiteral("金额超出范围！")};
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    Result r = saveHeader(c, bill, mode, Audited, &pay);
    if (!r.ok())
        return r;

    const auto lines = billLines(c, bill.dh);
    if (!lines)
        return fail(c);
    for (const Line &l : *lines) {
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
        const auto stock = rows(c,
            QStringLiteral("select id, kcsl, kcjg from sp where txm = :txm and ppgg = :ppgg and dw = :dw "
                           "order by id limit 1"),
            triple, [](const Dataset &row) {
                return std::tuple<qint64, Money, Money>(row.id(), row.money("kcsl"), row.money("kcjg"));
            });
        if (!stock)
            return fail(c);
        if (!stock->empty()) {
            const auto [id, kcsl, kcjg] = stock->front();
            const Money sl = kcsl - l.sl;
            const Money je = (kcjg * sl).rounded2();
            if (!sl.isValid() || !je.isValid())
                return {Status::Invalid, QStringLiteral("库存数量超出范围：%1").arg(l.ppgg)};
            if (!c.exec(QStringLiteral("update sp set kcsl = :kcsl, kcje = :kcje where id = :id"),
                        {{":kcsl", sl}, {":kcje", je}, {":id", id}}))
                return fail(c);
        } else {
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
        Ledger::post(c, Ledger::MemberRef::card(bill.hybm), {-pay.zhifu, bill.bcjf, pay.yse},
                     {MemberLedger::Consumption, bill.zhidan, bill.dh});
    if (member.status == Ledger::Status::Invalid)
        return {Status::Invalid, QStringLiteral("会员金额超出范围！")};
    if (!member.ok() && member.status != Ledger::Status::NoMember)
        return fail(c);

    if (!settleLines(c, bill.dh) || !tx.commit())
        return fail(c);
    return r;
}

} // namespace Posting
