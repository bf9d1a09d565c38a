// Saving and posting a bill through the rules, without windows.
#include "tillfixture.h"

#include "sales/posting.h"

namespace {

class PostingTest : public ShopTest
{
protected:
    // Pending lines of a bill as the till writes them.
    void line(const char *dh, const char *txm, const char *lb, const char *sl, const char *jg, const char *bj = "dz")
    {
        const Money q = m(sl), p = m(jg);
        exec("insert into xsglc (dh, bj, lb, txm, ppgg, dw, zkbj, sl, yjg, zk, jg, je, jfjs, bcjf, cbjg, cbje, maoli) "
             "select :dh, :bj, :lb, txm, ppgg, dw, ztbj, :sl, xj, 10000, :jg, :je, jfjs, 0, kcjg, kcjg, 0 "
             "from sp where txm = :txm",
             {{":dh", QString::fromLatin1(dh)}, {":bj", QString::fromLatin1(bj)}, {":lb", QString::fromUtf8(lb)},
              {":sl", q}, {":jg", p}, {":je", (p * q).rounded2()}, {":txm", QString::fromLatin1(txm)}});
    }

    Posting::BillHeader bill(const char *dh, const char *total)
    {
        Posting::BillHeader h;
        h.dh = QString::fromLatin1(dh);
        h.rq = QStringLiteral("2024-03-07");
        h.kdrq = QStringLiteral("2024-03-08");
        h.zhidan = QStringLiteral("系统管理员");
        h.jsr = QStringLiteral("张师傅");
        h.hybm = QStringLiteral("1001");
        h.hymc = QStringLiteral("王五");
        h.bz = QStringLiteral("it's 100%");
        h.hjsl = m("2");
        h.hjje = m(total);
        h.bcjf = m("5");
        return h;
    }
};

TEST_F(PostingTest, CheckoutPostsEveryTableAndRecordsWhatItSettled)
{
    line("XS202403080001", "A001", "洗护类", "2", "85");
    line("XS202403080001", "S003", "服务类", "1", "50");
    // A goods line whose triple is gone makes a goods row with negative stock.
    exec("insert into xsglc (dh, bj, lb, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli) values "
         "('XS202403080001', 'dz', '洗护类', 'GONE', '旧货', '个', 30000, 100000, 300000, 41235, 123705, 176295)");
    const auto r = Posting::checkout(dm->ADOC1, bill("XS202403080001", "250"), Posting::Mode::New,
                                     {m("250"), m("150"), m("60")});
    ASSERT_TRUE(r.ok()) << s(r.error);

    EXPECT_EQ(rows("select shbj, dh, kdrq, rq, zhidan, jsr, hybm, hymc, hjsl, hjje, bcjf, bz, ysje, skzf, xjzf "
                   "from xsglz"),
              QStringList{"已审核|XS202403080001|2024-03-08|2024-03-07|系统管理员|张师傅|1001|王五|2|250|5|it's "
                          "100%|250|150|60"});
    EXPECT_EQ(rows("select dh, rq, hybm, hymc, jsr, lb, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, bz from xsfx "
                   "order by id"),
              (QStringList{"XS202403080001|2024-03-07|1001|王五|张师傅|洗护类|A001|洗发水|瓶|2|85|170|40|40|0|it's 100%",
                           "XS202403080001|2024-03-07|1001|王五|张师傅|服务类|S003|剪发|次|1|50|50|0|0|0|it's 100%",
                           "XS202403080001|2024-03-07|1001|王五|张师傅|洗护类|GONE|旧货|个|3|10|30|4.1235|12.3705|"
                           "17.6295|it's 100%"}));
    EXPECT_EQ(rows("select lb, txm, ppgg, dw, kcsl, kcjg, kcje from sp order by id"),
              (QStringList{"洗护类|A001|洗发水|瓶|8|40|320", "洗护类|B002|发胶|支|5|12|60", "服务类|S003|剪发|次|0|0|0",
                           "洗护类|GONE|旧货|个|-3|4.1235|-12.37"}));
    // Rest 250 - 150 - 60 = 40 is owed.
    EXPECT_EQ(rows("select dh, rq, kdrq, jsr, hybm, hymc, qk, bz from ysfx"),
              QStringList{"XS202403080001|2024-03-07|2024-03-07|张师傅|1001|王五|40|销售欠款"});
    EXPECT_EQ(rows("select ye, zxf, zjf from kh where bm = '1001'"), QStringList{"50|250|15"});
    EXPECT_EQ(rows("select distinct bj from xsglc"), QStringList{"yz"});
}

// The last write of a save fails: nothing of the bill is in the database.
TEST_F(PostingTest, AFailureAtTheLastStatementLeavesEverythingAsBefore)
{
    line("XS202403080001", "A001", "洗护类", "1", "85");
    line("XS202403080002", "A001", "洗护类", "1", "85");
    exec("insert into xsglz (shbj, dh, kdrq, hybm) values ('未审核', 'XS202403080002', '2024-03-08', '1001')");
    exec("update xsglc set bj = 'yz' where dh = 'XS202403080002'");
    line("XS202403080002", "B002", "洗护类", "1", "30");
    exec("update xsglc set bj = 'ds' where txm = 'A001' and dh = 'XS202403080002'");
    const QStringList before = everything();

    // Settling the line marks comes last: for a new bill marking its lines
    // saved, for a held bill with deleted lines removing them.
    const char *failMarking = "create trigger fail_last before update of bj on xsglc when new.bj = 'yz' "
                              "begin select raise(abort, 'disk gone'); end";
    const char *failDeleting = "create trigger fail_last before delete on xsglc "
                               "begin select raise(abort, 'disk gone'); end";
    struct Case
    {
        const char *dh;
        Posting::Mode mode;
        bool checkout;
        const char *trigger;
    } cases[] = {{"XS202403080001", Posting::Mode::New, true, failMarking},
                 {"XS202403080001", Posting::Mode::New, false, failMarking},
                 {"XS202403080002", Posting::Mode::Modify, true, failDeleting},
                 {"XS202403080002", Posting::Mode::Modify, false, failDeleting}};
    for (const Case &c : cases) {
        exec(c.trigger);
        const auto r = c.checkout ? Posting::checkout(dm->ADOC1, bill(c.dh, "85"), c.mode, {m("85"), m("50"), m("0")})
                                  : Posting::hold(dm->ADOC1, bill(c.dh, "85"), c.mode);
        exec("drop trigger fail_last");
        EXPECT_EQ(r.status, Posting::Status::Failed) << c.dh;
        EXPECT_TRUE(r.error.contains("disk gone")) << s(r.error);
        EXPECT_EQ(everything(), before) << c.dh << (c.checkout ? " checkout" : " hold");
        EXPECT_FALSE(dm->ADOC1.inTransaction());
    }
    // Without the failure the same saves go through.
    EXPECT_TRUE(Posting::checkout(dm->ADOC1, bill("XS202403080002", "85"), Posting::Mode::Modify,
                                  {m("85"), m("50"), m("0")}).ok());
    EXPECT_NE(everything(), before);
}

TEST_F(PostingTest, ASecondSaveOfTheSameBillIsRefused)
{
    line("XS202403080001", "A001", "洗护类", "1", "85");
    ASSERT_TRUE(Posting::checkout(dm->ADOC1, bill("XS202403080001", "85"), Posting::Mode::New, {m("85"), m("85"), m("0")}).ok());
    const QStringList after = everything();
    EXPECT_EQ(Posting::checkout(dm->ADOC1, bill("XS202403080001", "85"), Posting::Mode::New, {m("85"), m("85"), m("0")}).status,
              Posting::Status::AlreadySaved);
    EXPECT_EQ(Posting::hold(dm->ADOC1, bill("XS202403080001", "85"), Posting::Mode::New).status,
              Posting::Status::AlreadySaved);
    // A checked-out bill is no held bill any more.
    EXPECT_EQ(Posting::checkout(dm->ADOC1, bill("XS202403080001", "85"), Posting::Mode::Modify, {m("85"), m("85"), m("0")}).status,
              Posting::Status::NotHeld);
    EXPECT_EQ(everything(), after);
}

// Saving one bill leaves the pending lines of every other number alone.
TEST_F(PostingTest, LineMarksAreSettledForTheSavedBillOnly)
{
    line("XS202403080001", "A001", "洗护类", "1", "85");
    line("XS202403080009", "A001", "洗护类", "1", "85");
    line("XS202403080009", "B002", "洗护类", "1", "30", "ds");
    ASSERT_TRUE(Posting::hold(dm->ADOC1, bill("XS202403080001", "85"), Posting::Mode::New).ok());
    EXPECT_EQ(rows("select dh, bj from xsglc order by id"),
              (QStringList{"XS202403080001|yz", "XS202403080009|dz", "XS202403080009|ds"}));
    ASSERT_TRUE(Posting::checkout(dm->ADOC1, bill("XS202403080001", "85"), Posting::Mode::Modify, {m("85"), m("85"), m("0")}).ok());
    EXPECT_EQ(rows("select dh, bj from xsglc order by id"),
              (QStringList{"XS202403080001|yz", "XS202403080009|dz", "XS202403080009|ds"}));
    EXPECT_EQ(rows("select count(*) from xsfx"), QStringList{"1"});
}

} // namespace
