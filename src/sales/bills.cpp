/*
 * Undoes saved consumption bills. unaudit() turns an audited bill back into a held one: under a
 * lock on its header it refuses when an audited receipt exists, posts a reversal to the member
 * ledger, returns the quantities of non-service lines to stock, deletes the posted xsfx and ysfx
 * rows and resets the header. remove() deletes a bill that is not audited, with its lines and
 * posted rows. Both run one transaction per attempt through the connection's retrying, and
 * checkReceipts() is their shared guard.
 */
#include "bills.h"

#include "billlines.h"
#include "linerules.h"
#include "posting.h"
#include "readrows.h"

#include "db/connection.h"
#include "db/memberledger.h"
#include "members/ledger.h"

#include <tuple>

namespace Bills {
namespace {

const QString Unknown = QStringLiteral("未知");

Result fail(Connection &c)
{
    return {Status::Failed, c.errorText()};
}

struct Header
{
    qint64 id = 0;
    QString shbj, hybm, hymc;
    Money bcjf, ysje, skzf;
};

// The header of the bill `dh`; an empty list when there is none.
std::optional<std::vector<Header>> header(Connection &c, const QString &dh)
{
    // The header row is read for update, so a second unaudit or remove of the same bill waits
    // until this transaction ends.
    return SalesRows::read(c,
        c.forUpdate(QStringLiteral("select id, shbj, hybm, hymc, bcjf, ysje, skzf from xsglz where dh = :dh")),
        {{":dh", dh}},
        [](const Dataset &q) {
            return Header{q.id(),
                          q.text(QStringLiteral("shbj")),
                          q.text(QStringLiteral("hybm")),
                          q.text(QStringLiteral("hymc")),
                          q.money(QStringLiteral("bcjf")),
                          q.money(QStringLiteral("ysje")),
                          q.money(QStringLiteral("skzf"))};
        });
}

Result notFound(const QString &dh)
{
    return {Status::NotFound, QStringLiteral("找不到单据%1！").arg(dh)};
}

// Gives one line's quantity back to the stock of its goods row, or makes
// the row again when it is gone.
Result restoreStock(Connection &c, const LineRules::Line &l)
{
    // The goods row is matched by barcode, spec and unit, and the lowest id is taken when several
    // match. It is locked before its stock changes.
    const auto stock = SalesRows::read(c,
        c.forUpdate(QStringLiteral("select id, kcsl, kcjg from sp where txm = :txm and ppgg = :ppgg and dw = :dw "
                                   "order by id limit 1")),
        {{":txm", l.txm}, {":ppgg", l.ppgg}, {":dw", l.dw}}, [](const Dataset &row) {
            return std::tuple<qint64, Money, Money>(row.id(), row.money("kcsl"), row.money("kcjg"));
        });
    if (!stock)
        return fail(c);
    if (!stock->empty()) {
        const auto [id, kcsl, kcjg] = stock->front();
        // Example: stock 5, line quantity 2 and stock price 3.20 give stock 7. The stock amount is
        // worked out again as 22.40, not added to.
        const Money sl = kcsl + l.sl;
        const Money je = (kcjg * sl).rounded2();
        // An out-of-range sum or product stops the unaudit before anything is written for this
        // line.
        if (!sl.isValid() || !je.isValid())
            return {Status::Invalid, QStringLiteral("库存数量超出范围：%1").arg(l.ppgg)};
        if (!c.exec(QStringLiteral("update sp set kcsl = :kcsl, kcje = :kcje where id = :id"),
                    {{":kcsl", sl}, {":kcje", je}, {":id", id}}))
            return fail(c);
        return {Status::Ok, {}};
    }
    // A row that is gone is made again with category and status "未知", taking the line's cost price
    // as its stock price.
    const Money je = (l.cbjg * l.sl).rounded2();
    if (!je.isValid())
        return {Status::Invalid, QStringLiteral("库存金额超出范围：%1").arg(l.ppgg)};
    if (!c.exec(QStringLiteral("insert into sp (ztbj, lb, txm, ppgg, dw, kcjg, kcsl, kcje) "
                               "values (:ztbj, :lb, :txm, :ppgg, :dw, :kcjg, :kcsl, :kcje)"),
                {{":ztbj", Unknown}, {":lb", Unknown}, {":txm", l.txm}, {":ppgg", l.ppgg}, {":dw", l.dw},
                 {":kcjg", l.cbjg}, {":kcsl", l.sl}, {":kcje", je}}))
        return fail(c);
    return {Status::Ok, {}};
}

bool deletePosted(Connection &c, const QString &dh)
{
    // If deleting from xsfx fails, ysfx is not touched. The caller then returns without
    // committing.
    return c.exec(QStringLiteral("delete from xsfx where dh = :dh"), {{":dh", dh}})
           && c.exec(QStringLiteral("delete from ysfx where dh = :dh"), {{":dh", dh}});
}

} // namespace

Result checkReceipts(Connection &c, const QString &dh)
{
    // Only the first audited receipt, by id, is reported; with none the bill passes.
    const auto receipts = SalesRows::read(c,
        QStringLiteral("select rq, je, jsr from skfx where dh = :dh and shbj = :audited order by id limit 1"),
        {{":dh", dh}, {":audited", Posting::Audited}}, [](const Dataset &q) {
            return std::tuple<QString, Money, QString>(q.text(QStringLiteral("rq")), q.money(QStringLiteral("je")),
                                                       q.text(QStringLiteral("jsr")));
        });
    if (!receipts)
        return fail(c);
    if (receipts->empty())
        return {Status::Ok, {}};
    const auto [rq, je, jsr] = receipts->front();
    return {Status::HasReceipt,
            QStringLiteral("本单据的欠款已有审核的收款（日期%1，金额%2，经办人%3），请先反审该收款！")
                .arg(rq, je.toFixed2(), jsr)};
}

static Result unauditOnce(Connection &c, const QString &dh, const QString &czy)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    const auto headers = header(c, dh);
    if (!headers)
        return fail(c);
    if (headers->empty())
        return notFound(dh);
    const Header h = headers->front();
    // A held bill has already been unaudited, so nothing is posted twice.
    if (h.shbj == Posting::Held)
        return {Status::AlreadyHeld, QStringLiteral("本单据已经反审！")};
    // Receipts are checked before anything is written.
    Result r = checkReceipts(c, dh);
    if (!r.ok())
        return r;

    // The member is found by code and name together, and the lowest id is taken when several
    // match.
    const auto members = SalesRows::read(c,
        QStringLiteral("select id from kh where bm = :bm and mc = :mc order by id limit 1"),
        {{":bm", h.hybm}, {":mc", h.hymc}}, [](const Dataset &q) { return q.id(); });
    if (!members)
        return fail(c);
    if (members->empty())
        return {Status::NoMember, QStringLiteral("会员资料不存在，不可反审！")};
    // The bill's paid amount, its negated points and its negated amount due are posted to the
    // ledger as a reversal, recorded under the operator and the bill number.
    const Ledger::Result member = Ledger::post(c, Ledger::MemberRef::row(members->front()),
                                               {h.skzf, -h.bcjf, -h.ysje},
                                               {MemberLedger::Reversal, czy, dh});
    if (member.status == Ledger::Status::Invalid)
        return {Status::Invalid, QStringLiteral("会员金额超出范围！")};
    if (!member.ok())
        return fail(c);

    const auto lines = LineRules::lines(c, dh);
    if (!lines)
        return fail(c);
    for (const LineRules::Line &l : *lines) {
        // Service-category lines took no stock, so none goes back.
        if (l.lb == BillLines::ServiceCategory)
            continue;
        r = restoreStock(c, l);
        if (!r.ok())
            return r;
    }

    if (!deletePosted(c, dh))
        return fail(c);
    // The lines stay. The header goes back to held with its amounts due and paid set to zero, so
    // the bill can be taken back and checked out again.
    if (!c.exec(QStringLiteral("update xsglz set shbj = :held, ysje = 0, skzf = 0, xjzf = 0 where id = :id"),
                {{":held", Posting::Held}, {":id", h.id}})
        || !tx.commit())
        return fail(c);
    return {Status::Ok, {}};
}

Result unaudit(Connection &c, const QString &dh, const QString &czy)
{
    // Each retry runs a fresh transaction and reads the header again.
    return c.retrying([&] { return unauditOnce(c, dh, czy); });
}

static Result removeOnce(Connection &c, const QString &dh)
{
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c);
    const auto headers = header(c, dh);
    if (!headers)
        return fail(c);
    if (headers->empty())
        return notFound(dh);
    // What an audited bill posted stays posted until it is taken back.
    if (headers->front().shbj == Posting::Audited)
        return {Status::IsAudited, AuditedText};
    Result r = checkReceipts(c, dh);
    if (!r.ok())
        return r;
    // Lines, posted rows and then the header are deleted. Any failure returns before the commit,
    // so a failed removal writes nothing.
    if (!c.exec(QStringLiteral("delete from xsglc where dh = :dh"), {{":dh", dh}}) || !deletePosted(c, dh)
        || !c.exec(QStringLiteral("delete from xsglz where dh = :dh"), {{":dh", dh}}) || !tx.commit())
        return fail(c);
    return {Status::Ok, {}};
}

Result remove(Connection &c, const QString &dh)
{
    return c.retrying([&] { return removeOnce(c, dh); });
}

} // namespace Bills
