// The member's account history: the ledger of the member chosen in the
// member list, newest first, filtered by date, printed and exported, with the
// check of the ledger against the member's stored values at its foot.
#include "memberfixture.h"

#include "members/Ukh1.h"
#include "members/Ukhls1.h"
#include "members/exchange.h"
#include "members/ledger.h"
#include "members/topup.h"
#include "reports/export.h"
#include "sales/bills.h"
#include "sales/posting.h"
#include "widgets/daterange.h"

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Parses a UTF-8 amount such as "170" into Money for the calls below.
Money m(const char *text)
{
    return Money::parse(QString::fromUtf8(text));
}

// Clicks the button with that objectName inside w. ASSERT_NE returns from this helper only, so a
// missing button marks the test failed, skips the click, and the test goes on.
void click(QWidget *w, const char *name)
{
    auto *b = w->findChild<QAbstractButton *>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

class AccountHistory : public MemberTest
{
protected:
    void SetUp() override
    {
        MemberTest::SetUp();
        // Both members get an opening ledger line by the operator 收银员, so every history ends with
        // one 开户 line. 1001 starts with a balance of 200.
        Session::current().start(QStringLiteral("收银员"), {});
        addMember(QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("无卡顾客"), QStringLiteral("可用"), {},
                  "200");
        addMember(QStringLiteral("1002"), QStringLiteral("李四"));
        for (const char *card : {"1001", "1002"})
            ASSERT_TRUE(Ledger::openingLine(c(), Ledger::MemberRef::card(QString::fromLatin1(card)),
                                            {MemberLedger::Opened, QStringLiteral("收银员"), {}})
                            .ok());
    }
    Connection &c() { return dm->ADOC1; }

    // The history window of the member on that card, opened from the list.
    TFkhls1 *openHistory(TFkh1 &list, const QString &card, bool byMenu)
    {
        // Selects the card in the list's dataset, then opens the history by the last pop-up menu
        // action or by the mingxi button. It looks for the window among the visible top-level
        // widgets and returns nullptr if none appeared.
        list.dataset()->locate(QStringLiteral("bm"), card);
        if (byMenu)
            list.popupMenu()->actions().last()->trigger();
        else
            click(&list, "mingxi");
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *h = qobject_cast<TFkhls1 *>(w); h && h->isVisible())
                return h;
        return nullptr;
    }
    static QStringList shown(TFkhls1 &h, const char *field)
    {
        QStringList out;
        const Dataset &q = *h.dataset();
        // Reads one field of the history's dataset as text, in the window's order, newest line
        // first.
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, q.columnIndex(QString::fromLatin1(field))).toText();
        return out;
    }
};

TEST_F(AccountHistory, TheHistoryExplainsASequenceOfPostingsAndTheirUnauditsAndShowsAHandMadeChangeInRed)
{
    // A checkout of 170: 150 from the card, 20 in cash, 17 points.
    ASSERT_TRUE(c().exec(QStringLiteral("insert into xsglc (dh, bj, lb, txm, ppgg, dw, sl, jg, je, bcjf) values "
                                        "('XS202603140001', 'dz', '洗护类', 'A001', '洗发水', '瓶', 20000, 850000, "
                                        "1700000, 170000)")));
    // Amounts are stored raw at 10000 per unit, so je 1700000 above is 170 and bcjf 170000 is 17
    // points. The checkout splits the 170 into 150 from the card and 20 in cash.
    Posting::BillHeader bill;
    bill.dh = QStringLiteral("XS202603140001");
    bill.rq = bill.kdrq = QStringLiteral("2026-03-14");
    bill.zhidan = QStringLiteral("收银员");
    bill.hybm = QStringLiteral("1001");
    bill.hymc = QStringLiteral("张三");
    ASSERT_TRUE(Posting::checkout(c(), bill, Posting::Mode::New, {m("170"), m("150"), m("20")}).ok());
    // The top-up of 500 and 50 raises the balance by 550, from 50 to 600.
    const TopUp::Result topUp =
        TopUp::save(c(), {QStringLiteral("2026-03-14"), QStringLiteral("1001"), m("500"), m("50"), QStringLiteral("小王"), {}},
                    QStringLiteral("收银员"));
    ASSERT_TRUE(topUp.ok()) << s(topUp.error);
    ASSERT_TRUE(c().exec(QStringLiteral("insert into zp (txm, ppgg, dw, sl, jg, je, jfjs) values "
                                        "('G1', '香皂', '块', 50000, 25000, 125000, 50000)")));
    // Three units at jfjs 50000, which is 5 points each, cost 15 points and leave 2 of the 17.
    const Exchange::Result swap = Exchange::save(
        c(), {QStringLiteral("2026-03-14"), QStringLiteral("1001"), QStringLiteral("小王"), QStringLiteral("G1"),
              QStringLiteral("香皂"), QStringLiteral("块"), m("3"), {}},
        QStringLiteral("收银员"));
    ASSERT_TRUE(swap.ok()) << s(swap.error);
    // The un-audits run in reverse order, and each writes its own 反审 line, so the ledger ends back
    // at the opening values.
    ASSERT_TRUE(Exchange::unaudit(c(), swap.id, QStringLiteral("店长")).ok());
    ASSERT_TRUE(TopUp::unaudit(c(), topUp.id, QStringLiteral("店长")).ok());
    ASSERT_TRUE(Bills::unaudit(c(), bill.dh, QStringLiteral("店长")).ok());

    TFkh1 list;
    list.show();
    TFkhls1 *h = openHistory(list, QStringLiteral("1001"), false);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(s(h->windowTitle()), "会员账户明细 - 1001 张三");
    // Seven lines, newest first: the three 反审 lines, then the exchange, top-up, checkout and
    // opening. Panel 1 shows their count, 7.
    EXPECT_EQ(shown(*h, "lx"), (QStringList{"反审", "反审", "反审", "兑换", "充值", "消费", "开户"}));
    EXPECT_EQ(shown(*h, "dh"), (QStringList{QStringLiteral("XS202603140001"), TopUp::documentNumber(topUp.id),
                                            Exchange::documentNumber(swap.id), Exchange::documentNumber(swap.id),
                                            TopUp::documentNumber(topUp.id), "XS202603140001", ""}));
    EXPECT_EQ(shown(*h, "czy"), (QStringList{"店长", "店长", "店长", "收银员", "收银员", "收银员", "收银员"}));
    // Balance: 200, -150, +550, back -550, back +150.
    EXPECT_EQ(shown(*h, "bdye"), (QStringList{"150", "-550", "0", "0", "550", "-150", "200"}));
    // Read bottom up, ye is the balance after each line: 200, 200 − 150 = 50, 50 + 550 = 600, 600
    // after the exchange, then back to 50 and 200. Points run 0, 17, 17, 2, 17, 17, 0.
    EXPECT_EQ(shown(*h, "ye"), (QStringList{"200", "50", "600", "600", "600", "50", "200"}));
    EXPECT_EQ(shown(*h, "bdzjf"), (QStringList{"-17", "0", "15", "-15", "0", "17", "0"}));
    // zxf reaches 170 with the checkout and drops back to 0 only with the checkout's un-audit.
    EXPECT_EQ(shown(*h, "zxf"), (QStringList{"0", "170", "170", "170", "170", "170", "0"}));
    EXPECT_EQ(s(h->panelText(1)), "7");
    EXPECT_TRUE(h->checkLine()->text().startsWith(QStringLiteral("核对无误"))) << s(h->checkLine()->text());
    EXPECT_TRUE(h->checkLine()->styleSheet().isEmpty());

    // Another member by the pop-up menu: the same window shows that one.
    TFkhls1 *other = openHistory(list, QStringLiteral("1002"), true);
    // Opening a second member reuses the same history window instead of opening another.
    EXPECT_EQ(other, h);
    EXPECT_EQ(shown(*h, "lx"), QStringList{"开户"});

    // A change made by hand in the file shows in red with the difference.
    ASSERT_TRUE(c().exec(QStringLiteral("update kh set ye = ye + 50000, zjf = zjf - 20000 where bm = '1001'")));
    openHistory(list, QStringLiteral("1001"), false);
    EXPECT_EQ(s(h->checkLine()->text()), "核对不符：会员资料比流水多 余额 5，积分 -2，总消费 0");
    EXPECT_TRUE(h->checkLine()->styleSheet().contains(QStringLiteral("red")));
    h->close();
}

TEST_F(AccountHistory, TheDateRangeFiltersAndTheLinesPrintAndExport)
{
    // The first top-up is made one second before midnight on 3-10, so a range of 3-10 to 3-10 must
    // take in the whole day to find it.
    Clock::pin(QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59)));
    ASSERT_TRUE(TopUp::save(c(), {QStringLiteral("2026-03-10"), QStringLiteral("1001"), m("10"), {}, QStringLiteral("小王"), {}},
                            QString())
                    .ok());
    Clock::pin(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    ASSERT_TRUE(TopUp::save(c(), {QStringLiteral("2026-03-14"), QStringLiteral("1001"), m("20"), {}, QStringLiteral("小王"), {}},
                            QString())
                    .ok());
    TFkh1 list;
    list.show();
    TFkhls1 *h = openHistory(list, QStringLiteral("1001"), false);
    ASSERT_NE(h, nullptr);
    // Three lines: the opening written in SetUp at 3-14 10:00 and the two top-ups.
    EXPECT_EQ(h->dataset()->recordCount(), 3);
    const struct
    {
        QDate from, to;
        int lines;
    } ranges[] = {{QDate(2026, 3, 10), QDate(2026, 3, 10), 1},
                  {QDate(2026, 3, 11), QDate(2026, 3, 13), 0},
                  {QDate(2026, 3, 11), QDate(2026, 3, 14), 2},
                  {QDate(2026, 3, 1), QDate(2026, 3, 14), 3}};
    // The range's check box is ticked, and each SB77 click applies the dates. Traced: 3-10..3-10
    // keeps the first top-up, 3-11..3-13 keeps nothing, 3-11..3-14 keeps the opening and the
    // second top-up, and 3-1..3-14 keeps all three.
    h->range()->checkBox()->setChecked(true);
    for (const auto &r : ranges) {
        h->range()->fromEdit()->setDate(r.from);
        h->range()->toEdit()->setDate(r.to);
        click(h, "SB77");
        EXPECT_EQ(h->dataset()->recordCount(), r.lines) << s(r.from.toString()) << " " << s(r.to.toString());
    }

    // Print previews the lines; export writes them.
    click(h, "SB88");
    // No script is set for TFdyPreview1, so the preview is only recorded in seen and then
    // rejected.
    EXPECT_TRUE(dialogs.seen.contains(QStringLiteral("TFdyPreview1"))) << s(dialogs.seen.join(u','));
    QTemporaryDir out;
    // The export writes into a temporary folder, and the opener stub returns true without opening
    // the file. Both are reset right after the click.
    GridExport::setFolder(out.path());
    GridExport::setOpener([](const QString &) { return true; });
    click(h, "SB99");
    GridExport::setFolder({});
    GridExport::setOpener({});
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 1);
    h->close();
}

} // namespace
