// An audited document is not deleted: every kind's delete rule refuses it
// and changes nothing; taken back ("反审") it is deleted, and the shop is as
// before the document was saved.
#include "tillfixture.h"

#include "support/faultharness.h"

#include "accounts/debts.h"
#include "members/exchange.h"
#include "members/ledger.h"
#include "members/topup.h"
#include "sales/bills.h"
#include "sales/posting.h"
#include "stock/stockposting.h"

namespace {

const QString AuditedText = QStringLiteral("已审核的单据不可删除，请先反审！");

// The outcome of a rule as the test compares it: empty when it succeeded,
// else its message.
using Outcome = std::optional<QString>;

template <typename R>
Outcome outcome(const R &r)
{
    return r.ok() ? Outcome{} : Outcome{r.error};
}

// One kind of document: how it is saved audited (its key: an id or a
// number), deleted and taken back, and the statement that finds its row.
struct Kind
{
    const char *name;
    std::function<QString()> save;
    std::function<Outcome(const QString &)> remove;
    std::function<Outcome(const QString &)> unaudit;
    const char *table;    // its own row
    const char *keyField; // "id" or "dh"
    const char *find;     // every row it leaves: "select ... where ... = :key"
};

class AuditedDeleteTest : public ShopTest
{
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        for (const char *card : {"1001", "1003"})
            ASSERT_TRUE(Ledger::openingLine(dm->ADOC1, Ledger::MemberRef::card(QString::fromLatin1(card)),
                                            {MemberLedger::Opening, {}, {}})
                            .ok());
        exec("insert into zp (txm, ppgg, dw, sl, jg, je, jfjs) values ('Z01', '毛巾', '条', 50000, 0, 0, 20000)");
        exec("insert into ghs (mc) values ('美发用品公司')");
        exec("insert into yffx (kdrq, dh, rq, ghs, qk, jsr, bz) values "
             "('2024-03-08', 'YF202403080001', '2024-03-08', '美发用品公司', 1000000, '张师傅', '')");
        exec("insert into ysfx (kdrq, dh, rq, hybm, hymc, qk, jsr, bz) values "
             "('2024-03-08', 'YS202403080001', '2024-03-08', '1003', '赵六', 500000, '张师傅', '')");
    }

    Connection &c() { return dm->ADOC1; }
    static qint64 id(const QString &key) { return key.toLongLong(); }

    // What a document's effect shows in: balances, points, stock, gifts and debts.
    QStringList effects()
    {
        QStringList all;
        for (const char *sql : {"select bm, ye, zxf, zjf from kh order by id", "select txm, kcsl, kcjg, kcje from sp order by id",
                                "select txm, sl from zp order by id", "select dh, qk from yffx order by id",
                                "select dh, qk from ysfx order by id"})
            all << rows(QString::fromLatin1(sql));
        return all;
    }

    std::vector<Kind> kinds()
    {
        const QString today = QStringLiteral("2024-03-08");
        const QString jsr = QStringLiteral("张师傅");
        return {
            {"consumption bill",
             [=, this] {
                 const QString dh = QStringLiteral("XS202403080001");
                 exec("insert into xsglc (dh, bj, lb, txm, ppgg, dw, zkbj, sl, yjg, zk, jg, je, jfjs, bcjf, cbjg, "
                      "cbje, maoli) select :dh, 'dz', lb, txm, ppgg, dw, ztbj, 20000, xj, 10000, 850000, 1700000, "
                      "jfjs, 170000, kcjg, kcjg, 0 from sp where txm = 'A001'",
                      {{":dh", dh}});
                 Posting::BillHeader h;
                 h.dh = dh;
                 h.rq = h.kdrq = today;
                 h.zhidan = QStringLiteral("收银员甲");
                 h.jsr = jsr;
                 h.hybm = QStringLiteral("1001");
                 h.hymc = QStringLiteral("王五");
                 // Part on the card, part in cash, the rest owed.
                 const auto r = Posting::checkout(c(), h, Posting::Mode::New, {m("170"), m("100"), m("20")});
                 EXPECT_TRUE(r.ok()) << s(r.error);
                 return dh;
             },
             [this](const QString &k) { return outcome(Bills::remove(c(), k)); },
             [this](const QString &k) { return outcome(Bills::unaudit(c(), k, QStringLiteral("店长"))); },
             "xsglz", "dh",
             "select dh from xsglz where dh = :key union all select dh from xsglc where dh = :key "
             "union all select dh from xsfx where dh = :key union all select dh from ysfx where dh = :key"},
            {"top-up",
             [=, this] {
                 const auto r = TopUp::save(c(), {today, QStringLiteral("1001"), m("300"), m("30"), jsr, {}}, jsr);
                 EXPECT_TRUE(r.ok()) << s(r.error);
                 return QString::number(r.id);
             },
             [this](const QString &k) { return outcome(TopUp::remove(c(), id(k))); },
             [this](const QString &k) { return outcome(TopUp::unaudit(c(), id(k), QStringLiteral("店长"))); },
             "czfx", "id", "select id from czfx where id = :key"},
            {"exchange",
             [=, this] {
                 const auto r = Exchange::save(
                     c(), {today, QStringLiteral("1001"), jsr, QStringLiteral("Z01"), QStringLiteral("毛巾"),
                           QStringLiteral("条"), m("2"), {}},
                     jsr);
                 EXPECT_TRUE(r.ok()) << s(r.error);
                 return QString::number(r.id);
             },
             [this](const QString &k) { return outcome(Exchange::remove(c(), id(k))); },
             [this](const QString &k) { return outcome(Exchange::unaudit(c(), id(k), QStringLiteral("店长"))); },
             "duihuan", "id", "select id from duihuan where id = :key"},
            {"purchase line",
             [=, this] {
                 const auto r = StockPosting::addPurchase(
                     c(), {today, QStringLiteral("美发用品公司"), jsr, QStringLiteral("洗护类"), QStringLiteral("A001"),
                           QStringLiteral("洗发水"), QStringLiteral("瓶"), {}, m("45"), m("4")});
                 EXPECT_TRUE(r.ok()) << s(r.error);
                 return QString::number(r.id);
             },
             [this](const QString &k) { return outcome(StockPosting::removePurchase(c(), id(k))); },
             [this](const QString &k) { return outcome(StockPosting::unauditPurchase(c(), id(k))); },
             "cgfx", "id", "select id from cgfx where id = :key"},
            {"stock movement line",
             [=, this] {
                 const auto r = StockPosting::addMovement(
                     c(), {today, QStringLiteral("损耗"), jsr, QStringLiteral("洗护类"), QStringLiteral("B002"),
                           QStringLiteral("发胶"), QStringLiteral("支"), {}, m("12"), m("-3")});
                 EXPECT_TRUE(r.ok()) << s(r.error);
                 return QString::number(r.id);
             },
             [this](const QString &k) { return outcome(StockPosting::removeMovement(c(), id(k))); },
             [this](const QString &k) { return outcome(StockPosting::unauditMovement(c(), id(k))); },
             "rkfx", "id", "select id from rkfx where id = :key"},
            {"payment",
             [=, this] {
                 const auto r = Debts::settle(c(), Debts::Side::Payable,
                                              {today, QStringLiteral("YF202403080001"), m("40"), jsr, {}});
                 EXPECT_TRUE(r.ok()) << s(r.error);
                 return QString::number(r.id);
             },
             [this](const QString &k) { return outcome(Debts::removeSettlement(c(), Debts::Side::Payable, id(k))); },
             [this](const QString &k) { return outcome(Debts::unaudit(c(), Debts::Side::Payable, id(k))); },
             "fkfx", "id", "select id from fkfx where id = :key"},
            {"receipt paying the whole debt",
             [=, this] {
                 const auto r = Debts::settle(c(), Debts::Side::Receivable,
                                              {today, QStringLiteral("YS202403080001"), m("50"), jsr, {}});
                 EXPECT_TRUE(r.ok()) << s(r.error);
                 return QString::number(r.id);
             },
             [this](const QString &k) {
                 return outcome(Debts::removeSettlement(c(), Debts::Side::Receivable, id(k)));
             },
             [this](const QString &k) { return outcome(Debts::unaudit(c(), Debts::Side::Receivable, id(k))); },
             "skfx", "id", "select id from skfx where id = :key"},
        };
    }
};

TEST_F(AuditedDeleteTest, AnAuditedDocumentIsDeletedOnlyAfterItIsTakenBack)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        const QStringList before = effects();
        const QString key = k.save();
        ASSERT_FALSE(key.isEmpty() || key == QStringLiteral("0"));
        const QString find = QString::fromUtf8(k.find);
        ASSERT_FALSE(rows(find, {{":key", key}}).isEmpty());
        ASSERT_NE(effects(), before) << "the document posts something";

        // Audited: refused with the message, the database as it was.
        const QStringList saved = FaultHarness::snapshot(c());
        EXPECT_EQ(k.remove(key), Outcome{AuditedText});
        EXPECT_EQ(FaultHarness::snapshot(c()), saved);

        // Taken back, it may go, and nothing it posted is left behind.
        ASSERT_EQ(k.unaudit(key), Outcome{});
        EXPECT_EQ(k.remove(key), Outcome{});
        EXPECT_EQ(rows(find, {{":key", key}}), QStringList{});
        EXPECT_EQ(effects(), before);
        const Ledger::CheckResult check = Ledger::check(c());
        ASSERT_TRUE(check.ok) << s(check.error);
        EXPECT_TRUE(check.mismatches.empty());

        // Gone: a second delete finds nothing and says so.
        const Outcome again = k.remove(key);
        ASSERT_TRUE(again.has_value());
        EXPECT_NE(*again, AuditedText);
    }
}

// An un-audited row (as a shop's older data or an import may hold it) is
// deleted as before, and a row another till audited after it was listed is
// refused: the rule reads the state from the database, not from a list.
TEST_F(AuditedDeleteTest, TheRuleDecidesByTheStoredAuditState)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        const QString key = k.save();
        ASSERT_EQ(k.unaudit(key), Outcome{});
        // Listed un-audited; another till audits it again behind the list's back.
        const QString find = QString::fromUtf8(k.find);
        const QString table = QString::fromLatin1(k.table), keyField = QString::fromLatin1(k.keyField);
        ASSERT_TRUE(c().exec(QStringLiteral("update %1 set shbj = '已审核' where %2 = :key").arg(table, keyField),
                             {{":key", key}}));
        EXPECT_EQ(k.remove(key), Outcome{AuditedText});
        EXPECT_FALSE(rows(find, {{":key", key}}).isEmpty());
        ASSERT_TRUE(c().exec(QStringLiteral("update %1 set shbj = '未审核' where %2 = :key").arg(table, keyField),
                             {{":key", key}}));
        EXPECT_EQ(k.remove(key), Outcome{});
        EXPECT_EQ(rows(find, {{":key", key}}), QStringList{});
    }
}

} // namespace
