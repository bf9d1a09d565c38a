// Debts, payments and receipts through the rules, without windows.
#include "accountsfixture.h"
#include "support/faultharness.h"

#include "accounts/debts.h"
#include "db/docnumbers.h"
#include "sales/bills.h"
#include "sales/posting.h"

namespace accounts {
namespace {

using Debts::Side;
using Debts::Status;

// Builds the debts and settlements the tests post: payables against the fixture's supplier 丽人化妆品,
// receivables against member 1001 王五, all with fixed dates and the handler 张师傅.
class DebtsTest : public AccountsTest
{
protected:
    Debts::Debt payable(const char *dh, const char *qk)
    {
        return {QString::fromLatin1(dh), "2024-03-08", "2024-03-01", "丽人化妆品", {}, m(qk), "张师傅", "货款"};
    }
    Debts::Debt receivable(const char *dh, const char *qk)
    {
        return {QString::fromLatin1(dh), "2024-03-08", "2024-03-01", "1001", "王五", m(qk), "张师傅", "欠100%"};
    }
    Debts::Settlement pay(const char *dh, const char *je, const char *bz = "")
    {
        return {"2024-03-08", QString::fromLatin1(dh), m(je), "张师傅", QString::fromUtf8(bz)};
    }
    // Returns the settlement's row id. An id of 0 enters a new settlement; any other id edits that
    // settlement, which must exist and be unaudited.
    qint64 settle(Side side, const Debts::Settlement &st, qint64 id = 0)
    {
        const auto r = Debts::settle(c(), side, st, id);
        EXPECT_TRUE(r.ok()) << s(r.error);
        return r.id;
    }
    void unaudit(Side side, qint64 id)
    {
        const auto r = Debts::unaudit(c(), side, id);
        EXPECT_TRUE(r.ok()) << s(r.error);
    }
    // Bill XS202403080001 of one service at 100 checked out for member 1001
    // with 30 in cash: 70 owed as a receivable.
    void checkoutOwing70()
    {
        exec("insert into sp (lb, txm, ppgg, dw, xj, kcsl, kcjg, kcje, ztbj) values "
             "('服务类', 'S003', '剪发', '次', 1000000, 0, 0, 0, '打折')");
        exec("insert into xsglc (dh, bj, lb, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli) values "
             "('XS202403080001', 'dz', '服务类', 'S003', '剪发', '次', 10000, 1000000, 1000000, 0, 0, 1000000)");
        Posting::BillHeader bill;
        bill.dh = "XS202403080001";
        bill.rq = bill.kdrq = "2024-03-08";
        bill.jsr = "张师傅";
        bill.hybm = "1001";
        bill.hymc = "王五";
        // Checkout receives 100, 0 and 30. Because this helper returns void, a failing ASSERT only
        // leaves the helper, and the calling test then fails at its next expectation.
        ASSERT_TRUE(Posting::checkout(c(), bill, Posting::Mode::New, {m("100"), m("0"), m("30")}).ok());
    }
};

TEST_F(DebtsTest, LifeOfAPayableWithAPaymentToZeroAndARefund)
{
    ASSERT_TRUE(Debts::enterDebt(c(), Side::Payable, payable("YF202403080001", "100")).ok());
    // 100 owed less 60 paid leaves qk 40 and writes an audited fkfx row.
    const qint64 first = settle(Side::Payable, pay("YF202403080001", "60"));
    EXPECT_EQ(rows("select qk from yffx"), QStringList{"40"});
    const qint64 second = settle(Side::Payable, pay("YF202403080001", "40", "付清"));
    // The remaining 40 brings qk to 0, and a debt at zero is deleted rather than kept.
    EXPECT_EQ(rows("select count(*) from yffx"), QStringList{"0"});
    EXPECT_EQ(rows("select shbj, rq, ghs, dh, je, jsr, bz from fkfx order by id"),
              (QStringList{"已审核|2024-03-08|丽人化妆品|YF202403080001|60|张师傅|",
                           "已审核|2024-03-08|丽人化妆品|YF202403080001|40|张师傅|付清"}));

    // Taking the last payment back brings the payable back with what it paid.
    unaudit(Side::Payable, second);
    // The recreated row holds only the 40 that was taken back, carries the payment's remark 付清,
    // and has an empty kdrq.
    EXPECT_EQ(rows("select kdrq, dh, rq, ghs, qk, jsr, bz from yffx"),
              QStringList{"|YF202403080001|2024-03-08|丽人化妆品|40|张师傅|付清"});
    EXPECT_EQ(scalar("select shbj from fkfx where id = :id", {{":id", second}}), "未审核");
    // Changed to 50 and saved: applied once, the supplier now owes 10.
    settle(Side::Payable, pay("YF202403080001", "50"), second);
    EXPECT_EQ(rows("select qk from yffx"), QStringList{"-10"});
    EXPECT_EQ(rows("select shbj, je from fkfx where id = :id", {{":id", second}}), QStringList{"已审核|50"});
    // The supplier refunds: a negative payment brings it to 0 and removes it.
    settle(Side::Payable, pay("YF202403080001", "-10"));
    EXPECT_EQ(rows("select count(*) from yffx"), QStringList{"0"});
    // The first payment taken back re-creates the debt with its 60.
    unaudit(Side::Payable, first);
    EXPECT_EQ(rows("select qk from yffx"), QStringList{"60"});
}

// checkout with an unpaid rest -> receivable -> partial receipt -> receipt to
// zero -> un-audit -> edit and save
TEST_F(DebtsTest, LifeOfACheckoutReceivable)
{
    checkoutOwing70();
    // The 70 owed after checkout becomes a receivable under the bill's own number, with the remark
    // 销售欠款.
    EXPECT_EQ(rows("select dh, hybm, hymc, qk, bz from ysfx"), QStringList{"XS202403080001|1001|王五|70|销售欠款"});

    // 70 less 30 leaves 40.
    const qint64 first = settle(Side::Receivable, pay("XS202403080001", "30"));
    EXPECT_EQ(rows("select qk from ysfx"), QStringList{"40"});
    const qint64 second = settle(Side::Receivable, pay("XS202403080001", "40", "结清"));
    EXPECT_EQ(rows("select count(*) from ysfx"), QStringList{"0"});
    EXPECT_EQ(rows("select shbj, dh, hybm, hymc, je from skfx order by id"),
              (QStringList{"已审核|XS202403080001|1001|王五|30", "已审核|XS202403080001|1001|王五|40"}));

    // The take-back restores 40 owed; editing the receipt to 25 and saving it leaves 40 - 25 = 15.
    unaudit(Side::Receivable, second);
    EXPECT_EQ(rows("select kdrq, dh, rq, hybm, hymc, qk, jsr, bz from ysfx"),
              QStringList{"|XS202403080001|2024-03-08|1001|王五|40|张师傅|结清"});
    settle(Side::Receivable, pay("XS202403080001", "25"), second);
    EXPECT_EQ(rows("select qk from ysfx"), QStringList{"15"});
    // The edited receipt keeps its id through the take-back and the save.
    EXPECT_NE(first, second);
}

// A bill whose receivable has an audited receipt can be neither taken back
// nor deleted until the receipt is taken back.
TEST_F(DebtsTest, AReceiptHoldsItsBillUntilTakenBack)
{
    checkoutOwing70();
    const qint64 receipt = settle(Side::Receivable, pay("XS202403080001", "30"));
    // Both refusals below are compared against this state, taken with the audited receipt in
    // place.
    const QStringList held = FaultHarness::snapshot(c());

    const Bills::Result r1 = Bills::unaudit(c(), "XS202403080001", "系统管理员");
    EXPECT_EQ(r1.status, Bills::Status::HasReceipt);
    // The refusal message names the receipt's date, its amount with two decimals and its handler.
    EXPECT_TRUE(r1.error.contains("2024-03-08") && r1.error.contains("30.00") && r1.error.contains("张师傅"))
        << s(r1.error);
    EXPECT_EQ(FaultHarness::snapshot(c()), held);
    // Checked out, the bill is not deleted in any case.
    const Bills::Result r2 = Bills::remove(c(), "XS202403080001");
    // Removal reports IsAudited rather than HasReceipt, which shows that the audited state is
    // checked first.
    EXPECT_EQ(r2.status, Bills::Status::IsAudited);
    EXPECT_EQ(FaultHarness::snapshot(c()), held);

    // The receipt taken back: the bill goes back to held and its receivable with it.
    unaudit(Side::Receivable, receipt);
    const Bills::Result r = Bills::unaudit(c(), "XS202403080001", "系统管理员");
    ASSERT_TRUE(r.ok()) << s(r.error);
    // After the take-back, the bill's amount fields are zeroed and its status returns to 未审核.
    EXPECT_EQ(rows("select shbj, ysje, skzf, xjzf from xsglz"), QStringList{"未审核|0|0|0"});
    // The receivable that the checkout created is deleted, while the receipt row stays in skfx as
    // unaudited.
    EXPECT_EQ(rows("select count(*) from ysfx"), QStringList{"0"});
    EXPECT_EQ(rows("select shbj from skfx"), QStringList{"未审核"});
}

TEST_F(DebtsTest, SettlementEdgeCases)
{
    struct Case
    {
        const char *debt, *payment, *left; // left: "" when the debt is gone
    } cases[] = {
        {"100", "60", "40"},   {"100", "100", ""},  {"100", "120", "-20"}, {"-30", "-30", ""},
        {"-30", "-10", "-20"}, {"0.01", "0.01", ""}, {"100", "12.345", "87.66"}, // paid 12.34
    };
    int n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.debt) + " paid " + k.payment);
        // Each case gets its own number, YS2024030800 followed by a zero-padded counter starting
        // at 01, so no two cases share a debt.
        const QString dh = QStringLiteral("YS2024030800%1").arg(++n, 2, 10, QChar(u'0'));
        ASSERT_TRUE(Debts::enterDebt(c(), Side::Receivable, receivable(dh.toLatin1(), k.debt)).ok());
        // For the last case the payment is read as 12.34, so 100 - 12.34 leaves 87.66; a debt of
        // -30 paid -10 leaves -20.
        settle(Side::Receivable, pay(dh.toLatin1(), k.payment));
        const QStringList left = rows("select qk from ysfx where dh = :dh", {{":dh", dh}});
        // An empty `left` expects no row; otherwise it expects the single row's qk.
        EXPECT_EQ(left, *k.left ? QStringList{QString::fromLatin1(k.left)} : QStringList{});
    }
}

TEST_F(DebtsTest, RefusalsWriteNothing)
{
    ASSERT_TRUE(Debts::enterDebt(c(), Side::Payable, payable("YF202403080001", "100")).ok());
    const qint64 audited = settle(Side::Payable, pay("YF202403080001", "10"));
    // Sets js to 9999 on djjs's YF row, after which the daily limit case expects NumberTaken for
    // the next payable.
    exec("update djjs set js = 9999 where zl = 'YF'");
    // `before` is taken after that update, so every refusal is compared against the same rows.
    const QStringList before = everything();
    struct Case
    {
        const char *what;
        std::function<Debts::Result()> run;
        Status status;
    } cases[] = {
        {"daily limit", [&] { return Debts::enterDebt(c(), Side::Payable, payable("YF202403080002", "5")); },
         Status::NumberTaken},
        {"zero debt", [&] { return Debts::enterDebt(c(), Side::Payable, payable("YF202403080002", "0.004")); },
         Status::Invalid},
        {"no such debt", [&] { return Debts::settle(c(), Side::Payable, pay("YF209901010001", "5")); }, Status::NoDebt},
        {"receivable side", [&] { return Debts::settle(c(), Side::Receivable, pay("YF202403080001", "5")); },
         Status::NoDebt},
        {"zero payment", [&] { return Debts::settle(c(), Side::Payable, pay("YF202403080001", "0")); },
         Status::Invalid},
        {"overflow", [&] { return Debts::settle(c(), Side::Payable, pay("YF202403080001", "-922337203685477")); },
         Status::Invalid},
        {"edit audited", [&] { return Debts::settle(c(), Side::Payable, pay("YF202403080001", "5"), audited); },
         Status::IsAudited},
        {"edit gone", [&] { return Debts::settle(c(), Side::Payable, pay("YF202403080001", "5"), 999); },
         Status::NotFound},
        {"unaudit gone", [&] { return Debts::unaudit(c(), Side::Payable, 999); }, Status::NotFound},
        {"change gone", [&] { return Debts::changeDebt(c(), Side::Payable, 999, payable("X", "5"), payable("X", "6")); },
         Status::NotFound},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const auto r = k.run();
        EXPECT_EQ(r.status, k.status) << s(r.error);
        // Each refusal must leave all six accounts tables unchanged and no transaction open.
        EXPECT_EQ(everything(), before);
        EXPECT_FALSE(c().inTransaction());
    }
    // The debt was 100 less 10, which is 90; the take-back adds 10 back to make 100. A second
    // take-back is refused, so qk does not become 110.
    unaudit(Side::Payable, audited);
    const auto again = Debts::unaudit(c(), Side::Payable, audited);
    EXPECT_EQ(again.status, Status::AlreadyUnaudited);
    EXPECT_EQ(s(again.error), "数据已经反审！");
    EXPECT_EQ(rows("select qk from yffx"), QStringList{"100"});
}

TEST_F(DebtsTest, ChangingADebtKeepsItsNumberAndEntryDay)
{
    const auto r = Debts::enterDebt(c(), Side::Receivable, receivable("YS202403080001", "100"));
    ASSERT_TRUE(r.ok());
    // The new values bring another number, another date, a negative amount and a name with an
    // apostrophe. The saved row keeps the old dh and kdrq but takes the rest from d.
    Debts::Debt d = receivable("OTHER", "-50");
    d.rq = "2024-02-01";
    d.party = "1002";
    d.partyName = "O'Neil";
    // The fourth argument is the debt as it was shown; it matches the stored row, so the change is
    // accepted.
    ASSERT_TRUE(Debts::changeDebt(c(), Side::Receivable, r.id, receivable("YS202403080001", "100"), d).ok());
    EXPECT_EQ(rows("select dh, kdrq, rq, hybm, hymc, qk, jsr, bz from ysfx"),
              QStringList{"YS202403080001|2024-03-08|2024-02-01|1002|O'Neil|-50|张师傅|欠100%"});
}

// A payable of 100, a payment of 60 (40 owed), and an edit whose dialog was
// filled before the payment: refused whole, since the amount it showed is
// no longer what is owed. Filled again, changing only the remark keeps the
// 40; an amount typed over moves what is owed by the difference.
TEST_F(DebtsTest, AnEditNeverWritesBackWhatAPaymentChanged)
{
    const struct
    {
        Side side;
        const char *dh;
    } sides[] = {{Side::Payable, "YF202403080001"}, {Side::Receivable, "YS202403080001"}};
    for (const auto &k : sides) {
        SCOPED_TRACE(k.dh);
        // Builds the current side's kind of debt with the given amount.
        const auto debt = [&](const char *qk) { return k.side == Side::Payable ? payable(k.dh, qk) : receivable(k.dh, qk); };
        const auto entered = Debts::enterDebt(c(), k.side, debt("100"));
        ASSERT_TRUE(entered.ok());
        settle(k.side, pay(k.dh, "60"));
        const QString owedAndRemark =
            QStringLiteral("select qk, bz from %1 where id = %2").arg(Debts::debtTable(k.side)).arg(entered.id);

        // `stale` shows 100, but after the payment the row holds 40.
        const Debts::Debt stale = debt("100");
        Debts::Debt typed = stale;
        typed.bz = "改备注";
        const QStringList before = everything();
        // The shown values no longer match the row, so the change is refused even though the user
        // only retyped the remark.
        const auto refused = Debts::changeDebt(c(), k.side, entered.id, stale, typed);
        EXPECT_EQ(refused.status, Status::Conflict);
        EXPECT_EQ(s(refused.error), "此记录已被修改，请重新查询后再改！");
        EXPECT_EQ(everything(), before);
        EXPECT_FALSE(c().inTransaction());

        // Shown as 40, the values match the row; only the remark changes, and qk stays 40.
        const Debts::Debt shown = debt("40");
        typed = shown;
        typed.bz = "改备注";
        ASSERT_TRUE(Debts::changeDebt(c(), k.side, entered.id, shown, typed).ok());
        EXPECT_EQ(rows(owedAndRemark), QStringList{"40|改备注"});

        // Another window changed the remark meanwhile: refused as well.
        exec(QStringLiteral("update %1 set bz = '别处改的' where id = %2").arg(Debts::debtTable(k.side)).arg(entered.id).toUtf8().constData());
        // `typed` still has 改备注 while the row now has 别处改的, so this change is refused as well.
        Debts::Debt more = typed;
        more.qk = m("45");
        EXPECT_EQ(Debts::changeDebt(c(), k.side, entered.id, typed, more).status, Status::Conflict);
        // With the remark matching again, the 40 typed over as 45 moves qk by +5, giving 45.
        typed.bz = "别处改的";
        more.bz = typed.bz;
        ASSERT_TRUE(Debts::changeDebt(c(), k.side, entered.id, typed, more).ok());
        EXPECT_EQ(rows(owedAndRemark), QStringList{"45|别处改的"});
    }
}

TEST_F(DebtsTest, EveryWriteOfAPostingFailsWhole)
{
    ASSERT_TRUE(Debts::enterDebt(c(), Side::Payable, payable("YF202403080001", "100")).ok());
    const auto ys = Debts::enterDebt(c(), Side::Receivable, receivable("YS202403080001", "100"));
    ASSERT_TRUE(ys.ok());
    const qint64 paid = settle(Side::Payable, pay("YF202403080001", "100")); // the payable is gone
    const qint64 received = settle(Side::Receivable, pay("YS202403080001", "30"));
    const qint64 open = settle(Side::Receivable, pay("YS202403080001", "20"));
    // `open` stays unaudited so that the "edit and apply" case can apply it.
    unaudit(Side::Receivable, open);

    struct Case
    {
        const char *what;
        std::function<bool()> posting;
    } cases[] = {
        {"enter", [&] { return Debts::enterDebt(c(), Side::Payable, payable("YF202403080002", "5")).ok(); }},
        {"part payment", [&] { return Debts::settle(c(), Side::Receivable, pay("YS202403080001", "10")).ok(); }},
        {"payment to zero", [&] { return Debts::settle(c(), Side::Receivable, pay("YS202403080001", "70")).ok(); }},
        {"edit and apply", [&] { return Debts::settle(c(), Side::Receivable, pay("YS202403080001", "5"), open).ok(); }},
        {"unaudit, debt there", [&] { return Debts::unaudit(c(), Side::Receivable, received).ok(); }},
        {"unaudit, debt re-created", [&] { return Debts::unaudit(c(), Side::Payable, paid).ok(); }},
        {"edit", [&] {
             // The dialog shows qk 70, which is 100 less the audited 30; the unaudited 20 is not
             // counted. The user types 80.
             Debts::Debt typed = receivable("YS202403080001", "80");
             typed.bz = "改";
             return Debts::changeDebt(c(), Side::Receivable, ys.id, receivable("YS202403080001", "70"), typed).ok();
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_FALSE(FaultHarness::check(c(), k.posting).isEmpty());
    }
}

TEST_F(DebtsTest, DialogChecksInTheirOrder)
{
    using DV = Debts::DebtVerdict;
    // Each row fails the first check that the row before it passed, so the verdicts give the
    // order: party, then name (receivables only), then amount, then handler. A lone space counts
    // as blank, and a negative amount is accepted.
    struct DebtCase
    {
        Side side;
        const char *party, *name, *qk, *jsr;
        DV verdict;
        const char *text;
    } debts[] = {
        {Side::Payable, " ", "", "0", "", DV::NoParty, "厂商不可为空！"},
        {Side::Payable, "丽人", "", "0", "", DV::ZeroAmount, "应付金额不可为零！"},
        {Side::Payable, "丽人", "", "-5", " ", DV::NoHandler, "经办人不可为空！"},
        {Side::Payable, "丽人", "", "-5", "张", DV::Ok, ""},
        {Side::Receivable, "", "王五", "5", "张", DV::NoParty, "会员卡号不可为空！"},
        {Side::Receivable, "1001", "", "5", "张", DV::NoName, "会员姓名不可为空！"},
        {Side::Receivable, "1001", "王五", "0", "张", DV::ZeroAmount, "应收金额不可为零！"},
    };
    for (const DebtCase &k : debts) {
        Debts::Debt d;
        d.party = QString::fromUtf8(k.party);
        d.partyName = QString::fromUtf8(k.name);
        d.qk = m(k.qk);
        d.jsr = QString::fromUtf8(k.jsr);
        const DV v = Debts::checkDebt(k.side, d);
        EXPECT_EQ(v, k.verdict) << k.party << k.qk;
        EXPECT_EQ(s(Debts::message(k.side, v)), k.text);
    }

    using SV = Debts::SettleVerdict;
    struct SettleCase
    {
        Side side;
        const char *dh, *owed, *je, *jsr;
        SV verdict;
        const char *text;
    } settles[] = {
        {Side::Payable, "", "5", "5", "张", SV::NoBill, "帐单不可为空！"},
        {Side::Payable, "YF1", "0", "5", "张", SV::NothingOwed, "应付款为零，无须支付！"},
        {Side::Receivable, "YS1", "0", "5", "张", SV::NothingOwed, "应收款为零，无须支付！"},
        {Side::Payable, "YF1", "5", "0", "张", SV::ZeroAmount, "本次付款不可为零！"},
        {Side::Receivable, "YS1", "-5", "0", "张", SV::ZeroAmount, "本次收款不可为零！"},
        {Side::Receivable, "YS1", "-5", "-5", "", SV::NoHandler, "经办人不可为空！"},
        {Side::Receivable, "YS1", "-5", "9", "张", SV::Ok, ""},
    };
    for (const SettleCase &k : settles) {
        // checkSettlement takes no side. The number comes first, then what is owed, then the
        // amount, then the handler. The side only chooses the wording of the message, and an
        // amount whose sign differs from the debt's is accepted.
        const SV v = Debts::checkSettlement(QString::fromUtf8(k.dh), m(k.owed), m(k.je), QString::fromUtf8(k.jsr));
        EXPECT_EQ(v, k.verdict) << k.dh << k.owed << k.je;
        EXPECT_EQ(s(Debts::message(k.side, v)), k.text);
    }
}

TEST_F(DebtsTest, AmountsAsTheDialogsReadThem)
{
    struct Case
    {
        const char *text, *value, *error;
    } cases[] = {
        {"-", "0", ""},          {".", "0", ""},         {"", "0", ""},       {"0", "0", ""},
        {"12.345", "12.34", ""}, {"12.355", "12.36", ""}, {"-7.5", "-7.5", ""},
        {"99999999999999999999", "", "数值超出范围！"},  {"1-2", "", "不是有效的数值！"},
    };
    // An empty text, a lone sign or a lone point reads as 0 with no error. A third decimal rounds
    // 12.345 to 12.34 but 12.355 to 12.36.
    for (const Case &k : cases) {
        QString error;
        const Money v = Debts::readAmount(QString::fromLatin1(k.text), &error);
        EXPECT_EQ(s(error), k.error) << k.text;
        // On error only invalidity is checked; otherwise toShort is compared, and it prints no
        // trailing zeros (-7.5, 0).
        if (*k.error)
            EXPECT_FALSE(v.isValid()) << k.text;
        else
            EXPECT_EQ(s(v.toShort()), k.value) << k.text;
    }
}

// The measured fault: a payable paid to 0 is deleted, the next payable of
// the day took its number, and un-auditing the old payment then added 甲's
// 100 to 乙's 30.
TEST_F(DebtsTest, APaidOffPayableKeepsItsNumberFromTheNextOne)
{
    ASSERT_TRUE(Debts::enterDebt(c(), Side::Payable, payable("YF202403080001", "100")).ok());
    // Paying the full 100 deletes the payable, leaving YF202403080001 with no row.
    const qint64 paid = settle(Side::Payable, pay("YF202403080001", "100"));
    EXPECT_EQ(rows("select count(*) from yffx"), QStringList{"0"});
    Debts::Debt other = payable("YF202403080001", "30");
    other.party = "乙";
    // The request asks for the deleted payable's number, but that number is not reused: 乙's debt
    // is issued YF202403080002.
    const Debts::Result second = Debts::enterDebt(c(), Side::Payable, other);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(s(second.dh), "YF202403080002");
    // The recreated payable returns under its own number 0001 with its 100, beside 乙's 30 and not
    // added to it.
    unaudit(Side::Payable, paid);
    EXPECT_EQ(rows("select dh, ghs, qk from yffx order by dh"),
              (QStringList{"YF202403080001|丽人化妆品|100", "YF202403080002|乙|30"}));
    // The payable brought back has no issuing date; its number is still
    // never issued again.
    const Debts::Result third = Debts::enterDebt(c(), Side::Payable, payable("YF202403080002", "5"));
    ASSERT_TRUE(third.ok()) << s(third.error);
    EXPECT_EQ(s(third.dh), "YF202403080003");
}

// Receivables entered by hand count on their own; the number is taken when
// the row is saved, so a number another till took meanwhile is not saved
// twice: the row gets the next free one and says which.
TEST_F(DebtsTest, AReceivableIsSavedUnderTheNextFreeNumber)
{
    const QDate day(2024, 3, 8);
    // A receivable under a checkout's XS number does not advance the YS count, so peek still
    // offers 0001.
    exec("insert into ysfx (dh, kdrq, qk) values ('XS202403080007', '2024-03-08', 10000)");
    EXPECT_EQ(s(*DocNumbers::peek(c(), DocNumbers::Kind::YS, day)), "YS202403080001");
    // Another till takes the number shown here.
    ASSERT_EQ(s(*DocNumbers::take(c(), DocNumbers::Kind::YS, day)), "YS202403080001");
    // The debt still asks for 0001; it is saved under 0002, and the result reports that number.
    const Debts::Result r = Debts::enterDebt(c(), Side::Receivable, receivable("YS202403080001", "1"));
    ASSERT_TRUE(r.ok()) << s(r.error);
    EXPECT_EQ(s(r.dh), "YS202403080002");
    // The count has moved past 0002, so the next peek offers 0003.
    EXPECT_EQ(s(*DocNumbers::peek(c(), DocNumbers::Kind::YS, day)), "YS202403080003");
}

} // namespace
} // namespace accounts
