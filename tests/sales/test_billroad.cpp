// The road of a bill after its checkout: taken back, changed in the till and
// checked out again.
#include "recordsfixture.h"

#include "sales/Ullxsd1.h"
#include "sales/Uxgxsmx1.h"
#include "sales/Uxsgl1.h"
#include "sales/Uxzxs1.h"
#include "widgets/moneyedit.h"

#include <QMenu>

namespace {

// Drives the till and the record windows through their buttons. Each helper that opens a modal
// installs a handler before the click and clears it after, so a later modal is never answered by
// the wrong lambda.
class BillRoadTest : public RecordsTest
{
protected:
    // BB2 opens the TFxzxs1 picker modally. The bill is picked inside the handler by clicking
    // xuan, after the dataset cursor is on dh.
    void takeBack(const QString &dh)
    {
        Modal::setHandler([&](QDialog &d) {
            auto &p = dynamic_cast<TFxzxs1 &>(d);
            // The locate must come before the xuan click, or xuan takes whichever bill row happens
            // to be current.
            EXPECT_TRUE(DM1->AQxsz1.locate(QStringLiteral("dh"), dh)) << s(dh);
            p.xuan->click();
            return int(QDialog::Rejected);
        });
        till->BB2->click();
        // The handler captures dh by reference, so it must not outlive this call. Clearing it also
        // keeps it from answering the next modal.
        Modal::setHandler({});
    }

    // ASSERT_TRUE here returns only from this helper, so the test goes on even when the row cannot
    // be reached.
    void changeQuantity(int row, const char *sl)
    {
        ASSERT_TRUE(till->lines().moveTo(row));
        // SB3 opens the line editor on the current row; the new quantity is typed into sl and
        // confirmed with BitBtn1.
        Modal::setHandler([&](QDialog &d) {
            auto &e = dynamic_cast<TFxgxsmx1 &>(d);
            e.sl->setText(QString::fromLatin1(sl));
            e.BitBtn1->click();
            return int(QDialog::Rejected);
        });
        till->SB3->click();
        Modal::setHandler({});
    }

    // Sets the card part in zhifu and the cash part in zhifu2. Any rest is owed only if the caller
    // queued a No answer in msgs beforehand.
    void pay(const char *card, const char *cash)
    {
        checkout([&](TFzhaoling1 &z) {
            z.zhifu->setText(QString::fromLatin1(card));
            z.zhifu2->setText(QString::fromLatin1(cash));
            z.BitBtn1->click();
        });
    }

    // One line ye|zxf|zjf for member 1001: balance, total consumption, points.
    QStringList balances() { return rows("select ye, zxf, zjf from kh where bm = '1001'"); }
    QStringList stock() { return rows("select txm, kcsl from sp order by id"); }
};

TEST_F(BillRoadTest, CheckedOutTakenBackChangedAndCheckedOutAgain)
{
    openTill();
    till->jsr->setText(QStringLiteral("张师傅"));
    member(QStringLiteral("1001"), QStringLiteral("123"));
    scan("A001"); // 85, 8.5 points
    scan("S003"); // service item 42.5, 42.5 points
    // 127.5 due: 50 by card, 40 in cash, 37.5 owed.
    msgs.answers.push_back(Msg::Answer::No); // "否": the rest is owed
    pay("50", "40");
    // 200 − 50 by card = 150; consumption 85 + 42.5 = 127.5; points 10 + 8.5 + 42.5 = 61.
    EXPECT_EQ(balances(), QStringList{"150|127.5|61"});
    // A001 goes from 10 to 9; S003 is a service item, so its stock stays at 0.
    EXPECT_EQ(stock(), (QStringList{"A001|9", "B002|5", "S003|0"}));
    // 127.5 − 50 − 40 = 37.5 is owed as a receivable under the bill's own number.
    EXPECT_EQ(rows("select dh, qk from ysfx"), QStringList{"XS202403080001|37.5"});

    // Found in the bill list and looked at.
    TFxsgl1 &list = open<TFxsgl1>();
    ASSERT_EQ(shown(*list.dataset(), {"dh", "shbj", "hjje"}), QStringList{"XS202403080001|已审核|127.5"});
    click(&list, "SB55");
    TFllxsd1 *browse = find<TFllxsd1>();
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(shown(browse->lines(), {"txm", "sl", "je"}), (QStringList{"A001|1|85", "S003|1|42.5"}));
    EXPECT_EQ(s(browse->ye->text()), "150");

    // Taken back from the list: the browse window follows.
    msgs.clear();
    // SB44 is the un-audit button; its only message is the confirmation.
    click(&list, "SB44");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("确定要反审此单据么？")});
    EXPECT_EQ(s(browse->shbj->text()), "未审核");
    // The open browse window refreshes: the 50 paid by card is back, 150 + 50 = 200.
    EXPECT_EQ(s(browse->ye->text()), "200");
    EXPECT_EQ(balances(), QStringList{"200|0|10"});
    EXPECT_EQ(stock(), (QStringList{"A001|10", "B002|5", "S003|0"}));
    EXPECT_TRUE(rows("select * from ysfx").isEmpty());
    EXPECT_TRUE(rows("select * from xsfx").isEmpty());
    // The reversal line is the exact negative of the consumption line: +50 balance, −51 points,
    // −127.5 consumption.
    EXPECT_EQ(rows("select l.lx, l.bdye, l.bdzjf, l.bdzxf, l.ye, l.zjf, l.zxf from khls l join kh k on k.id = l.hyid "
                   "where k.bm = '1001' order by l.id"),
              (QStringList{"期初|200|10|0|200|10|0", "消费|-50|51|127.5|150|61|127.5",
                           "反审|50|-51|-127.5|200|10|0"}));

    // Back in the till as a held bill: one more of A001, then checked out.
    msgs.clear();
    takeBack(QStringLiteral("XS202403080001"));
    EXPECT_EQ(s(till->ST1->text()), "修改");
    EXPECT_EQ(s(till->hymc->text()), "王五");
    EXPECT_EQ(s(till->E2->text()), "127.5");
    changeQuantity(0, "2");
    // 2 × 85 + 42.5 = 212.5.
    EXPECT_EQ(s(till->E2->text()), "212.5");
    till->mm->setText(QStringLiteral("123"));
    // 200 by card plus 12.5 in cash covers 212.5 exactly, so nothing is owed and no prompt
    // appears.
    pay("200", "12.5");
    EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
    EXPECT_EQ(rows("select shbj, hjsl, hjje, bcjf, ysje, skzf, xjzf from xsglz"),
              QStringList{"已审核|3|212.5|59.5|212.5|200|12.5"});
    // Balance 200 − 200 = 0; points 10 + 2 × 8.5 + 42.5 = 69.5.
    EXPECT_EQ(balances(), QStringList{"0|212.5|69.5"});
    EXPECT_EQ(stock(), (QStringList{"A001|8", "B002|5", "S003|0"}));
    EXPECT_EQ(rows("select txm, sl, je from xsfx order by id"), (QStringList{"A001|2|170", "S003|1|42.5"}));
    EXPECT_TRUE(rows("select * from ysfx").isEmpty());

    // Another bill: checked out it is not deleted, by the button or the
    // pop-up menu; taken back first, it goes and its goods are in stock again.
    till->jsr->setText(QStringLiteral("张师傅"));
    scan("B002");
    // Paid in cash only, so the member's card totals are not touched by this bill.
    pay("0", "30");
    EXPECT_EQ(stock(), (QStringList{"A001|8", "B002|4", "S003|0"}));
    list.showBills(SalesQueries::billsOf(QStringLiteral("2024-03-08")), true);
    ASSERT_TRUE(list.dataset()->locate(QStringLiteral("dh"), QStringLiteral("XS202403080002")));
    const QStringList kept = rows("select * from xsglz order by id") + rows("select * from xsfx order by id");
    for (const bool byMenu : {false, true}) {
        msgs.clear();
        if (byMenu)
            list.popupMenu()->actions().at(0)->trigger();
        else
            click(&list, "SB66");
        // The delete confirmation comes first, then the refusal, by either route.
        EXPECT_EQ(msgs.texts(),
                  (QStringList{QStringLiteral("确定要删除此单据么？\r提醒：同时删除与本单对应的明细和欠款！"),
                               QStringLiteral("已审核的单据不可删除，请先反审！")}));
        EXPECT_EQ(rows("select * from xsglz order by id") + rows("select * from xsfx order by id"), kept);
        EXPECT_EQ(stock(), (QStringList{"A001|8", "B002|4", "S003|0"}));
    }
    // The list is located again after the un-audit, so SB66 deletes bill 2.
    click(&list, "SB44");
    ASSERT_TRUE(list.dataset()->locate(QStringLiteral("dh"), QStringLiteral("XS202403080002")));
    msgs.clear();
    click(&list, "SB66");
    EXPECT_EQ(msgs.texts(),
              QStringList{QStringLiteral("确定要删除此单据么？\r提醒：同时删除与本单对应的明细和欠款！")});
    EXPECT_EQ(rows("select dh from xsglz"), QStringList{"XS202403080001"});
    EXPECT_EQ(rows("select distinct dh from xsfx"), QStringList{"XS202403080001"});
    // Only B002 returns to stock, from 4 back to 5.
    EXPECT_EQ(stock(), (QStringList{"A001|8", "B002|5", "S003|0"}));
    EXPECT_EQ(balances(), QStringList{"0|212.5|69.5"});
    const Ledger::CheckResult check = Ledger::check(dm->ADOC1);
    ASSERT_TRUE(check.ok);
    EXPECT_TRUE(check.mismatches.empty());
}

} // namespace
