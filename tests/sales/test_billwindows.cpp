// The bill list, its query and the browse window, driven as the operator
// does.
#include "recordsfixture.h"

#include "db/changes.h"

#include "reports/Udypreview1.h"
#include "reports/reportengine.h"
#include "sales/Ucxxsd1.h"
#include "sales/Ullxsd1.h"
#include "sales/Uxsfx1.h"
#include "sales/Uxsgl1.h"
#include "widgets/daterange.h"

#include <QComboBox>

namespace {

class BillWindowTest : public RecordsTest
{
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // The member name '50%_O''k' stores a percent sign, an underscore and one quote (the
        // doubled quote is SQL escaping), so the query cases can check that each of them matches
        // only itself.
        exec("insert into kh (bm, mc, dj, zk, ye, zxf, zjf, ztbj) values ('1004', '50%_O''k', '金卡', 8500, 0, 0, 0, "
             "'可用')");
        // Card 1004 gets an opening ledger line before any bill uses it; the assert stops the test
        // here if that fails, so later balances and counts are not read on a half-built shop.
        ASSERT_TRUE(Ledger::openingLine(dm->ADOC1, Ledger::MemberRef::card(QStringLiteral("1004")),
                                        {MemberLedger::Opening, {}, {}})
                        .ok());
        // Yesterday's bill, then two of today's: the held one has the lower number.
        line(d0307, "S003", "1", "50", "5");
        // This bill is dated the day before the pinned day, so the default list of today's bills
        // leaves it out while an unfiltered query still finds it.
        checkOut({d0307, "2024-03-07"});
        line(d2, "A001", "1", "85", "8.5");
        // No date is given, so the bill takes today's date; the browse test reads 2024-03-08 on
        // it.
        checkOut({d2});
        // d1 has a sale of 2 at 30 and a return of 1 at 85, so its amount is 60 - 85 = -25 and its
        // net quantity is 1.
        line(d1, "B002", "2", "30");
        line(d1, "A001", "-1", "85");
        // Held rather than checked out, d1 stays unaudited; it is the only held bill, which the
        // held-only query relies on.
        hold({d1, "2024-03-08", "李师傅", "1003", "赵六"});
        line(d4, "B002", "1", "30");
        // The oldest bill goes to card 1004, whose name carries the wildcard characters.
        checkOut({d4, "2024-03-06", "李师傅", "1004", "50%_O'k"});
    }

    TFxsgl1 &list() { return open<TFxsgl1>(); }

    // Returns the bill numbers in the grid's row order, so each comparison also checks the sort.
    QStringList listed() { return shown(*list().dataset(), {"dh"}); }

    // Runs the query dialog with the fields `fill` sets.
    void query(const std::function<void(TFcxxsd1 &)> &fill)
    {
        // The list opens the query dialog modally, and this handler answers it: it shows the
        // dialog, lets `fill` set fields, presses the query button and returns the dialog's result
        // as the modal result.
        Modal::setHandler([&](QDialog &d) {
            auto &q = dynamic_cast<TFcxxsd1 &>(d);
            q.show();
            fill(q);
            q.queryButton()->click();
            return q.result();
        });
        // SB77 is the list's query button; the dialog it opens is answered by the handler above.
        click(&list(), "SB77");
        // Clears the handler so a later modal dialog is not answered by this lambda, which holds
        // `fill` by reference.
        Modal::setHandler({});
    }

    // d1 and d2 are today's bills, d4 and d0307 are from earlier days; d1 was written after d2 yet
    // has the lower number.
    const QString d1 = QStringLiteral("XS202403080001");
    const QString d2 = QStringLiteral("XS202403080002");
    const QString d4 = QStringLiteral("XS202403060001");
    const QString d0307 = QStringLiteral("XS202403070001");
};

TEST_F(BillWindowTest, OpensOnTodaysBillsByNumberWithTheirTotals)
{
    TFxsgl1 &w = list();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("会员消费单"));
    // d1 comes before d2 although d2 was checked out first, so the default list is ordered by
    // number.
    EXPECT_EQ(listed(), (QStringList{d1, d2}));
    // Panel 0 labels the totals, and panels 2 and 3 hold the summed quantity and amount of the
    // listed bills.
    EXPECT_EQ(w.panelText(0), QStringLiteral("总计"));
    EXPECT_EQ(w.panelText(2), QStringLiteral("2"));  // 1 + (2 - 1)
    EXPECT_EQ(w.panelText(3), QStringLiteral("60")); // 85 + (60 - 85)
    EXPECT_EQ(w.panelText(5), QStringLiteral("默认显示当天数据"));
    // The held bill is painted light green.
    EXPECT_EQ(w.grid()->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(225, 255, 225));
    // An audited row gets no background, so the role yields an invalid QColor.
    EXPECT_FALSE(w.grid()->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>().isValid());

    // A day without bills: nothing, and totals 0.
    w.closeWindow();
    // closeWindow only schedules deletion; flushing DeferredDelete destroys the window, so the
    // next list() builds a new one under the new pinned day.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // No bill is dated 2024-03-09, so the new list opens empty.
    Clock::pin(QDateTime(QDate(2024, 3, 9), QTime(9, 0)));
    TFxsgl1 &empty = list();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(empty.panelText(2), QStringLiteral("0"));
    EXPECT_EQ(empty.panelText(3), QStringLiteral("0"));
}

TEST_F(BillWindowTest, QueryFindsExactlyWhatItSays)
{
    struct Case
    {
        const char *name;
        std::function<void(TFcxxsd1 &)> fill;
        QStringList bills;
    } cases[] = {
        {"every field empty: all bills by id", [](TFcxxsd1 &) {}, {d0307, d2, d1, d4}},
        {"held only", [](TFcxxsd1 &q) { q.ComboBox1->setCurrentIndex(1); }, {d1}},
        {"audited only", [](TFcxxsd1 &q) { q.ComboBox1->setCurrentIndex(2); }, {d0307, d2, d4}},
        {"part of a number", [](TFcxxsd1 &q) { q.Edit1->setText(QStringLiteral("0307")); }, {d0307}},
        {"card number and employee", [](TFcxxsd1 &q) {
             // "100" is part of cards 1001, 1003 and 1004. The employee "李" then keeps d1 and d4
             // and drops d2, which is shown with 张师傅.
             q.Edit2->setText(QStringLiteral("100"));
             q.Edit4->setText(QStringLiteral("李"));
         }, {d1, d4}},
        {"a percent sign is a percent sign", [](TFcxxsd1 &q) { q.Edit3->setText(QStringLiteral("%")); }, {d4}},
        {"an underscore is an underscore", [](TFcxxsd1 &q) { q.Edit3->setText(QStringLiteral("_")); }, {d4}},
        {"a quote is a quote", [](TFcxxsd1 &q) { q.Edit3->setText(QStringLiteral("O'k")); }, {d4}},
        {"200 characters find nothing", [](TFcxxsd1 &q) { q.Edit3->setText(QString(200, u'王')); }, {}},
        {"a date range", [](TFcxxsd1 &q) {
             // Both ends are inclusive: 03-06 to 03-07 takes d4 and d0307 but not today's bills.
             q.dateRange()->checkBox()->setChecked(true);
             q.dateRange()->fromEdit()->setDate(QDate(2024, 3, 6));
             q.dateRange()->toEdit()->setDate(QDate(2024, 3, 7));
         }, {d0307, d4}},
        {"from later than to: to is moved up to from", [](TFcxxsd1 &q) {
             q.dateRange()->checkBox()->setChecked(true);
             // "To" is set before "from". Setting "from" past it afterwards moves "to" up to
             // 03-07, so only d0307 matches.
             q.dateRange()->toEdit()->setDate(QDate(2024, 3, 6));
             q.dateRange()->fromEdit()->setDate(QDate(2024, 3, 7));
         }, {d0307}},
    };
    // Each case opens the dialog afresh and first checks that it comes up reset, so fields set by
    // one case cannot leak into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        query([&](TFcxxsd1 &q) {
            // On showing: empty texts, "全部", the last month, unticked.
            EXPECT_EQ(q.Edit1->text(), QString());
            EXPECT_EQ(q.ComboBox1->currentText(), QStringLiteral("全部"));
            EXPECT_FALSE(q.dateRange()->isChecked());
            // With today pinned to 2024-03-08, the default range runs back one month, to
            // 2024-02-08.
            EXPECT_EQ(q.dateRange()->from(), QDate(2024, 2, 8));
            EXPECT_EQ(q.dateRange()->to(), QDate(2024, 3, 8));
            c.fill(q);
        });
        EXPECT_EQ(listed(), c.bills);
        // No case may raise a message box, the 200-character one included.
        EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
    }
    // The totals follow the query.
    query([](TFcxxsd1 &q) { q.ComboBox1->setCurrentIndex(2); });
    // The audited bills are d0307, d2 and d4, one piece each: quantity 3, and amount 50 + 85 + 30
    // = 165.
    EXPECT_EQ(list().panelText(2), QStringLiteral("3"));
    EXPECT_EQ(list().panelText(3), QStringLiteral("165"));
}

// The browse window's 打印 prints the bill's receipt again as the shop
// prints receipts, with the payments the checkout settled, marked as printed
// again; a failure is said.
TEST_F(BillWindowTest, ReprintingAPaidBillShowsItsSettledPayments)
{
    // A fourth bill for today is posted directly through Posting. With amounts 85, 50 and 50 it
    // later prints change of 50 + 50 - 85 = 15.
    const QString paid = QStringLiteral("XS202403080003");
    line(paid, "A001", "1", "85", "8.5");
    ASSERT_TRUE(Posting::checkout(dm->ADOC1, header({paid}), Posting::Mode::New,
                                  {Money::parse(u"85"), Money::parse(u"50"), Money::parse(u"50")})
                    .ok());
    // The print setting only takes effect once DM1 reloads the settings, which is asserted right
    // after.
    exec("update danwei set dy = 'USB口小票1'");
    ASSERT_TRUE(DM1->reopenSettings());
    TFxsgl1 &w = list();
    query([](TFcxxsd1 &) {});
    // SB55 opens the browse window on the list's current row, so the row is first moved onto the
    // paid bill.
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("dh"), paid));
    click(&w, "SB55");
    TFllxsd1 *b = find<TFllxsd1>();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->dh->text(), paid);

    QList<Rpt::Rendered> sent;
    bool works = true;
    // The handler records every rendered job and, while `works` is false, fills in an error and
    // reports failure instead of printing.
    Rpt::Printers::setPrintHandler([&](const Rpt::Rendered &r, QString *error) {
        sent << r;
        if (!works)
            *error = QStringLiteral("打印机“小票机”现在不接受打印任务");
        return works;
    });
    // The first press prints. The second fails in the handler, and both reach it, hence two
    // recorded jobs.
    b->BB5->click();
    works = false;
    b->BB5->click();
    Rpt::Printers::setPrintHandler({});
    ASSERT_EQ(sent.size(), 2);
    const Rpt::Rendered &r = sent[0];
    EXPECT_EQ(r.paper, Rpt::Paper::Roll);
    EXPECT_EQ(s(r.title), s(QStringLiteral("消费单 %1（补打）").arg(paid)));
    // Returns the text of the first command drawn for the named item on page one. A missing item
    // gives an empty string, so it fails the comparison instead of crashing.
    const auto text = [&](const char *item) {
        const QList<Rpt::Command> c = r.pages.first().find(QString::fromLatin1(item));
        return c.isEmpty() ? std::string() : s(c.first().text);
    };
    EXPECT_EQ(text("QRLdh2"), s(paid + QStringLiteral("（补打）")));
    EXPECT_EQ(text("QRLyf2"), "85.0");
    EXPECT_EQ(text("QRLsf2"), "50.0");
    EXPECT_EQ(text("QRLxj2"), "50.0");
    EXPECT_EQ(text("QRLzl2"), "15.0");
    // The failure message quotes the bill number and the error text the handler supplied.
    EXPECT_EQ(msgs.lastText(),
              QStringLiteral("单据 %1 没有补打：打印机“小票机”现在不接受打印任务。").arg(paid));
}

TEST_F(BillWindowTest, TheBrowseWindowShowsAndPagesThroughTheListedBills)
{
    TFxsgl1 &w = list();
    query([](TFcxxsd1 &) {});
    // 1001 with the default customer's fallback for a card that is gone.
    exec("update kh set bm = '1099' where bm = '1003'");
    // Row 1 of the id-ordered list (d0307, d2, d1, d4) is d2, which the header below shows.
    ASSERT_TRUE(w.dataset()->moveTo(1));
    click(&w, "SB55");
    TFllxsd1 *b = find<TFllxsd1>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->windowTitle(), QStringLiteral("浏览会员消费单"));
    // Joins every header field and two panel texts with "|", so one comparison covers the whole
    // header.
    auto header = [&] {
        return s(QStringList{b->shbj->text(), b->dh->text(),  b->rq->text(),  b->jsr->text(), b->hybm->text(),
                           b->hymc->text(), b->ztbj->text(), b->dj->text(), b->zk->text(),  b->ye->text(),
                           b->zjf->text(),  b->bcjf->text(), b->panelText(2), b->panelText(4)}
                     .join(u'|'));
    };
    auto lines = [&] { return shown(b->lines(), {"txm", "sl", "jg", "je"}); };
    EXPECT_EQ(header(), s(QStringLiteral("已审核|%1|2024-03-08|张师傅|1001|王五|可用|金卡|0.85|200|23.5|8.5|1|85").arg(d2)));
    EXPECT_EQ(lines(), QStringList{"A001|1|85|85"});
    EXPECT_TRUE(b->BB1->isEnabled() && b->BB2->isEnabled() && b->BB3->isEnabled() && b->BB4->isEnabled());

    // BB3 moves to the next listed bill, d2 to d1. With its card gone, the member fields come up
    // empty or zero.
    b->BB3->click(); // the held bill, whose card is gone: no member data
    EXPECT_EQ(header(), s(QStringLiteral("未审核|%1|2024-03-08|李师傅|1003|赵六|||1|0|0|0|1|-25").arg(d1)));
    EXPECT_EQ(b->shbj->styleSheet(), QStringLiteral("color: red"));
    EXPECT_EQ(lines(), (QStringList{"B002|2|30|60", "A001|-1|85|-85"}));
    // The line with negative quantity, row 1, is drawn red.
    EXPECT_EQ(b->DBGrid1->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

    // BB4 jumps to the last listed bill. At the end, next and last are disabled and first and
    // previous stay enabled.
    b->BB4->click();
    EXPECT_EQ(b->dh->text(), d4);
    EXPECT_TRUE(b->BB1->isEnabled() && b->BB2->isEnabled());
    EXPECT_FALSE(b->BB3->isEnabled() || b->BB4->isEnabled());
    // BB1 goes back to the first bill, which mirrors the button states.
    b->BB1->click();
    EXPECT_EQ(b->dh->text(), d0307);
    EXPECT_FALSE(b->BB1->isEnabled() || b->BB2->isEnabled());
    EXPECT_TRUE(b->BB3->isEnabled() && b->BB4->isEnabled());
    // The list stands on the bill shown.
    EXPECT_EQ(w.dataset()->text(QStringLiteral("dh")), d0307);

    // The full-size bill of the bill shown.
    QStringList printed;
    // The report preview is read and then rejected, so the bill is only rendered, never sent to a
    // printer.
    Modal::setHandler([&](QDialog &d) {
        if (auto *p = qobject_cast<TFdyPreview1 *>(&d))
            printed = p->report().pages.value(0).texts();
        return int(QDialog::Rejected);
    });
    b->BB5->click();
    Modal::setHandler({});
    EXPECT_TRUE(printed.contains(d0307));
    EXPECT_TRUE(printed.contains(QStringLiteral("剪发")));
    EXPECT_TRUE(printed.contains(QStringLiteral("￥50")));
    EXPECT_TRUE(printed.contains(QStringLiteral("(大写)伍拾圆整"))) << s(printed.join(u','));
    EXPECT_TRUE(printed.contains(QStringLiteral("系统管理员")));

    // With the list closed, paging says so and the browse window closes.
    QPointer<TFllxsd1> gone(b);
    // Closing the list closes its dataset. The flush shows that this alone leaves the browse
    // window alive.
    w.closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(gone.isNull());
    // Paging with no open list says so and schedules the browse window's deletion; the second
    // flush carries it out.
    b->BB3->click();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("数据表未打开，关闭窗口后重新打开！"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(BillWindowTest, ButtonsSayWhenThereIsNoBill)
{
    // No bill is dated 2024-03-09, so every button works on an empty list.
    Clock::pin(QDateTime(QDate(2024, 3, 9), QTime(9, 0)));
    TFxsgl1 &w = list();
    const std::pair<const char *, const char *> cases[] = {{"SB55", "没有单据可查单，请先查询！"},
                                                           {"SB66", "没有单据可删除，请先查询！"},
                                                           {"SB44", "没有单据可反审，请先查询！"},
                                                           {"SB88", "没有单据可打印，请先查询！"}};
    // Each of the four buttons gives exactly one warning of its own on an empty list.
    for (const auto &[button, text] : cases) {
        msgs.clear();
        click(&w, button);
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(text)}) << button;
        EXPECT_EQ(msgs.messages.front().caption, QStringLiteral("警告"));
    }
    // With the dataset closed, all five buttons, SB99 included, give the same "not open" message.
    w.dataset()->close();
    for (const char *button : {"SB55", "SB66", "SB44", "SB88", "SB99"}) {
        msgs.clear();
        click(&w, button);
        EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("数据表未打开，请先查询！")}) << button;
    }
    // No button in either loop opens a browse window.
    EXPECT_EQ(find<TFllxsd1>(), nullptr);
}

TEST_F(BillWindowTest, UnauditAndDeleteFromTheList)
{
    TFxsgl1 &w = list();
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("dh"), d2));
    // Snapshot of the whole database; each refusal or cancel below must leave it equal.
    const QStringList before = everything();

    // Cancelled: nothing changes.
    msgs.answers = {Msg::Answer::Cancel};
    // The queued Cancel answers the confirmation, so no unaudit happens.
    click(&w, "SB44");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("确定要反审此单据么？")});
    EXPECT_EQ(everything(), before);

    msgs.clear();
    // With no answer queued the confirmation is accepted. The bill stays the current row, now
    // unaudited.
    click(&w, "SB44");
    EXPECT_EQ(w.dataset()->text(QStringLiteral("dh")), d2);
    EXPECT_EQ(w.dataset()->text(QStringLiteral("shbj")), QStringLiteral("未审核"));
    // Only d2 is taken back from member 1001; the figures still hold d0307's effect.
    EXPECT_EQ(rows("select ye, zxf, zjf from kh where bm = '1001'"), QStringList{"200|50|15"}); // 0307 stays
    EXPECT_EQ(rows("select kcsl from sp where txm = 'A001'"), QStringList{"10"});
    EXPECT_EQ(rows("select count(*) from xsfx where dh = :dh", {{":dh", d2}}), QStringList{"0"});
    // The unaudit leaves a ledger row of kind 反审 with the operator, next to the bill's cashier.
    EXPECT_EQ(rows("select zhidan, czy from xsglz, khls where xsglz.dh = :dh and khls.dh = :dh and khls.lx = '反审'",
                   {{":dh", d2}}),
              QStringList{"收银员甲|系统管理员"});
    msgs.clear();
    // A second unaudit of the same bill is refused with a message.
    click(&w, "SB44");
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("本单据已经反审！")});

    // A bill whose receivable has an audited receipt stays as it is.
    query([](TFcxxsd1 &) {});
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("dh"), d4));
    // An audited receipt against d4's receivable; its stored 100000 appears as 10.00 in the
    // refusal below.
    exec("insert into skfx (rq, dh, hybm, hymc, je, jsr, shbj) values "
         "('2024-03-09', 'XS202403060001', '1004', '50%_O''k', 100000, '李师傅', '已审核')");
    const QStringList held = everything();
    const std::pair<const char *, const char *> refusals[] = {
        {"SB44", "本单据的欠款已有审核的收款（日期2024-03-09，金额10.00，经办人李师傅），请先反审该收款！"},
        {"SB66", "已审核的单据不可删除，请先反审！"}};
    // Both refusals warn, and neither changes the database.
    for (const auto &[button, text] : refusals) {
        msgs.clear();
        click(&w, button);
        EXPECT_EQ(msgs.lastText(), QString::fromUtf8(text));
        EXPECT_EQ(msgs.messages.back().caption, QStringLiteral("警告"));
        EXPECT_EQ(everything(), held);
    }

    // Delete: asked with its reminder; a checked-out bill is refused.
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("dh"), d0307));
    msgs.clear();
    msgs.answers = {Msg::Answer::Cancel};
    // The first delete is cancelled at the confirmation. The second is confirmed, then refused
    // because d0307 is audited.
    click(&w, "SB66");
    EXPECT_EQ(msgs.texts(),
              QStringList{QStringLiteral("确定要删除此单据么？\r提醒：同时删除与本单对应的明细和欠款！")});
    EXPECT_EQ(everything(), held);
    msgs.clear();
    click(&w, "SB66");
    EXPECT_EQ(msgs.lastText(), QStringLiteral("已审核的单据不可删除，请先反审！"));
    EXPECT_EQ(everything(), held);
    // Taken back, it goes; the totals follow.
    click(&w, "SB44");
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("dh"), d0307));
    click(&w, "SB66");
    EXPECT_EQ(listed(), (QStringList{d2, d1, d4}));
    // What is left is d2, d1 and d4: quantity 1 + 1 + 1 = 3, amount 85 - 25 + 30 = 90.
    EXPECT_EQ(w.panelText(2), QStringLiteral("3"));
    EXPECT_EQ(w.panelText(3), QStringLiteral("90"));
    EXPECT_EQ(rows("select count(*) from xsglc where dh = :dh", {{":dh", d0307}}), QStringList{"0"});
    EXPECT_EQ(rows("select ye, zxf, zjf from kh where bm = '1001'"), QStringList{"200|0|10"});
}

// Un-auditing a bill from the bill list: the open consumption detail loses
// the bill's line and its totals with it.
TEST_F(BillWindowTest, TheOpenDetailFollowsAnUnauditWithItsTotals)
{
    // The consumption detail opened first lists d2 only, today's one audited bill.
    TFxsfx1 &detail = open<TFxsfx1>();
    ASSERT_EQ(shown(*detail.dataset(), {"dh"}), QStringList{d2});
    ASSERT_EQ(detail.panelText(2), QStringLiteral("1"));
    ASSERT_EQ(detail.panelText(4), QStringLiteral("85"));
    TFxsgl1 &w = list();
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("dh"), d2));
    click(&w, "SB44");
    ASSERT_EQ(w.dataset()->text(QStringLiteral("shbj")), QStringLiteral("未审核"));
    // Change notifications reach the detail only on flush. Without it the detail would still show
    // d2.
    Changes::hub().flush();
    EXPECT_EQ(detail.dataset()->recordCount(), 0);
    EXPECT_EQ(detail.panelText(2), QStringLiteral("0"));
    EXPECT_EQ(detail.panelText(4), QStringLiteral("0"));
}

// The browse window reads lines through a query of its own: the till's bill
// and the browsed bills leave each other alone.
TEST_F(BillWindowTest, TheTillAndTheBrowseWindowLeaveEachOthersLinesAlone)
{
    // The till holds an open, unposted bill with one B002 line that paging must not touch.
    openTill();
    till->jsr->setText(QStringLiteral("张师傅"));
    member(QStringLiteral("1001"), QStringLiteral("123"));
    scan("B002");
    const QString tillBill = till->billNumber();
    ASSERT_FALSE(tillBill.isEmpty());
    ASSERT_EQ(shown(till->lines(), {"dh", "txm"}), QStringList{tillBill + "|B002"});

    TFxsgl1 &w = list();
    query([](TFcxxsd1 &) {});
    ASSERT_TRUE(w.dataset()->first());
    click(&w, "SB55");
    TFllxsd1 *b = find<TFllxsd1>();
    ASSERT_NE(b, nullptr);
    // Snapshot of every posted line outside the till's bill.
    const QStringList posted = rows("select * from xsglc where dh <> :dh order by id", {{":dh", tillBill}});
    // From the first bill, three presses page d0307 to d2, d1 and d4. After each press the till's
    // lines are checked unchanged.
    for (int i = 0; i < 3; ++i) {
        b->BB3->click();
        EXPECT_EQ(shown(till->lines(), {"dh", "txm"}), QStringList{tillBill + "|B002"});
    }
    EXPECT_EQ(shown(b->lines(), {"dh", "txm"}), QStringList{d4 + "|B002"});

    // A line added and one deleted in the till: the browsed lines stay.
    scan("A001");
    EXPECT_EQ(shown(b->lines(), {"dh", "txm"}), QStringList{d4 + "|B002"});
    ASSERT_TRUE(till->lines().first());
    till->deleteLine();
    EXPECT_EQ(shown(till->lines(), {"dh", "txm"}), QStringList{tillBill + "|A001"});
    // Adding and deleting till lines touches no posted line of the other bills.
    EXPECT_EQ(rows("select * from xsglc where dh <> :dh order by id", {{":dh", tillBill}}), posted);
    EXPECT_EQ(shown(b->lines(), {"dh", "txm"}), QStringList{d4 + "|B002"});
}

} // namespace

namespace {

TEST_F(BillWindowTest, PrintsTheListedBillsWithTheListsTotals)
{
    TFxsgl1 &w = list();
    QStringList printed;
    // The preview is read and then rejected, so nothing is printed.
    Modal::setHandler([&](QDialog &d) {
        if (auto *p = qobject_cast<TFdyPreview1 *>(&d))
            printed = p->report().pages.value(0).texts();
        return int(QDialog::Rejected);
    });
    click(&w, "SB88");
    Modal::setHandler({});
    // The printout holds today's bills, d1's -25 and the list totals 2 and 60. d0307, from another
    // day, is absent.
    for (const QString &text : {QStringLiteral("示例美容美发店会员消费表"), d1, d2, QStringLiteral("赵六"),
                                QStringLiteral("-25"), QStringLiteral("2"), QStringLiteral("60")})
        EXPECT_TRUE(printed.contains(text)) << s(text) << " in " << s(printed.join(u','));
    EXPECT_FALSE(printed.contains(d0307));
}

} // namespace
