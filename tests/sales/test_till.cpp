// The till driven as an operator drives it: codes typed as a scanner types
// them, the checkout filled and confirmed, messages answered.
#include "tillfixture.h"

#include "members/Ukh1.h"
#include "reports/receiptport.h"
#include "reports/receipttext.h"
#include "support/privatecups.h"
#include "sales/Uxgxsmx1.h"
#include "sales/Uxzxs1.h"
#include "widgets/datagrid.h"
#include "widgets/moneyedit.h"
#include "widgets/picker.h"

#include <QCheckBox>
#include <QFileInfo>
#include <sys/stat.h>
#include <QPushButton>
#include <QToolButton>

namespace {

class TillTest : public ShopTest
{
protected:
    // Edits the current line with the line-edit dialog.
    void editLine(QToolButton *button, const char *sl, const char *jg = nullptr)
    {
        // The handler is installed before the click so that the modal opened by `button` is
        // answered by it, and it is cleared right after because it captures `sl` and `jg` by
        // reference. The edit is applied by clicking BitBtn1 inside the handler; the returned code
        // is only the modal's result.
        Modal::setHandler([&](QDialog &d) {
            // A reference dynamic_cast throws std::bad_cast if any other dialog opens, so the
            // wrong dialog fails the test rather than being answered.
            auto &e = dynamic_cast<TFxgxsmx1 &>(d);
            // A null `jg` leaves that field as the dialog filled it, so calls such as
            // editLine(SB3, "-1") change only sl.
            if (jg)
                e.jg->setText(QString::fromLatin1(jg));
            if (sl)
                e.sl->setText(QString::fromLatin1(sl));
            e.BitBtn1->click();
            return int(QDialog::Rejected);
        });
        button->click();
        Modal::setHandler({});
    }

    void selectLine(int row)
    {
        // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on
        // after a failed move.
        ASSERT_TRUE(till->lines().moveTo(row));
    }

    // Takes back the held bill of `dh` with the held-bill picker.
    void takeBack(const QString &dh)
    {
        // Same install, click and clear pattern as editLine, for the modal opened by BB2.
        Modal::setHandler([&](QDialog &d) {
            auto &p = dynamic_cast<TFxzxs1 &>(d);
            // The shared AQxsz1 cursor is moved to the wanted bill before xuan is clicked, so the
            // picker takes the bill that cursor stands on.
            EXPECT_TRUE(DM1->AQxsz1.locate(QStringLiteral("dh"), dh)) << s(dh);
            p.xuan->click();
            return int(QDialog::Rejected);
        });
        till->BB2->click();
        Modal::setHandler({});
    }

    // Each entry reads "txm|sl|jg" from the till's own lines dataset, in dataset order, which is
    // what the list comparisons in the tests match against.
    QStringList shownLines()
    {
        QStringList out;
        const Dataset &q = till->lines();
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, q.columnIndex("txm")).toText() + u'|' + q.valueAt(r, q.columnIndex("sl")).toText()
                       + u'|' + q.valueAt(r, q.columnIndex("jg")).toText();
        return out;
    }

    // Common start for most tests: a fresh till with jsr set, member 1001 given password 123, and
    // one A001 line.
    void sellA001To1001()
    {
        openTill();
        till->jsr->setText(QStringLiteral("张师傅"));
        member(QStringLiteral("1001"), QStringLiteral("123"));
        scan("A001");
    }
};

TEST_F(TillTest, AFreshTillShowsTheDefaultCustomerAndTheDaysNumber)
{
    // Two audited bills on consecutive days; only the later day's highest number should count for
    // the new bill.
    exec("insert into xsglz (dh, kdrq, shbj) values ('XS202403070005', '2024-03-07', '已审核'),"
         "('XS202403080003', '2024-03-08', '已审核')");
    openTill();
    // ...0003 is the highest of 2024-03-08, so the new number is ...0004; the 2024-03-07 bill is
    // ignored.
    EXPECT_EQ(s(till->dh->text()), "XS202403080004");
    EXPECT_EQ(s(till->ST1->text()), "新增");
    EXPECT_EQ(s(till->hybm->text()), "0");
    EXPECT_EQ(s(till->hymc->text()), "默认顾客");
    EXPECT_EQ(s(till->dj->text()), "无卡顾客");
    EXPECT_EQ(s(till->zk->text()), "1");
    EXPECT_EQ(till->DateTimePicker1->date(), QDate(2024, 3, 8));
    EXPECT_EQ(s(till->E1->text()), "0");
    EXPECT_EQ(s(till->E2->text()), "0");
}

// The road of a sale, end to end.
TEST_F(TillTest, TheRoadOfASale)
{
    openTill();
    till->jsr->setText(QStringLiteral("张师傅"));
    member(QStringLiteral("1001"), QStringLiteral("123"));
    EXPECT_EQ(s(till->hymc->text()), "王五");
    EXPECT_EQ(s(till->zk->text()), "0.85");
    EXPECT_EQ(s(till->ye->text()), "200");
    EXPECT_EQ(s(till->zjf->text()), "10");

    // For member 1001 with zk 0.85, A001 at 100 becomes 85.
    scan("A001"); // discountable: 85
    scan("B002"); // not discountable: 30
    scan("S003"); // service item: 42.5
    EXPECT_TRUE(till->txm->text().isEmpty());
    // Each scan clears txm and adds its own line in scan order.
    EXPECT_EQ(shownLines(), (QStringList{"A001|1|85", "B002|1|30", "S003|1|42.5"}));
    // B002 is brought back.
    selectLine(1);
    // SB3 with only sl given turns B002 into a return of one.
    editLine(till->SB3, "-1");
    EXPECT_EQ(shownLines(), (QStringList{"A001|1|85", "B002|-1|30", "S003|1|42.5"}));
    // Row 1 is B002, the line just set to −1.
    const QModelIndex red = till->DBGrid1->model()->index(1, 0);
    EXPECT_EQ(till->DBGrid1->model()->data(red, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(s(till->E1->text()), "1");
    // 97.5 is 85 − 30 + 42.5, with B002 counted negative.
    EXPECT_EQ(s(till->E2->text()), "97.5");
    EXPECT_EQ(s(till->bcjf->text()), "48"); // 8.5 - 3 + 42.5

    checkout([](TFzhaoling1 &z) {
        EXPECT_EQ(s(z.yse->text()), "97.5");
        EXPECT_EQ(s(z.zhifu->text()), "97.5"); // the card pays what the balance allows
        EXPECT_EQ(s(z.bcjf->text()), "48");
        // Splitting 97.5 into 50 and 47.5 leaves nothing to hand back, hence zhaoling 0.0.
        z.zhifu->setText("50");
        z.zhifu2->setText("47.5");
        EXPECT_EQ(s(z.zhaoling->text()), "0.0");
        z.BitBtn1->click();
    });
    // The message sink stays empty when posting raises no warning.
    EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());

    // skzf and xjzf take the 50 and 47.5 typed in the checkout.
    EXPECT_EQ(rows("select shbj, dh, kdrq, rq, jsr, hybm, hymc, hjsl, hjje, bcjf, ysje, skzf, xjzf from xsglz"),
              QStringList{"已审核|XS202403080001|2024-03-08|2024-03-08|张师傅|1001|王五|1|97.5|48|97.5|50|47.5"});
    // je is jg times sl and maoli is je minus cbje: for B002, 30 × −1 = −30 and −30 − (−12) = −18;
    // bcjf is je times jfjs, so −30 × 0.1 = −3.
    EXPECT_EQ(rows("select dh, bj, txm, sl, yjg, zk, jg, je, jfjs, bcjf, cbjg, cbje, maoli from xsglc order by id"),
              (QStringList{"XS202403080001|yz|A001|1|100|0.85|85|85|0.1|8.5|40|40|45",
                           "XS202403080001|yz|B002|-1|30|0.85|30|-30|0.1|-3|12|-12|-18",
                           "XS202403080001|yz|S003|1|50|0.85|42.5|42.5|1|42.5|0|0|42.5"}));
    EXPECT_EQ(rows("select dh, rq, hybm, hymc, jsr, lb, txm, sl, jg, je, cbjg, cbje, maoli from xsfx order by id"),
              (QStringList{"XS202403080001|2024-03-08|1001|王五|张师傅|洗护类|A001|1|85|85|40|40|45",
                           "XS202403080001|2024-03-08|1001|王五|张师傅|洗护类|B002|-1|30|-30|12|-12|-18",
                           "XS202403080001|2024-03-08|1001|王五|张师傅|服务类|S003|1|42.5|42.5|0|0|42.5"}));
    // kcje divided by kcsl matches cbjg: 360 / 9 = 40 for A001 and 72 / 6 = 12 for B002.
    EXPECT_EQ(rows("select txm, kcsl, kcje from sp order by id"),
              (QStringList{"A001|9|360", "B002|6|72", "S003|0|0"}));
    // ye 150 is 200 minus the 50 put on the card, and zjf 58 is 10 plus the 48 earned; zxf takes
    // the full 97.5.
    EXPECT_EQ(rows("select bm, ye, zxf, zjf from kh where bm = '1001'"), QStringList{"1001|150|97.5|58"});
    // No row is written to ysfx for this sale.
    EXPECT_TRUE(rows("select * from ysfx").isEmpty());

    // Ready for the next bill: same salesperson, default customer, next number.
    EXPECT_EQ(s(till->dh->text()), "XS202403080002");
    // After posting, the member fields go back to the default customer while jsr keeps its text.
    EXPECT_EQ(s(till->hymc->text()), "默认顾客");
    EXPECT_EQ(s(till->jsr->text()), "张师傅");
    EXPECT_TRUE(till->lines().isEmpty());
    EXPECT_EQ(s(till->E2->text()), "0");
}

TEST_F(TillTest, HeldBillsComeBackDeletedLinesReturnUntilSavedThenCheckOut)
{
    sellA001To1001();
    scan("B002");
    // BB5 saves the bill unaudited: 115 is 85 + 30, no xsfx rows are written, and the member's 200
    // and 10 stay untouched.
    till->BB5->click(); // hold
    EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
    EXPECT_EQ(rows("select shbj, dh, hjje from xsglz"), QStringList{"未审核|XS202403080001|115"});
    EXPECT_EQ(rows("select count(*) from xsfx"), QStringList{"0"});
    EXPECT_EQ(rows("select ye, zjf from kh where bm = '1001'"), QStringList{"200|10"});
    // Holding moves the till on to the next number.
    EXPECT_EQ(s(till->dh->text()), "XS202403080002");

    takeBack(QStringLiteral("XS202403080001"));
    EXPECT_EQ(s(till->ST1->text()), "修改");
    EXPECT_EQ(s(till->windowTitle()), "修改销售出库单");
    EXPECT_EQ(s(till->hymc->text()), "王五");
    EXPECT_EQ(shownLines(), (QStringList{"A001|1|85", "B002|1|30"}));
    // A saved line deleted: hidden now, back when the window closes unsaved.
    selectLine(0);
    // SB2 deletes the selected A001 line, which had already been saved with the held bill.
    till->SB2->click();
    EXPECT_EQ(shownLines(), QStringList{"B002|1|30"});
    EXPECT_EQ(s(till->E2->text()), "30");
    till->close();
    // Closing without saving restores the deleted line, so both rows are back with bj yz.
    EXPECT_EQ(rows("select txm, bj from xsglc order by id"), (QStringList{"A001|yz", "B002|yz"}));

    openTill();
    till->jsr->setText(QStringLiteral("张师傅"));
    takeBack(QStringLiteral("XS202403080001"));
    EXPECT_EQ(shownLines(), (QStringList{"A001|1|85", "B002|1|30"}));
    selectLine(1);
    // B002 is deleted this time and S003 added, so the posted bill should hold A001 and S003.
    till->SB2->click();
    scan("S003");
    till->mm->setText(QStringLiteral("123"));
    checkout([](TFzhaoling1 &z) {
        // 127.5 is 85 + 42.5.
        EXPECT_EQ(s(z.yse->text()), "127.5");
        z.BitBtn1->click();
    });
    EXPECT_EQ(rows("select shbj, dh, hjje, ysje, skzf, xjzf from xsglz"),
              QStringList{"已审核|XS202403080001|127.5|127.5|127.5|0"});
    // The deleted B002 row is gone for good once the bill is checked out, and the new S003 line is
    // stored with bj yz.
    EXPECT_EQ(rows("select txm, bj from xsglc order by id"), (QStringList{"A001|yz", "S003|yz"}));
    EXPECT_EQ(rows("select txm from xsfx order by id"), (QStringList{"A001", "S003"}));
    // 72.5 is 200 − 127.5, with the whole amount taken from the card.
    EXPECT_EQ(rows("select ye from kh where bm = '1001'"), QStringList{"72.5"});
    // Checkout returns the till to 新增 and to the first free number of the day.
    EXPECT_EQ(s(till->ST1->text()), "新增");
    EXPECT_EQ(s(till->dh->text()), "XS202403080002");
}

// Lines that were never saved never become saved lines of any bill.
TEST_F(TillTest, PendingLinesNeverBecomeSavedLinesOfAnotherBill)
{
    sellA001To1001();
    till->BB5->click(); // XS...0001 held with A001
    // The new bill on screen gets a pending line, then a held bill is taken.
    member(QStringLiteral("1001"), QStringLiteral("123"));
    scan("B002");
    takeBack(QStringLiteral("XS202403080001"));
    // A line added to the held bill and deleted again goes for good.
    scan("S003");
    // Row 1 is the S003 just scanned into the held bill.
    selectLine(1);
    till->SB2->click();
    EXPECT_EQ(shownLines(), QStringList{"A001|1|85"});
    till->mm->setText(QStringLiteral("123"));
    till->BB5->click(); // held again
    // The held bill keeps only its own A001; B002 stays marked dz under ...0002 and never moves to
    // ...0001, and the deleted S003 leaves no row.
    EXPECT_EQ(rows("select dh, txm, bj from xsglc order by id"),
              (QStringList{"XS202403080001|A001|yz", "XS202403080002|B002|dz"}));
    // The new bill shows its pending line again; closing drops it.
    EXPECT_EQ(s(till->dh->text()), "XS202403080002");
    EXPECT_EQ(shownLines(), QStringList{"B002|1|30"});
    till->close();
    // Closing the till removes the dz row of the bill on screen.
    EXPECT_EQ(rows("select dh, txm, bj from xsglc order by id"), QStringList{"XS202403080001|A001|yz"});
}

// A held bill is saved by its number even after another window moved or
// re-queried the shared header query.
TEST_F(TillTest, AHeldBillIsFoundByItsNumber)
{
    sellA001To1001();
    till->BB5->click();
    member(QStringLiteral("1001"), QStringLiteral("123"));
    scan("B002");
    // Two held bills exist now: ...0001 with A001 and ...0002 with B002.
    till->BB5->click();
    takeBack(QStringLiteral("XS202403080001"));
    Dataset &headers = DM1->AQxsz1;
    // Re-opening the shared header query in reverse order leaves its cursor off the taken-back
    // bill, so checkout has to find ...0001 by its number.
    headers.setStatement(QStringLiteral("select * from xsglz order by id desc"));
    ASSERT_TRUE(headers.open());
    till->mm->setText(QStringLiteral("123"));
    checkout([](TFzhaoling1 &z) { z.BitBtn1->click(); });
    // Only ...0001 is audited, with its own 85; ...0002 stays held at 30.
    EXPECT_EQ(rows("select dh, shbj, hjje from xsglz order by dh"),
              (QStringList{"XS202403080001|已审核|85", "XS202403080002|未审核|30"}));
}

TEST_F(TillTest, ConfirmingTwicePostsOnce)
{
    sellA001To1001();
    checkout([](TFzhaoling1 &z) {
        // Two clicks and a Return in zhifu all try to confirm; the counts of one header and one
        // xsfx row show only the first posted.
        z.BitBtn1->click();
        z.BitBtn1->click();
        QTest::keyClick(z.zhifu, Qt::Key_Return);
    });
    EXPECT_EQ(rows("select count(*) from xsglz"), QStringList{"1"});
    EXPECT_EQ(rows("select count(*) from xsfx"), QStringList{"1"});
    // 115 is 200 − 85, taken once.
    EXPECT_EQ(rows("select ye, zxf from kh where bm = '1001'"), QStringList{"115|85"});
}

TEST_F(TillTest, AtTheDailyLimitNoSecondBillIsSavedUnderTheOldNumber)
{
    // With ...9998 already used, the bill opened next gets ...9999, the last number of the day.
    exec("insert into xsglz (dh, kdrq, shbj) values ('XS202403089998', '2024-03-08', '已审核')");
    sellA001To1001();
    ASSERT_EQ(s(till->dh->text()), "XS202403089999");
    checkout([](TFzhaoling1 &z) { z.BitBtn1->click(); });
    EXPECT_EQ(s(msgs.lastText()), "每天录入不可超过9999单！");
    // The ...9999 sale itself is booked (one xsfx row); the message concerns the number after it.
    EXPECT_EQ(rows("select count(*) from xsfx"), QStringList{"1"});
    // The till closed with the checkout.
    EXPECT_FALSE(till->isVisible());
}

// The bill is saved first and printed after: a port that is missing or does
// not answer leaves the bill booked, says what failed and how to reprint,
// and the checkout closes as after any sale.
TEST_F(TillTest, AFailedPrintLeavesTheBillBookedAndSaysSo)
{
    // dy selects the 并口小票 receipt path, and reopenSettings reloads the settings so the till sees
    // the change.
    exec("update danwei set dy = '并口小票'");
    ASSERT_TRUE(DM1->reopenSettings());
    // Bounds the wait on the port to 500 ms so the case with the unanswering port finishes
    // quickly.
    ReceiptPort::setTimeoutMs(500);
    const QString fifo = db.folder() + QStringLiteral("/lp0");
    // A FIFO that nothing reads, used by the case that expects the no-response message.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const struct
    {
        QString port;
        const char *says;
    } cases[] = {
        {db.folder() + QStringLiteral("/no/such/port"), "找不到小票打印机"},
        {fifo, "小票打印机没有响应"},
    };
    // Each case runs its own sale, so every case checks a freshly numbered bill.
    for (const auto &c : cases) {
        sellA001To1001();
        const QString dh = till->dh->text();
        ReceiptText::setPortPath(c.port);
        bool posted = false;
        msgs.clear();
        checkout([&](TFzhaoling1 &z) {
            // CheckBox1 is checked so confirming is followed by the print attempt that this case
            // expects to fail.
            z.CheckBox1->setChecked(true);
            z.BitBtn1->click();
            // isPosted is read inside the handler while the checkout dialog still exists.
            posted = z.isPosted();
        });
        EXPECT_TRUE(posted) << c.says;
        // The bill is audited even though printing failed.
        EXPECT_EQ(rows("select shbj from xsglz where dh = :dh", {{":dh", dh}}), QStringList{"已审核"});
        const QString said = msgs.lastText();
        EXPECT_TRUE(said.startsWith(QStringLiteral("单据 %1 已保存，但小票没有打印：%2").arg(dh, QString::fromUtf8(c.says))))
            << s(said);
        EXPECT_TRUE(said.contains(QStringLiteral("补打"))) << s(said);
        // A path that does not exist must not be created as a regular file by the print attempt.
        EXPECT_FALSE(QFileInfo(c.port).isFile()) << "the port is never created as a file";
    }
    // Both static settings are reset so later tests use the default port and timeout.
    ReceiptText::setPortPath({});
    ReceiptPort::setTimeoutMs(0);
}

// Through the print service: the receipt comes out on the receipt printer,
// one page the roll's width; a queue that refuses jobs or a service that is
// not running leaves the bill booked and says so.
TEST_F(TillTest, ReceiptsThroughThePrintServiceNeverStopTheSale)
{
    // A private CUPS instance with one queue named roll of 58x210mm media; the till is pointed at
    // it through dy and xpdyj.
    PrivateCups cups;
    QString error;
    ASSERT_TRUE(cups.start(&error)) << s(error);
    ASSERT_TRUE(cups.addQueue(QStringLiteral("roll"), &error, QStringLiteral("58x210mm"))) << s(error);
    exec("update danwei set dy = 'USB口小票1', xpdyj = 'roll'");
    ASSERT_TRUE(DM1->reopenSettings());
    const struct
    {
        const char *what;
        std::function<void()> arrange;
        // The cases run in order and their arrange steps are never undone: rejection stays in
        // force and the service stays stopped, so the printing case has to come first.
        const char *says; // empty: printed
    } cases[] = {
        {"printing", [] {}, ""},
        {"refusing jobs", [&] { ASSERT_TRUE(cups.admin(QStringLiteral("cupsreject"), {QStringLiteral("roll")})); },
         "打印机“roll”现在不接受打印任务"},
        {"service stopped", [&] { cups.stop(); }, "系统的打印服务（CUPS）没有运行"},
    };
    for (const auto &c : cases) {
        c.arrange();
        sellA001To1001();
        const QString dh = till->dh->text();
        bool posted = false;
        msgs.clear();
        checkout([&](TFzhaoling1 &z) {
            z.CheckBox1->setChecked(true);
            // SpeedButton1 puts the remainder in cash before confirming.
            z.SpeedButton1->click(); // what the card does not cover, in cash
            z.BitBtn1->click();
            posted = z.isPosted();
        });
        EXPECT_TRUE(posted) << c.what;
        EXPECT_EQ(rows("select shbj from xsglz where dh = :dh", {{":dh", dh}}), QStringList{"已审核"}) << c.what;
        // An empty says means the receipt is expected to print with no message.
        if (!*c.says) {
            EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
            cups_job_t *jobs = nullptr;
            // The printing case runs first on a fresh queue, so exactly one job exists;
            // cupsFreeJobs releases the array that cupsGetJobs2 filled.
            const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "roll", 0, CUPS_WHICHJOBS_ALL);
            ASSERT_EQ(n, 1);
            EXPECT_EQ(s(QString::fromUtf8(jobs[0].title)), s(QStringLiteral("消费单 ") + dh));
            const int job = jobs[0].id;
            cupsFreeJobs(n, jobs);
            const PrivateCups::Pdf pdf = cups.printed(QStringLiteral("roll"), job);
            EXPECT_EQ(pdf.pages, 1);
            // The printed PDF must be a single page of the roll's 58 mm width, within 0.6 mm.
            EXPECT_NEAR(pdf.pageMm.width(), 58, 0.6);
        } else {
            EXPECT_TRUE(msgs.lastText().startsWith(
                QStringLiteral("单据 %1 已保存，但小票没有打印：%2").arg(dh, QString::fromUtf8(c.says))))
                << c.what << ": " << s(msgs.lastText());
        }
    }
}

TEST_F(TillTest, ChecksBeforeSavingStopWithTheirMessage)
{
    openTill();
    // Every case must stop both BB5 and BB4 with the same message, and no header may be written by
    // any of them.
    struct Case
    {
        const char *jsr, *card, *password;
        bool line;
        const char *message;
    } cases[] = {
        // First, while the bill has no pending line ("开单" shows them again).
        {"张师傅", "1001", "123", false, "明细不可为空！"},
        {"", "1001", "123", true, "业务员不可为空！"},
        {"张师傅", "9999", "", false, "会员不可为空！"},
        {"张师傅", "1001", "12", true, "卡密码不正确，请重新录入！"},
        {"张师傅", "1002", "", false, "该会员卡不可用！"},
    };
    for (const Case &c : cases) {
        // newButton starts every case on a fresh bill, so lines from an earlier case do not carry
        // over.
        till->newButton->click();
        member(QString::fromLatin1(c.card), QString::fromLatin1(c.password));
        if (c.line) {
            till->txm->setText(QStringLiteral("A001"));
            // addLine is called directly after setting txm, adding the line without a Return key
            // press.
            till->addLine();
        }
        till->jsr->setText(QString::fromUtf8(c.jsr));
        msgs.clear();
        till->BB5->click();
        EXPECT_EQ(s(msgs.lastText()), c.message);
        msgs.clear();
        till->BB4->click();
        EXPECT_EQ(s(msgs.lastText()), c.message);
    }
    // None of the refused attempts left a header behind.
    EXPECT_EQ(rows("select count(*) from xsglz"), QStringList{"0"});
}

TEST_F(TillTest, AMemberChangeRepricesTheLinesAndUnknownCodesAddNothing)
{
    openTill();
    scan("A001");
    scan("B002");
    // The default customer pays full price: 100 and 30.
    EXPECT_EQ(shownLines(), (QStringList{"A001|1|100", "B002|1|30"}));
    EXPECT_EQ(s(till->bcjf->text()), "0"); // the default customer earns nothing
    member(QStringLiteral("1001"));
    EXPECT_EQ(shownLines(), (QStringList{"A001|1|85", "B002|1|30"}));
    // 11.5 is 85 × 0.1 + 30 × 0.1; B002 keeps 30 because it is not discounted.
    EXPECT_EQ(s(till->bcjf->text()), "11.5");
    // maoli is je − cbje: 85 − 40 = 45 and 30 − 12 = 18.
    EXPECT_EQ(rows("select cbje, maoli from xsglc order by id"), (QStringList{"40|45", "12|18"}));

    // Codes and card numbers that find nothing break nothing.
    const QString odd[] = {QStringLiteral("A001' or '1'='1"), QStringLiteral("%"), QStringLiteral("_001"),
                           QString(200, u'9'), QStringLiteral("\"; drop table sp; --")};
    for (const QString &code : odd) {
        msgs.clear();
        till->txm->setText(code);
        // Typing alone fills nothing: ppgg stays empty for every odd code.
        EXPECT_TRUE(till->ppgg->text().isEmpty()) << s(code);
        QTest::keyClick(till->txm, Qt::Key_Return);
        EXPECT_EQ(s(msgs.lastText()), "商品不可为空！");
    }
    for (const QString &card : odd) {
        till->hybm->setText(card);
        EXPECT_TRUE(till->hymc->text().isEmpty()) << s(card);
        // An unmatched card leaves zk at 1 and ye at 0.
        EXPECT_EQ(s(till->zk->text()), "1");
        EXPECT_EQ(s(till->ye->text()), "0");
        msgs.clear();
        till->SpeedButton3->click();
        EXPECT_EQ(s(msgs.lastText()), "会员不可为空！");
    }
    // The two earlier lines survive all the failed inputs unchanged, and sp still has its three
    // rows.
    EXPECT_EQ(shownLines(), (QStringList{"A001|1|100", "B002|1|30"}));
    EXPECT_EQ(rows("select count(*) from sp"), QStringList{"3"});
}

TEST_F(TillTest, LineEditsFollowTheRewrittenPriceAndGiveNoPointsWithoutACard)
{
    openTill(); // default customer, level "无卡顾客"
    scan("A001");
    // Price 8.495 is stored as 8.5, so je is 2 × 8.5 = 17, cbje 2 × 40 = 80 and maoli 17 − 80 =
    // −63; bcjf stays 0 without a card.
    editLine(till->SB4, "2", "8.495");
    EXPECT_EQ(rows("select sl, jg, je, bcjf, cbje, maoli from xsglc"), QStringList{"2|8.5|17|0|80|-63"});
    // A quantity of 0 is refused when changing the quantity, taken when
    // changing the price.
    msgs.clear();
    // SB3 refuses sl 0, while the same value through SB4 is stored and gives je 0.
    editLine(till->SB3, "0");
    EXPECT_EQ(s(msgs.lastText()), "数量不可为0！");
    editLine(till->SB4, "0");
    EXPECT_EQ(rows("select sl, je from xsglc"), QStringList{"0|0"});

    member(QStringLiteral("1001"));
    editLine(till->SB3, "3", "10");
    // With member 1001, bcjf is 30 × 0.1 = 3 for sl 3 at jg 10.
    EXPECT_EQ(rows("select sl, jg, je, bcjf from xsglc"), QStringList{"3|10|30|3"});
    EXPECT_EQ(s(till->E2->text()), "30");
}

// Other windows move the shared line query (the bill browser shows another
// bill's lines on it): the till's member change, line buttons and checkout
// still reach only the till's own bill.
TEST_F(TillTest, TheSharedLineQueryOnAnotherBillIsNeverWrittenThrough)
{
    sellA001To1001();
    checkout([](TFzhaoling1 &z) { z.BitBtn1->click(); });
    const QString posted = QStringLiteral("XS202403080001");
    // Snapshot of every row of the posted bill in the four tables, compared again after the till
    // has worked with the shared query moved.
    const auto postedRows = [&] {
        QStringList all;
        for (const char *t : {"xsglz", "xsglc", "xsfx", "ysfx"})
            all << rows(QStringLiteral("select * from %1 where dh = :dh order by id").arg(QString::fromLatin1(t)),
                        {{":dh", posted}});
        return all;
    };
    const QStringList before = postedRows();
    const QStringList member1001 = rows("select * from kh where bm = '1001'");
    Dataset &shared = DM1->AQxsc1;
    // Points the shared AQxsc1 at the posted bill's single line, as another window might.
    const auto standOnPosted = [&] {
        shared.setStatement(QStringLiteral("select * from xsglc where dh = 'XS202403080001' order by id"));
        ASSERT_TRUE(shared.open());
        ASSERT_EQ(shared.recordCount(), 1);
    };

    member(QStringLiteral("1001"), QStringLiteral("123"));
    scan("A001");
    scan("B002");
    standOnPosted();
    // Repricing for 1003 touches only ...0002's lines; the posted bill's row under the shared
    // cursor is left alone.
    member(QStringLiteral("1003")); // level "无卡顾客", discount 1: the lines are priced again
    EXPECT_EQ(rows("select txm, jg, je, bcjf from xsglc where dh = 'XS202403080002' order by id"),
              (QStringList{"A001|100|100|0", "B002|30|30|0"}));
    standOnPosted();
    msgs.clear();
    till->SB2->click(); // delete the line the grid stands on: another bill's
    // SB2 refuses a line from another bill and names the till's own number.
    EXPECT_EQ(s(msgs.lastText()), "该明细不属于单据XS202403080002，未作改动！");
    standOnPosted();
    checkout([](TFzhaoling1 &z) {
        // 130.0 is 100 + 30 at discount 1.
        EXPECT_EQ(s(z.yse->text()), "130.0");
        z.zhifu->setText(QStringLiteral("0"));
        z.zhifu2->setText(QStringLiteral("130"));
        z.BitBtn1->click();
    });
    EXPECT_EQ(postedRows(), before);
    EXPECT_EQ(rows("select * from kh where bm = '1001'"), member1001);
    EXPECT_EQ(rows("select hjsl, hjje, bcjf, hybm from xsglz where dh = 'XS202403080002'"),
              QStringList{"2|130|0|1003"});
    // The same sums of the lines, as stored (scaled by 10000).
    EXPECT_EQ(rows("select sum(sl), sum(je), sum(bcjf) from xsglc where dh = 'XS202403080002'"),
              QStringList{"20000|1300000|0"});
    // Member 1003's zxf gets the whole 130.
    EXPECT_EQ(rows("select zxf from kh where bm = '1003'"), QStringList{"130"});
    EXPECT_TRUE(rows("select * from ysfx where dh = 'XS202403080002'").isEmpty());
}

// A sale at the till looks members and goods up on statements of its own:
// the member list open beside it keeps its rows and its count.
TEST_F(TillTest, ASaleLeavesTheOpenMemberListAsItWas)
{
    // The member list window is open through the whole sale; its AQkh1 rows and its panel-1 text
    // are compared before and after.
    TFkh1 list;
    const auto shown = [] {
        QStringList out;
        const Dataset &q = DM1->AQkh1;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, q.columnIndex("bm")).toText() + u'|' + q.valueAt(r, q.columnIndex("mc")).toText();
        return out;
    };
    const QStringList members = shown();
    ASSERT_EQ(members.size(), 4); // the default customer and three members
    const QString count = list.panelText(1);
    // AQsp1 is opened on all goods so its count of 3 can be checked after the sale.
    DM1->AQsp1.setStatement(QStringLiteral("select * from sp order by id"));
    ASSERT_TRUE(DM1->AQsp1.open());

    sellA001To1001();
    member(QStringLiteral("1003"));
    scan("B002");
    checkout([](TFzhaoling1 &z) {
        z.SpeedButton1->click(); // the rest in cash
        z.BitBtn1->click();
    });
    EXPECT_EQ(rows("select count(*) from xsglz where shbj = '已审核'"), QStringList{"1"});

    EXPECT_EQ(shown(), members);
    EXPECT_EQ(list.panelText(1), count);
    EXPECT_EQ(DM1->AQsp1.recordCount(), 3);
}

// An earlier run that ended without closing the till (a crash, a power cut)
// left pending and deleted lines: the next opening puts them right.
TEST_F(TillTest, OpeningMendsWhatAnInterruptedRunLeft)
{
    // Leftover state: a held ...070003 with one ds line and one dz line, an orphan dz line of
    // ...070009, and a dz line under today's first number.
    exec("insert into xsglz (shbj, dh, kdrq, hybm) values ('未审核', 'XS202403070003', '2024-03-07', '1001')");
    // sl and je are stored scaled by 10000, so 10000 is one piece and 850000 is 85.
    exec("insert into xsglc (dh, bj, txm, sl, je) values ('XS202403070003', 'ds', 'A001', 10000, 850000),"
         "('XS202403070003', 'dz', 'B002', 10000, 300000), ('XS202403070009', 'dz', 'A001', 10000, 1000000),"
         "('XS202403080001', 'dz', 'S003', 10000, 500000)");
    exec("update xsglc set yjg = 500000, jg = 500000, zkbj = '打折', jfjs = 10000 where txm = 'S003'");
    openTill();
    ASSERT_EQ(s(till->dh->text()), "XS202403080001");
    // After opening, the ds line of the held bill is yz again, the other bills' dz lines are gone,
    // and only the current number's dz line remains.
    EXPECT_EQ(rows("select dh, txm, bj from xsglc order by id"),
              (QStringList{"XS202403070003|A001|yz", "XS202403080001|S003|dz"}));
    // The number's own pending line is shown, as before the interruption.
    EXPECT_EQ(shownLines(), QStringList{"S003|1|50"});
    EXPECT_EQ(s(till->E2->text()), "50");
}

// A line's colour says only whether it is a return: the same in a new bill
// and in a held bill taken back.
TEST_F(TillTest, HeldLinesKeepTheColoursOfANewBill)
{
    sellA001To1001();
    scan("B002"); // not discounted
    scan("S003");
    selectLine(2);
    // Row 2 is S003, now a return.
    editLine(till->SB3, "-1");
    const auto colours = [this] {
        QStringList out;
        QAbstractItemModel *model = till->DBGrid1->model();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                out << model->index(r, 0).data().toString() + u':'
                           + model->index(r, c).data(Qt::ForegroundRole).value<QColor>().name();
        return out;
    };
    const QStringList fresh = colours();
    // 18 entries are three rows times six columns.
    ASSERT_EQ(fresh.size(), 18);
    EXPECT_EQ(fresh.filter(QStringLiteral("#ff0000")).size(), 6) << s(fresh.join(u' '));
    EXPECT_TRUE(fresh.filter(QStringLiteral("S003:#ff0000")).size() == 6);
    till->BB5->click(); // hold
    takeBack(QStringLiteral("XS202403080001"));
    // After holding and taking back, every cell keeps the colour it had in the new bill.
    EXPECT_EQ(colours(), fresh);
}

TEST_F(TillTest, LineButtonsWithoutLinesWarn)
{
    openTill();
    till->SB2->click();
    EXPECT_EQ(s(msgs.lastText()), "没有明细可删除！");
    // The warning caption is 警告.
    EXPECT_EQ(msgs.messages.back().caption.toStdString(), "警告");
    till->SB3->click();
    EXPECT_EQ(s(msgs.lastText()), "没有明细可修改！");
    // F12 in txm gives the same warning as SB3.
    QTest::keyClick(till->txm, Qt::Key_F12);
    EXPECT_EQ(s(msgs.lastText()), "没有明细可修改！");
}

} // namespace

namespace {

// Reuses TillTest's helpers under its own test group.
class PickerTest : public TillTest
{
};

TEST_F(PickerTest, SalespersonAndMemberComeFromTheirPickers)
{
    openTill();
    // One handler answers both pickers, telling them apart by objectName; each locates its row,
    // checks the mark tjxs and chooses.
    Modal::setHandler([](QDialog &d) {
        auto &p = dynamic_cast<Picker &>(d);
        if (d.objectName() == QStringLiteral("TFyg2"))
            EXPECT_TRUE(p.dataset()->locate(QStringLiteral("xm"), QStringLiteral("张师傅")));
        else
            EXPECT_TRUE(p.dataset()->locate(QStringLiteral("bm"), QStringLiteral("1001")));
        EXPECT_EQ(s(p.mark()), "tjxs");
        p.choose();
        return int(QDialog::Accepted);
    });
    QTest::keyClick(till->jsr, Qt::Key_Return); // empty: the employee picker
    // Backspace empties hybm from its default 0, so the Return that follows reaches the
    // empty-field path.
    QTest::keyClick(till->hybm, Qt::Key_Backspace);
    QTest::keyClick(till->hybm, Qt::Key_Return); // empty: the member picker
    Modal::setHandler({});
    EXPECT_EQ(s(till->jsr->text()), "张师傅");
    EXPECT_EQ(s(till->hybm->text()), "1001");
    EXPECT_EQ(s(till->hymc->text()), "王五");
}

TEST_F(PickerTest, EveryChoiceInTheGoodsPickerAddsALine)
{
    openTill();
    // The goods picker stays open while choices are made; each choose adds a line at the price for
    // the current customer.
    till->SpeedButton3->click();
    auto *picker = qobject_cast<Picker *>(till->goodsPicker());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(s(picker->mark()), "tjxs");
    ASSERT_TRUE(picker->dataset()->locate(QStringLiteral("txm"), QStringLiteral("A001")));
    for (int i = 0; i < 3; ++i)
        picker->choose();
    ASSERT_TRUE(picker->dataset()->locate(QStringLiteral("txm"), QStringLiteral("B002")));
    picker->choose();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(shownLines(), (QStringList{"A001|1|100", "A001|1|100", "A001|1|100", "B002|1|30"}));
    EXPECT_EQ(s(till->E1->text()), "4");
    EXPECT_EQ(s(till->bcjf->text()), "0"); // the default customer earns no points

    member(QStringLiteral("1001"), QStringLiteral("123"));
    ASSERT_TRUE(picker->dataset()->locate(QStringLiteral("txm"), QStringLiteral("B002")));
    // After member 1001 is set, earlier lines are repriced too, which the bcjf total reflects.
    picker->choose(); // not discountable: full price
    EXPECT_EQ(shownLines().last(), "B002|1|30");
    EXPECT_EQ(s(till->bcjf->text()), "31.5"); // re-priced for the member: 3 x 8.5 + 3 + 3
    // Opening it again brings the same picker forward; closing the till closes it.
    till->SpeedButton3->click();
    EXPECT_EQ(till->goodsPicker(), picker);
    // The guard turns null if the picker is deleted; processEvents lets any deferred close or
    // delete run before the check.
    QPointer<QWidget> guard(picker);
    till->close();
    QApplication::processEvents();
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

} // namespace

namespace {

class HeldPickerTest : public TillTest
{
};

TEST_F(HeldPickerTest, FiltersByCardNameAndDateAndListsOnlyHeldBills)
{
    // Three held bills and one audited bill; the audited one must never be listed.
    exec("insert into xsglz (dh, kdrq, rq, hybm, hymc, shbj) values "
         "('XS202401010001', '2024-01-01', '2024-01-01', '1120', '张三', '未审核'),"
         "('XS202403010001', '2024-03-01', '2024-03-01', '5125', '王五', '未审核'),"
         "('XS202403050001', '2024-03-05', '2024-03-05', '3300', '李%四', '未审核'),"
         "('XS202403060001', '2024-03-06', '2024-03-06', '1212', '赵六', '已审核')");
    openTill();
    QStringList listed;
    auto listedBills = [] {
        QStringList out;
        for (int r = 0; r < DM1->AQxsz1.recordCount(); ++r)
            out << DM1->AQxsz1.valueAt(r, DM1->AQxsz1.columnIndex("dh")).toText();
        return out;
    };
    Modal::setHandler([&](QDialog &d) {
        auto &p = dynamic_cast<TFxzxs1 &>(d);
        // Defaults: CheckBox1 off, and the dates run from one month before 2024-03-08 up to that
        // day.
        EXPECT_FALSE(p.CheckBox1->isChecked());
        EXPECT_EQ(p.DateTimePicker1->date(), QDate(2024, 2, 8));
        EXPECT_EQ(p.DateTimePicker2->date(), QDate(2024, 3, 8));
        EXPECT_EQ(listedBills(), (QStringList{"XS202401010001", "XS202403010001", "XS202403050001"}));
        // 12 keeps the bills whose hybm contains it, 1120 and 5125, and drops 3300.
        p.Edit1->setText(QStringLiteral("12"));
        p.runQuery();
        EXPECT_EQ(listedBills(), (QStringList{"XS202401010001", "XS202403010001"}));
        p.Edit1->clear();
        // % is matched literally, so only 李%四 is listed.
        p.Edit2->setText(QStringLiteral("%"));
        p.runQuery();
        EXPECT_EQ(listedBills(), QStringList{"XS202403050001"});
        p.Edit2->clear();
        // With CheckBox1 on, the date range applies and the 2024-01-01 bill drops out.
        p.CheckBox1->setChecked(true);
        p.runQuery();
        EXPECT_EQ(listedBills(), (QStringList{"XS202403010001", "XS202403050001"}));
        // A "from" later than "to" moves "to" along.
        p.DateTimePicker1->setDate(QDate(2024, 4, 1));
        EXPECT_EQ(p.DateTimePicker2->date(), QDate(2024, 4, 1));
        p.runQuery();
        msgs.clear();
        // With nothing listed, choose fails and warns.
        EXPECT_FALSE(p.choose());
        EXPECT_EQ(s(msgs.lastText()), "没有单据可选择！");
        return int(QDialog::Rejected);
    });
    QTest::keyClick(till->txm, Qt::Key_F5);
    Modal::setHandler({});
    // Cancelling the picker leaves the till in 新增.
    EXPECT_EQ(s(till->ST1->text()), "新增");
}

TEST_F(HeldPickerTest, NewBillShowsTheUnsavedLinesOfItsNumberAgain)
{
    sellA001To1001();
    scan("B002");
    till->newButton->click();
    // Nothing was saved, so newButton keeps ...0001 and shows its pending lines again.
    EXPECT_EQ(s(till->dh->text()), "XS202403080001");
    EXPECT_EQ(shownLines(), (QStringList{"A001|1|100", "B002|1|30"})); // priced again for the default customer
    // 130 is 100 + 30 at full price, and jsr is cleared.
    EXPECT_EQ(s(till->E2->text()), "130");
    EXPECT_TRUE(till->jsr->text().isEmpty());
}

} // namespace
