/*
 * Adds and edits member rows of `kh`, each in one transaction that Connection::retrying repeats.
 * add checks the amounts, refuses a card number already held, inserts the row as available and
 * writes the ledger's opening line. change re-reads the stored member, compares typed with shown
 * and shown with stored field by field, and writes only the changed fields plus the card date. It
 * then posts all amount differences to the ledger as one line. The small builders failed, done,
 * refuse and fromLedger turn database errors and ledger refusals into this namespace's Status.
 */
#include "memberrecord.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/memberledger.h"

#include <optional>

namespace MemberRecord {
namespace {

// Status stays Failed, the Result default, and the error is the connection's last error text.
Result failed(Connection &c)
{
    Result r;
    r.error = c.errorText();
    return r;
}

Result done(qint64 id)
{
    Result r;
    r.status = Status::Ok;
    r.id = id;
    return r;
}

Result refuse(Status status, const QString &text)
{
    Result r;
    r.status = status;
    r.error = text;
    return r;
}

// Keeps the ledger's own text; any ledger status other than NoMember and Invalid becomes Failed.
Result fromLedger(const Ledger::Result &l)
{
    switch (l.status) {
    case Ledger::Status::NoMember:
        return refuse(Status::NoMember, l.error);
    case Ledger::Status::Invalid:
        return refuse(Status::Invalid, l.error);
    default:
        return refuse(Status::Failed, l.error);
    }
}

// Only the Money fields are checked for range; the text fields are not checked here.
bool valid(const Fields &f)
{
    return f.zk.isValid() && f.money.ye.isValid() && f.money.zjf.isValid() && f.money.zxf.isValid();
}

const QString OutOfRange = QStringLiteral("会员金额超出范围！");

// The stored member inside the caller's transaction: nullopt when the read
// fails, id 0 when there is none.
std::optional<std::pair<qint64, Fields>> readMember(Connection &c, const Ledger::MemberRef &ref)
{
    Dataset q(c, QString());
    const QString columns = QStringLiteral("id, bm, mm, mc, xb, csrq, dj, zk, lxdh, lxdz, bz, ye, zjf, zxf");
    // By id, that row is read; by card number, the lowest id holding it is read, so a card number
    // held twice still yields one member.
    const bool set = ref.byId ? q.setStatement(QStringLiteral("select %1 from kh where id = :id").arg(columns),
                                               {{":id", ref.id}})
                              : q.setStatement(QStringLiteral("select %1 from kh where bm = :bm order by id limit 1")
                                                   .arg(columns),
                                               {{":bm", ref.hybm}});
    if (!set || !q.open())
        return std::nullopt;
    // A missing member is told apart from a failed read by id 0 in the pair, not by nullopt.
    if (q.isEmpty())
        return std::pair<qint64, Fields>{0, {}};
    const auto t = [&](const char *f) { return q.text(QString::fromLatin1(f)); };
    Fields f{t("bm"), t("mm"), t("mc"), t("xb"), t("csrq"), t("dj"), q.money(QStringLiteral("zk")), t("lxdh"),
             t("lxdz"), t("bz"),
             {q.money(QStringLiteral("ye")), q.money(QStringLiteral("zjf")), q.money(QStringLiteral("zxf"))}};
    return std::pair<qint64, Fields>{q.id(), f};
}

} // namespace

// The range check comes before the transaction, so an out-of-range value never opens one.
static Result addOnce(Connection &c, const Fields &f, const QString &kkrq, const QString &czy)
{
    if (!valid(f))
        return refuse(Status::Invalid, OutOfRange);
    Transaction tx(c);
    if (!tx.isActive())
        return failed(c);
    // Counts every row of the card number, so a card number held once or more is refused.
    const auto taken = c.scalar(QStringLiteral("select count(*) from kh where bm = :bm"), {{":bm", f.bm}});
    if (!taken)
        return failed(c);
    if (taken->toInteger() > 0)
        return refuse(Status::CardTaken, QStringLiteral("会员卡号不可重复！"));
    if (!c.exec(QStringLiteral("insert into kh (bm, mm, mc, xb, ye, csrq, dj, zk, lxdh, lxdz, bz, zjf, zxf, kkrq, ztbj) "
                               "values (:bm, :mm, :mc, :xb, :ye, :csrq, :dj, :zk, :lxdh, :lxdz, :bz, :zjf, :zxf, "
                               ":kkrq, :ztbj)"),
                {{":bm", f.bm},
                 {":mm", f.mm},
                 {":mc", f.mc},
                 {":xb", f.xb},
                 {":ye", f.money.ye},
                 {":csrq", f.csrq},
                 {":dj", f.dj},
                 {":zk", f.zk},
                 {":lxdh", f.lxdh},
                 {":lxdz", f.lxdz},
                 {":bz", f.bz},
                 {":zjf", f.money.zjf},
                 {":zxf", f.money.zxf},
                 {":kkrq", kkrq},
                 {":ztbj", Available}}))
        return failed(c);
    // The ledger line refers to the member by this row id rather than by card number.
    const qint64 id = c.lastInsertId();
    const Ledger::Result opened = Ledger::openingLine(c, Ledger::MemberRef::row(id), {MemberLedger::Opened, czy, {}});
    // A ledger refusal returns before commit, so the insert is never committed without its opening
    // line.
    if (!opened.ok())
        return fromLedger(opened);
    if (!tx.commit())
        return failed(c);
    return done(id);
}

// Each retry calls addOnce again, which starts its own transaction.
Result add(Connection &c, const Fields &f, const QString &kkrq, const QString &czy)
{
    return c.retrying([&] { return addOnce(c, f, kkrq, czy); });
}

static Result changeOnce(Connection &c, const Ledger::MemberRef &member, const Fields &shown, const Fields &typed,
                         const QString &kkrq, const QString &czy)
{
    // Both sets must be in range because the amount deltas below are computed from typed and shown
    // together.
    if (!valid(typed) || !valid(shown))
        return refuse(Status::Invalid, OutOfRange);
    Transaction tx(c);
    if (!tx.isActive())
        return failed(c);
    // The stored values are read inside the transaction that later updates them.
    const auto stored = readMember(c, member);
    if (!stored)
        return failed(c);
    if (stored->first == 0)
        return refuse(Status::NoMember, QStringLiteral("找不到此会员，可能已被删除，请重新查询！"));
    const qint64 id = stored->first;
    const Fields &now = stored->second;

    // The fields the operator changed, each still stored as it was shown.
    QStringList sets;
    Bindings b;
    bool moved = false;
    // A text field left as shown is skipped; otherwise it joins the SET list, and `moved` notes
    // that the stored value already differs from what was shown. Example: shown mc "A", typed "B",
    // stored "C" gives moved true and so a Conflict.
    const auto text = [&](const char *field, QString Fields::*f) {
        if (typed.*f == shown.*f)
            return;
        moved = moved || now.*f != shown.*f;
        sets << QStringLiteral("%1 = :%1").arg(QLatin1String(field));
        b.emplace_back(QStringLiteral(":") + QLatin1String(field), typed.*f);
    };
    text("bm", &Fields::bm);
    text("mm", &Fields::mm);
    text("mc", &Fields::mc);
    text("xb", &Fields::xb);
    text("csrq", &Fields::csrq);
    text("dj", &Fields::dj);
    text("lxdh", &Fields::lxdh);
    text("lxdz", &Fields::lxdz);
    text("bz", &Fields::bz);
    // The discount zk is Money, not QString, so it gets the same treatment outside the text
    // lambda.
    if (typed.zk != shown.zk) {
        moved = moved || now.zk != shown.zk;
        sets << QStringLiteral("zk = :zk");
        b.emplace_back(QStringLiteral(":zk"), typed.zk);
    }
    Ledger::Values delta;
    // An amount is never written to kh directly: typed minus shown goes into `delta` for the
    // ledger. Example: shown and stored ye 100, typed 150 gives delta.ye 50, and the ledger moves
    // ye to 150.
    const auto amount = [&](Money Ledger::Values::*field) {
        if (typed.money.*field == shown.money.*field)
            return;
        moved = moved || now.money.*field != shown.money.*field;
        delta.*field = typed.money.*field - shown.money.*field;
    };
    amount(&Ledger::Values::ye);
    amount(&Ledger::Values::zjf);
    amount(&Ledger::Values::zxf);
    // One moved field refuses the whole edit before anything is written.
    if (moved)
        return refuse(Status::Conflict, Dataset::ConflictMessage);
    // The difference of two valid amounts can still fall out of range, so it is checked before the
    // update.
    if (!delta.ye.isValid() || !delta.zjf.isValid() || !delta.zxf.isValid())
        return refuse(Status::Invalid, OutOfRange);

    // Every edit dates the card.
    sets << QStringLiteral("kkrq = :kkrq");
    // Because kkrq is always in the SET list, the update is never empty, even when nothing was
    // changed.
    b.emplace_back(QStringLiteral(":kkrq"), kkrq);
    // This is the stored row's id from readMember, also when the member was given by card number.
    b.emplace_back(QStringLiteral(":id"), id);
    if (!c.exec(QStringLiteral("update kh set %1 where id = :id").arg(sets.join(QStringLiteral(", "))), b))
        return failed(c);
    // Only a nonzero delta writes a ledger line, so an edit of text fields alone posts nothing.
    // The post goes by row id, so a card number changed in the update above does not matter.
    if (delta != Ledger::Values{}) {
        const Ledger::Result l =
            Ledger::post(c, Ledger::MemberRef::row(id), delta, {MemberLedger::Edited, czy, QString()});
        if (!l.ok())
            return fromLedger(l);
    }
    if (!tx.commit())
        return failed(c);
    return done(id);
}

// Each retry runs changeOnce afresh, re-reading the stored member.
Result change(Connection &c, const Ledger::MemberRef &member, const Fields &shown, const Fields &typed,
              const QString &kkrq, const QString &czy)
{
    return c.retrying([&] { return changeOnce(c, member, shown, typed, kkrq, czy); });
}

} // namespace MemberRecord
