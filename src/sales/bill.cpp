/*
 * Keeps the one bill a till has open, with its number, its mode and a new bill that may be put
 * aside, and carries opening, leaving and taking back through the database. Leaving and taking
 * back each run in one transaction and go through the connection's retrying. Line work and saving
 * pass the bill's number to the line and posting rules. A successful hold or checkout clears the
 * number, so the caller must open the next bill before adding lines.
 */
#include "bill.h"

#include "db/connection.h"
#include "db/docnumbers.h"
#include "db/tills.h"

#include "readrows.h"

Bill::Bill(Connection &c, qint64 till) : m_c(c), m_till(till) {}

Bill::Result Bill::leave()
{
    // Each retry calls leaveOnce() again, and each run starts its own transaction.
    return m_c.retrying([this] { return leaveOnce(); });
}

Bill::Result Bill::leaveOnce()
{
    // With no bill open there is nothing to undo, so this counts as success.
    if (!isOpen())
        return {Status::Ok, {}};
    Transaction tx(m_c);
    if (!tx.isActive())
        return {Status::Failed, m_c.errorText()};
    // The lines are abandoned inside the same transaction, so a failure in a later step undoes
    // this too.
    const LineRules::Result r = LineRules::abandon(m_c, {m_number});
    if (!r.ok())
        return {Status::Failed, r.error};
    // Only a held bill taken back carries a claim in xsglz. The claim is cleared only while syj
    // still names this till, so a claim by another till is left alone.
    if (!isNew() && !m_c.exec(QStringLiteral("update xsglz set syj = 0 where dh = :dh and syj = :syj"),
                              {{":dh", m_number}, {":syj", m_till}}))
        return {Status::Failed, m_c.errorText()};
    // A new bill's number goes back to the day's counter; DocNumbers decides whether it can be
    // used again.
    if (isNew())
        DocNumbers::giveBack(m_c, m_number);
    if (!tx.commit())
        return {Status::Failed, m_c.errorText()};
    // The number is cleared only after the commit, so after a failed commit the bill stays open
    // and leaving can be tried again.
    m_number.clear();
    return {Status::Ok, {}};
}

Bill::Result Bill::leaveAll()
{
    // If leaving the open bill fails, the waiting bill is kept and nothing more is done.
    if (Result r = leave(); !r.ok())
        return r;
    if (m_waiting.isEmpty())
        return {Status::Ok, {}};
    // The waiting bill becomes the open one as a new bill, so leave() gives its number back and
    // drops its lines like any new bill's.
    m_number = m_waiting;
    m_mode = Posting::Mode::New;
    m_waiting.clear();
    return leave();
}

Bill::Result Bill::openNew(const QDate &today)
{
    if (Result r = leave(); !r.ok())
        return r;
    // A waiting new bill opens again as it was, with its number and lines, and no number is taken
    // from the counter.
    if (!m_waiting.isEmpty()) {
        m_number = m_waiting;
        m_mode = Posting::Mode::New;
        m_waiting.clear();
        return {Status::Ok, {}};
    }
    QString why;
    const auto number = DocNumbers::take(m_c, DocNumbers::Kind::XS, today, &why);
    if (!number)
        return {why == DocNumbers::LimitMessage ? Status::Limit : Status::Failed, why};
    m_number = *number;
    m_mode = Posting::Mode::New;
    return {Status::Ok, {}};
}

Bill::Result Bill::takeBack(const QString &dh)
{
    return m_c.retrying([&] { return takeBackOnce(dh); });
}

Bill::Result Bill::takeBackOnce(const QString &dh)
{
    // The held bill already open here needs nothing more. A new bill that merely has the same
    // number still goes through the checks below.
    if (dh == m_number && !isNew())
        return {Status::Ok, {}};
    // The held bill is claimed first: the bill open now is left only when
    // the other can be had.
    Transaction tx(m_c);
    if (!tx.isActive())
        return {Status::Failed, m_c.errorText()};
    // Read under lock: two tills taking the same bill back at once take it
    // one after the other, and the second finds it claimed.
    const auto held = SalesRows::read(m_c, m_c.forUpdate(QStringLiteral("select shbj, syj from xsglz where dh = :dh")),
                                      {{":dh", dh}},
                                      [](const Dataset &r) {
                                          return std::pair<QString, qint64>(r.text("shbj"), r.value("syj").toInteger());
                                      });
    if (!held)
        return {Status::Failed, m_c.errorText()};
    // No row, or a shbj other than held: the bill was checked out or deleted since it was listed.
    if (held->empty() || held->front().first != Posting::Held)
        return {Status::NotHeld, QStringLiteral("找不到挂单%1，可能已结帐或已删除！").arg(dh)};
    const qint64 holder = held->front().second;
    // syj 0 means nobody claims the bill, and a claim by this till itself is no conflict.
    const bool otherHolder = holder != 0 && holder != m_till;
    // The bill is refused only while the claiming till still runs; a claim by a till that is gone
    // is taken over below.
    if (otherHolder && Tills::isRunning(m_c, holder)) {
        QString where = QStringLiteral("收银台%1").arg(holder);
        // The till number is the fallback text. When the other tills can be read, the matching one
        // gives a fuller description.
        if (const auto others = Tills::others(m_c, m_till))
            for (const Tills::Till &t : *others)
                if (t.id == holder)
                    where = Tills::describe({t});
        return {Status::Claimed, QStringLiteral("挂单%1正在%2上修改，不可同时取单！").arg(dh, where)};
    }
    // A till that is gone left its changes on the bill unsaved: they go.
    if (otherHolder
        && (!m_c.exec(QStringLiteral("update xsglc set bj = :yz where dh = :dh and bj = :ds"),
                      {{":yz", LineRules::Saved}, {":dh", dh}, {":ds", LineRules::Deleted}})
            || !m_c.exec(QStringLiteral("delete from xsglc where dh = :dh and bj = :dz"),
                         {{":dh", dh}, {":dz", LineRules::Pending}})))
        return {Status::Failed, m_c.errorText()};
    // The claim is written before the open bill is left, all in the same transaction.
    if (!m_c.exec(QStringLiteral("update xsglz set syj = :syj where dh = :dh"), {{":syj", m_till}, {":dh", dh}}))
        return {Status::Failed, m_c.errorText()};
    // These are copies of the state so it can be put back if the commit fails. Parking below
    // changes m_number and m_waiting before the commit.
    const QString before = m_number;
    const Posting::Mode beforeMode = m_mode;
    const QString waitingBefore = m_waiting;
    // A new bill is parked only when no other bill already waits. Otherwise, as with a held bill
    // open now, the bill is left while this transaction is still open.
    if (isOpen() && isNew() && m_waiting.isEmpty()) {
        // The new bill waits with its lines.
        m_waiting = m_number;
        m_number.clear();
    } else if (Result r = leave(); !r.ok()) {
        return r;
    }
    if (!tx.commit()) {
        // Undone whole: the bill open before is still open.
        m_number = before;
        m_mode = beforeMode;
        m_waiting = waitingBefore;
        return {Status::Failed, m_c.errorText()};
    }
    // After the commit the held bill is the open one, in Modify mode.
    m_number = dh;
    m_mode = Posting::Mode::Modify;
    return {Status::Ok, {}};
}

LineRules::Result Bill::mendLeftovers()
{
    return LineRules::mendLeftovers(m_c, m_number, m_till);
}

LineRules::Result Bill::add(const BillLines::Goods &goods, Money zk, const QString &level)
{
    return LineRules::add(m_c, m_number, goods, zk, level, m_till);
}

LineRules::Result Bill::remove(qint64 id)
{
    return LineRules::remove(m_c, m_number, id);
}

LineRules::Result Bill::edit(qint64 id, Money sl, Money jg, const QString &level)
{
    return LineRules::edit(m_c, m_number, id, sl, jg, level);
}

LineRules::Result Bill::reprice(Money zk, const QString &level)
{
    return LineRules::reprice(m_c, m_number, zk, level);
}

std::optional<std::vector<LineRules::Line>> Bill::lines() const
{
    if (!isOpen())
        return std::vector<LineRules::Line>{};
    return LineRules::lines(m_c, m_number);
}

std::optional<LineRules::Totals> Bill::totals() const
{
    if (!isOpen())
        return LineRules::Totals{};
    return LineRules::totals(m_c, m_number);
}

Posting::Result Bill::saved(const Posting::Result &r)
{
    // The number is cleared only after a successful save, so a failed save leaves the bill open
    // and it can be tried again.
    if (r.ok())
        m_number.clear();
    return r;
}

Posting::Result Bill::hold(Posting::BillHeader header)
{
    if (!isOpen())
        return {Posting::Status::NotHeld, QStringLiteral("没有打开的单据！")};
    // The caller's number and till are overwritten with the bill's own.
    header.dh = m_number;
    header.till = m_till;
    return saved(Posting::hold(m_c, header, m_mode));
}

Posting::Result Bill::checkout(Posting::BillHeader header, const Posting::Payment &pay)
{
    if (!isOpen())
        return {Posting::Status::NotHeld, QStringLiteral("没有打开的单据！")};
    header.dh = m_number;
    header.till = m_till;
    return saved(Posting::checkout(m_c, header, m_mode, pay));
}
