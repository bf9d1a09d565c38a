// The till killed at random moments: after every kill the file opens and the
// shop adds up. The program `crashloop` works on the file in an endless loop
// (every posting through its rule, some with an injected fault); it is killed
// about twenty times, then the file is checked: the engine's integrity, every
// saved bill whole with its lines, posted once, its receivable less the
// receipts against it, no bill
// number twice, each member's balance, points and total consumption, each
// goods row's and gift's stock equal to the start plus what the audited
// documents hold, and the member ledger explaining every member.
#include "support/tempdb.h"

#include "db/dataset.h"
#include "db/memberledger.h"
#include "members/exchange.h"
#include "members/ledger.h"
#include "members/topup.h"
#include "sales/posting.h"
#include "stock/stockposting.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

namespace {

const QString Audited = Posting::Audited;
const QString Held = Posting::Held;

// The reads that failed since the check began.
QStringList readErrors;

// Every row of a statement, its columns joined by "|"; a failed read gives
// no rows and is noted in readErrors.
QStringList rows(Connection &c, const QString &sql, const Bindings &b = {}, const QStringList &numbers = {})
{
    Dataset q(c, QString());
    if (!q.setStatement(sql, b, numbers) || !q.open()) {
        readErrors << QStringLiteral("cannot read: ") + sql + QStringLiteral(": ") + q.lastError();
        return {};
    }
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList cols;
        for (int col = 0; col < q.columns().size(); ++col)
            cols << q.valueAt(r, col).toText();
        out << cols.join(u'|');
    }
    return out;
}

// A map of the first column to the rest, for rows of two or more columns.
QMap<QString, QString> keyed(const QStringList &list)
{
    QMap<QString, QString> out;
    for (const QString &r : list) {
        const qsizetype bar = r.indexOf(u'|');
        out.insert(r.left(bar), r.mid(bar + 1));
    }
    return out;
}

// The values of the shop at the start: members by card ("ye|zjf|zxf"),
// goods and gifts by code (quantity).
struct Start
{
    QMap<QString, QString> members, goods, gifts;
};

Start startOf(Connection &c)
{
    return {keyed(rows(c, QStringLiteral("select bm, ye, zjf, zxf from kh"))),
            keyed(rows(c, QStringLiteral("select txm, kcsl from sp"))),
            keyed(rows(c, QStringLiteral("select txm, sl from zp"))),
           };
}

// An amount as the rows show it; nothing is 0.
Money money(const QString &text)
{
    return text.isEmpty() ? Money() : Money::parse(text);
}

// What the file holds that it should not; empty when the shop adds up.
QStringList faults(Connection &c, const Start &start)
{
    readErrors.clear();
    QStringList out;
    const auto none = [&](const char *what, const QString &sql, const Bindings &b = {}) {
        const QStringList found = rows(c, sql, b);
        if (!found.isEmpty())
            out << QString::fromUtf8(what) + QStringLiteral(": ") + found.join(QStringLiteral(", "));
    };
    const Bindings audited{{":audited", Audited}};
    const Bindings held{{":held", Held}};

    const auto integrity = c.scalar(QStringLiteral("pragma integrity_check"));
    if (!integrity || integrity->toText() != QStringLiteral("ok"))
        out << QStringLiteral("integrity: ") + (integrity ? integrity->toText() : c.errorText());

    // Bills: numbers once, whole with their lines, posted once.
    none("a bill number twice", QStringLiteral("select dh from xsglz group by dh having count(*) > 1"));
    none("a bill neither held nor audited", QStringLiteral("select dh from xsglz where shbj <> :held and shbj <> :audited"),
         {{":held", Held}, {":audited", Audited}});
    none("a saved bill without lines",
         QStringLiteral("select dh from xsglz z where not exists (select 1 from xsglc l where l.dh = z.dh and l.bj = 'yz')"));
    none("a saved bill with unsettled lines",
         QStringLiteral("select distinct l.dh from xsglc l join xsglz z on z.dh = l.dh where l.bj <> 'yz'"));
    none("a bill whose totals are not its lines'",
         QStringLiteral("select z.dh from xsglz z where "
                        "z.hjsl <> (select coalesce(sum(sl), 0) from xsglc l where l.dh = z.dh and l.bj = 'yz') or "
                        "z.hjje <> (select coalesce(sum(je), 0) from xsglc l where l.dh = z.dh and l.bj = 'yz') or "
                        "z.bcjf <> (select coalesce(sum(bcjf), 0) from xsglc l where l.dh = z.dh and l.bj = 'yz')"));
    none("consumption detail of a bill that is not audited",
         QStringLiteral("select distinct dh from xsfx where dh not in (select dh from xsglz where shbj = :audited)"),
         audited);
    none("a held bill with a settlement",
         QStringLiteral("select dh from xsglz where shbj = :held and (ysje <> 0 or skzf <> 0 or xjzf <> 0)"), held);
    none("a receivable of a bill that is not audited",
         QStringLiteral("select dh from ysfx where dh not in (select dh from xsglz where shbj = :audited)"), audited);
    // What an audited bill left unpaid, less what the member paid of it
    // since, is owed: one receivable while something is, none after.
    none("a receipt of a bill that is not audited",
         QStringLiteral("select dh from skfx where shbj = :audited and dh not in "
                        "(select dh from xsglz where shbj = :audited)"),
         audited);
    none("an audited bill without its receivable, or with another",
         QStringLiteral("select dh from (select z.dh, z.ysje - z.skzf - z.xjzf - "
                        "(select coalesce(sum(je), 0) from skfx s where s.dh = z.dh and s.shbj = :audited) as owed "
                        "from xsglz z where z.shbj = :audited) b where "
                        "(select count(*) from ysfx y where y.dh = b.dh) <> (case when b.owed > 0 then 1 else 0 end) "
                        "or b.owed < 0 or exists (select 1 from ysfx y where y.dh = b.dh and y.qk <> b.owed)"),
         audited);
    // The consumption detail of an audited bill is its lines, one for one.
    const auto detail = [&](const QString &sql) {
        QMap<QString, QStringList> byBill;
        for (const QString &r : rows(c, sql, audited)) {
            const qsizetype bar = r.indexOf(u'|');
            byBill[r.left(bar)] << r.mid(bar + 1);
        }
        return byBill;
    };
    const auto lines = detail(QStringLiteral(
        "select l.dh, l.lb, l.txm, l.ppgg, l.dw, l.sl, l.jg, l.je, l.cbjg, l.cbje, l.maoli from xsglc l "
        "join xsglz z on z.dh = l.dh where z.shbj = :audited and l.bj = 'yz' "
        "order by l.dh, l.txm, l.sl, l.je, l.jg, l.cbje"));
    const auto posted = detail(QStringLiteral(
        "select dh, lb, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli from xsfx "
        "where dh in (select dh from xsglz where shbj = :audited) order by dh, txm, sl, je, jg, cbje"));
    if (lines != posted)
        out << QStringLiteral("an audited bill whose consumption detail is not its lines");

    // Each posting is in the member ledger once while it stands: its lines
    // less its reversals are 1 for an audited document and 0 otherwise.
    const auto ledgerOnce = [&](const char *what, const QString &documents, const QString &kind) {
        none(what,
             QStringLiteral("select d.dh from (%1) d where "
                            "(select count(*) from khls l where l.dh = d.dh and l.lx = :kind) - "
                            "(select count(*) from khls l where l.dh = d.dh and l.lx = :reversal) <> "
                            "(case when d.shbj = :audited then 1 else 0 end)")
                 .arg(documents),
             {{":kind", kind}, {":reversal", MemberLedger::Reversal}, {":audited", Audited}});
    };
    ledgerOnce("a bill not in the member ledger once", QStringLiteral("select dh, shbj from xsglz"),
               MemberLedger::Consumption);
    ledgerOnce("a top-up not in the member ledger once", QStringLiteral("select 'CZ' || id as dh, shbj from czfx"),
               MemberLedger::TopUp);
    ledgerOnce("an exchange not in the member ledger once",
               QStringLiteral("select 'DH' || id as dh, shbj from duihuan"), MemberLedger::Exchange);

    // Members: the start plus what the audited documents hold.
    const auto sums = [&](const QString &sql) {
        return keyed(rows(c, sql, audited, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    };
    const auto bills = sums(QStringLiteral(
        "select hybm, sum(skzf) as a, sum(bcjf) as b, sum(ysje) as c from xsglz where shbj = :audited group by hybm"));
    const auto topUps =
        sums(QStringLiteral("select hybm, sum(je + zs) as a from czfx where shbj = :audited group by hybm"));
    const auto exchanges =
        sums(QStringLiteral("select hybm, sum(bcjf) as a from duihuan where shbj = :audited group by hybm"));
    const auto part = [](const QMap<QString, QString> &m, const QString &key, int i) {
        return money(m.value(key).section(u'|', i, i));
    };
    const auto members = keyed(rows(c, QStringLiteral("select bm, ye, zjf, zxf from kh")));
    if (members.keys() != start.members.keys())
        out << QStringLiteral("members came or went: ") + members.keys().join(u',');
    for (auto m = start.members.begin(); m != start.members.end(); ++m) {
        const QString &bm = m.key();
        const Money ye = part(start.members, bm, 0) - part(bills, bm, 0) + part(topUps, bm, 0);
        const Money zjf = part(start.members, bm, 1) + part(bills, bm, 1) - part(exchanges, bm, 0);
        const Money zxf = part(start.members, bm, 2) + part(bills, bm, 2);
        const QString expected = QStringList{ye.toShort(), zjf.toShort(), zxf.toShort()}.join(u'|');
        if (members.value(bm) != expected)
            out << QStringLiteral("member %1 holds %2, the documents say %3").arg(bm, members.value(bm), expected);
    }

    // Stock: the start plus purchases and movements less what was sold
    // (a service item has no stock); gifts less what was exchanged.
    const auto sumBy = [&](const QString &sql, const Bindings &b) { return keyed(rows(c, sql, b, {QStringLiteral("a")})); };
    const auto bought =
        sumBy(QStringLiteral("select txm, sum(sl) as a from cgfx where shbj = :audited group by txm"), audited);
    const auto moved =
        sumBy(QStringLiteral("select txm, sum(sl) as a from rkfx where shbj = :audited group by txm"), audited);
    const auto sold = sumBy(QStringLiteral("select txm, sum(sl) as a from xsfx where lb <> :service group by txm"),
                            {{":service", QStringLiteral("服务类")}});
    const auto given =
        sumBy(QStringLiteral("select txm, sum(sl) as a from duihuan where shbj = :audited group by txm"), audited);
    const auto goods = keyed(rows(c, QStringLiteral("select txm, kcsl from sp")));
    if (goods.keys() != start.goods.keys() || rows(c, QStringLiteral("select id from sp")).size() != goods.size())
        out << QStringLiteral("goods rows came or went: ") + goods.keys().join(u',');
    for (auto g = start.goods.begin(); g != start.goods.end(); ++g) {
        const Money kcsl = money(g.value()) + money(bought.value(g.key())) + money(moved.value(g.key()))
                           - money(sold.value(g.key()));
        if (goods.value(g.key()) != kcsl.toShort())
            out << QStringLiteral("goods %1 holds %2, the documents say %3").arg(g.key(), goods.value(g.key()),
                                                                               kcsl.toShort());
    }
    const auto gifts = keyed(rows(c, QStringLiteral("select txm, sl from zp")));
    for (auto g = start.gifts.begin(); g != start.gifts.end(); ++g) {
        const Money sl = money(g.value()) - money(given.value(g.key()));
        if (gifts.value(g.key()) != sl.toShort())
            out << QStringLiteral("gift %1 holds %2, the documents say %3").arg(g.key(), gifts.value(g.key()),
                                                                              sl.toShort());
    }

    const Ledger::CheckResult ledger = Ledger::check(c);
    if (!ledger.ok)
        out << QStringLiteral("the member ledger cannot be checked: ") + ledger.error;
    for (const Ledger::Mismatch &m : ledger.mismatches)
        out << QStringLiteral("the member ledger does not explain member ") + m.hybm;
    return out + readErrors;
}

class CrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *sql : {
                 "insert into yg (xm) values ('张师傅')",
                 "insert into dj (dj, zk) values ('金卡', 8500)",
                 "insert into kh (bm, mm, mc, dj, zk, ye, zxf, zjf, ztbj) values "
                 "('1001', '', '王五', '金卡', 8500, 2000000, 0, 1000000, '可用'),"
                 "('1002', '', '李四', '金卡', 8500, 300000, 0, 0, '可用'),"
                 "('1003', '', '赵六', '无卡顾客', 10000, 500000, 0, 200000, '可用')",
                 "insert into sp (lb, txm, ppgg, dw, xj, kcsl, kcjg, kcje, jfjs, ztbj) values "
                 "('洗护类', 'A001', '洗发水', '瓶', 1000000, 1000000, 400000, 40000000, 1000, '打折'),"
                 "('洗护类', 'B002', '发胶', '支', 305000, 500000, 120000, 6000000, 1000, '不打折'),"
                 "('服务类', 'S003', '剪发', '次', 500000, 0, 0, 0, 10000, '打折')",
                 "insert into zp (txm, ppgg, dw, sl, jg, je, jfjs) values "
                 "('G01', '护手霜', '支', 500000, 100000, 5000000, 200000)",
             })
            ASSERT_TRUE(c().exec(QString::fromUtf8(sql))) << c().errorText().toStdString();
        for (const char *card : {"1001", "1002", "1003"})
            ASSERT_TRUE(Ledger::openingLine(c(), Ledger::MemberRef::card(QString::fromLatin1(card)),
                                            {MemberLedger::Opening, {}, {}})
                            .ok());
        start = startOf(c());
        ASSERT_TRUE(faults(c(), start).isEmpty()) << faults(c(), start).join(u'\n').toStdString();
    }

    Connection &c() { return db.connection(); }

    TempDb db;
    Start start;
};

struct Tally
{
    int kills = 0, inWrite = 0, ok = 0, faults = 0, refused = 0;
};

// Counts the child's lines; false when it reported a misbehaving rule.
bool tally(const QByteArray &output, Tally &t, QString &broken)
{
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("ok "))
            ++t.ok;
        else if (line.startsWith("fault "))
            ++t.faults;
        else if (line.startsWith("refused "))
            ++t.refused;
        else if (line.startsWith("broken "))
            broken = QString::fromUtf8(line);
    }
    return broken.isEmpty();
}

TEST_F(CrashTest, KilledAtRandomMomentsTheShopStillAddsUp)
{
    // The moments are random but the same in every run of the test; where
    // each kill lands still varies with the machine.
    std::mt19937 rng(20240308);
    Tally t;
    QElapsedTimer clock;
    clock.start();
    const QString journal = db.path() + QStringLiteral("-journal");
    while (t.kills < 20 && clock.elapsed() < 22000) {
        c().close();
        QProcess child;
        child.start(QStringLiteral(CRASH_LOOP), {db.path(), QString::number(rng())});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray output;
        QElapsedTimer starting;
        starting.start();
        while (!output.contains("ready\n") && child.state() == QProcess::Running && starting.elapsed() < 15000) {
            child.waitForReadyRead(1000);
            output += child.readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains("ready\n")) << "the loop did not start: " << output.toStdString()
                                                 << child.readAllStandardError().toStdString();
        // Working for 0 to 400 ms, reading what it says meanwhile.
        QElapsedTimer working;
        working.start();
        const qint64 span = qint64(rng() % 400);
        while (working.elapsed() < span && child.state() == QProcess::Running) {
            child.waitForReadyRead(int(std::max<qint64>(1, span - working.elapsed())));
            output += child.readAllStandardOutput();
        }
        const bool running = child.state() == QProcess::Running;
        child.kill();
        child.waitForFinished(10000);
        output += child.readAllStandardOutput();
        QString broken;
        ASSERT_TRUE(tally(output, t, broken)) << broken.toStdString();
        ASSERT_TRUE(running) << "the loop ended by itself: " << output.toStdString()
                             << child.readAllStandardError().toStdString();
        ++t.kills;
        // A journal left behind: the kill landed inside a write.
        if (QFile(journal).size() > 0)
            ++t.inWrite;

        ASSERT_TRUE(c().open()) << c().errorText().toStdString();
        const QStringList found = faults(c(), start);
        ASSERT_TRUE(found.isEmpty()) << "after kill " << t.kills << ":\n"
                                     << found.join(u'\n').toStdString() << "\nthe loop said:\n"
                                     << output.toStdString();
    }
    EXPECT_GE(t.kills, 10) << "too few kills in the time";
    EXPECT_GE(t.ok, 10) << "the loop hardly worked between kills";
    EXPECT_GT(t.faults, 0) << "no fault was injected";
    std::printf("kills survived: %d (%d inside a write), postings: %d, faults injected: %d, refusals: %d, %lld ms\n",
                t.kills, t.inWrite, t.ok, t.faults, t.refused, static_cast<long long>(clock.elapsed()));
    RecordProperty("kills", t.kills);
    RecordProperty("killsInsideAWrite", t.inWrite);
    RecordProperty("postings", t.ok);
    RecordProperty("faultsInjected", t.faults);
}

// The check itself: a shop that the loop left whole adds up, and each way a
// posting could be cut in half is found.
TEST_F(CrashTest, TheCheckFindsAPostingCutInHalf)
{
    c().close();
    QProcess child;
    child.start(QStringLiteral(CRASH_LOOP), {db.path(), QStringLiteral("7"), QStringLiteral("80")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(c().open());
    ASSERT_TRUE(faults(c(), start).isEmpty()) << faults(c(), start).join(u'\n').toStdString();
    const QString audited = rows(c(), QStringLiteral("select dh from xsglz where shbj = :a and hybm = '1001' "
                                                     "and skzf > 0 and exists (select 1 from xsfx f where f.dh = "
                                                     "xsglz.dh and f.lb <> '服务类') order by dh limit 1"),
                                 {{":a", Audited}})
                                .value(0);
    ASSERT_FALSE(audited.isEmpty()) << "the loop checked out no bill of 1001 paid by card with goods";
    ASSERT_FALSE(rows(c(), QStringLiteral("select id from czfx where shbj = :a"), {{":a", Audited}}).isEmpty());

    const struct
    {
        const char *damage;
        const char *found;
    } cases[] = {
        // A checkout whose detail, stock or member change was lost.
        {"delete from xsfx where id = (select min(id) from xsfx where dh = :dh and lb <> '服务类')",
         "consumption detail is not its lines"},
        {"update sp set kcsl = kcsl + 10000 where txm = 'A001'", "goods A001 holds"},
        {"update kh set ye = ye + 10000 where bm = '1001'", "member 1001 holds"},
        {"delete from khls where dh = :dh", "a bill not in the member ledger once"},
        // A bill taken back without its detail, or left without its lines.
        {"update xsglz set shbj = '未审核', ysje = 0, skzf = 0, xjzf = 0 where dh = :dh",
         "consumption detail of a bill that is not audited"},
        {"delete from xsglc where dh = :dh", "a saved bill without lines"},
        // A receipt whose receivable kept the whole debt.
        {"insert into skfx (shbj, rq, dh, hybm, je) select '已审核', rq, dh, hybm, 10000 from ysfx "
         "where id = (select min(id) from ysfx)",
         "an audited bill without its receivable, or with another"},
        // A top-up marked audited twice over.
        {"update czfx set shbj = '未审核' where id = (select min(id) from czfx where shbj = '已审核')",
         "a top-up not in the member ledger once"},
    };
    const QString path = db.path();
    QFile f(path);
    c().close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.damage);
        c().close();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(whole);
        f.close();
        ASSERT_TRUE(c().open());
        const QString sql = QString::fromUtf8(k.damage);
        ASSERT_TRUE(c().exec(sql, sql.contains(QStringLiteral(":dh")) ? Bindings{{":dh", audited}} : Bindings{}))
            << c().errorText().toStdString();
        const QString found = faults(c(), start).join(u'\n');
        EXPECT_TRUE(found.contains(QString::fromUtf8(k.found))) << found.toStdString();
    }
}

} // namespace
