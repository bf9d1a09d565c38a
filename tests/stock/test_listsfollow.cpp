// The stock lists follow what the rules post: after a purchase the open
// stock list shows the new stock and totals, another program's commit reaches
// it through the change watch, a long list offers "刷新", and a purchase dated
// outside the purchase list's conditions is shown once saved from it.
#include "windowfixture.h"

#include "db/changes.h"
#include "stock/Ucgfx1.h"
#include "stock/Ukcfx1.h"
#include "stock/Ustockline.h"
#include "stock/stockposting.h"

#include <QDateEdit>
#include <QFrame>
#include <QPushButton>

namespace {

using TestSupport::type;

// Stock window tests whose helpers build a purchase posting and read back what the open list
// holds, as against what the database holds.
class StockListsFollowTest : public StockWindowTest
{
protected:
    // Every stock list here opens with these same settings.
    static TFkcfx1::Settings settings() { return {QStringLiteral("系统管理员"), false, true}; }

    // Ten of A001 at 2 from 丽华公司, dated `rq`.
    static StockPosting::Line purchase(const char *rq)
    {
        // Ten at 2 makes an amount of 20. A001 starts at 10 here, so each posting takes the shown
        // stock to 20.
        StockPosting::Line l;
        l.rq = QString::fromLatin1(rq);
        l.who = QStringLiteral("丽华公司");
        l.jsr = QStringLiteral("张师傅");
        l.lb = QStringLiteral("洗护类");
        l.txm = QStringLiteral("A001");
        l.ppgg = QStringLiteral("洗发水");
        l.dw = QStringLiteral("瓶");
        l.jg = Money::fromInt(2);
        l.sl = Money::fromInt(10);
        return l;
    }
    // Reads the list's own dataset rather than the database, so a stale list still shows its old
    // figure. Returns an empty string when the code is not listed.
    static QString shownStock(const ListWindow &w, const char *txm)
    {
        const Dataset &q = *w.dataset();
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.valueAt(r, q.columnIndex(QStringLiteral("txm"))).toText() == QLatin1String(txm))
                return q.valueAt(r, q.columnIndex(QStringLiteral("kcsl"))).toMoney().toShort();
        return {};
    }
    // The named frame must exist among the window's children, as the pointer is used unchecked.
    static bool barShown(const ListWindow &w, const char *name)
    {
        return !w.findChild<QFrame *>(QString::fromLatin1(name))->isHidden();
    }
};

// The cursor is put on B002 first so the last check can show that the reread keeps the current
// row.
TEST_F(StockListsFollowTest, TheStockListFollowsAPurchasePostedElsewhereKeepingItsRow)
{
    Changes::hub().flush();
    TFkcfx1 w(settings());
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("txm"), QStringLiteral("B002")));
    ASSERT_EQ(w.panelText(2), QStringLiteral("15"));

    // Posted on the list's own connection, so flushing the hub delivers the change; panel 2 goes
    // from 15 to 25 with the ten bought.
    ASSERT_TRUE(StockPosting::addPurchase(c(), purchase("2024-03-08")).ok());
    Changes::hub().flush();
    EXPECT_EQ(shownStock(w, "A001"), QStringLiteral("20"));
    EXPECT_EQ(w.panelText(2), QStringLiteral("25"));
    EXPECT_EQ(w.panelText(4), QStringLiteral("63"));
    EXPECT_EQ(w.dataset()->text(QStringLiteral("txm")), QStringLiteral("B002"));
}

// With an interval of 3600000 ms the watch's own timing does not come into play during the test;
// it is polled by hand.
TEST_F(StockListsFollowTest, AnotherProgramsCommitReachesTheListThroughTheWatch)
{
    Changes::hub().flush();
    ChangeWatch watch(c(), 3600000); // looked at by hand below
    TFkcfx1 w(settings());
    {
        // Another program on the same file: its commit is not announced here.
        Connection other(db.path());
        ASSERT_TRUE(other.open());
        // The blocker keeps the commit from being announced through the hub, so only the watch can
        // notice it.
        QSignalBlocker quiet(&Changes::hub());
        ASSERT_TRUE(StockPosting::addPurchase(other, purchase("2024-03-08")).ok());
        Changes::hub().flush();
    }
    // Still 10: the list has heard nothing of the other connection's commit.
    EXPECT_EQ(shownStock(w, "A001"), QStringLiteral("10"));
    EXPECT_TRUE(watch.poll());
    Changes::hub().flush();
    EXPECT_EQ(shownStock(w, "A001"), QStringLiteral("20"));
    EXPECT_EQ(w.panelText(2), QStringLiteral("25"));
    EXPECT_FALSE(watch.poll()); // nothing more
}

TEST_F(StockListsFollowTest, ALongListOffersToRefreshInsteadOfRereading)
{
    Changes::hub().flush();
    const int limit = ListWindow::rereadLimit();
    // The reread limit is process-wide; at 1 the list counts as long, and it is set back at the
    // end so later tests get the old limit.
    ListWindow::setRereadLimit(1);
    TFkcfx1 w(settings());
    ASSERT_TRUE(StockPosting::addPurchase(c(), purchase("2024-03-08")).ok());
    Changes::hub().flush();
    // Instead of rereading, the list marks itself stale and keeps showing 10 until "刷新" is
    // pressed.
    EXPECT_TRUE(w.isStale());
    EXPECT_EQ(shownStock(w, "A001"), QStringLiteral("10"));
    w.findChild<QPushButton *>(QStringLiteral("refreshButton"))->click();
    EXPECT_FALSE(w.isStale());
    EXPECT_EQ(shownStock(w, "A001"), QStringLiteral("20"));
    EXPECT_EQ(w.panelText(2), QStringLiteral("25"));
    ListWindow::setRereadLimit(limit);
}

// The purchase list opens on today's conditions and holds nothing yet.
TEST_F(StockListsFollowTest, APurchaseDatedYesterdaySavedFromTodaysListIsShownAndMarked)
{
    TFcgfx1 w;
    ASSERT_EQ(w.dataset()->recordCount(), 0);
    on("TFtjcg1", [&](QDialog &dlg) {
        auto &d = static_cast<StockLineDialog &>(dlg);
        // Yesterday's date lies outside the list's conditions.
        d.DateTimePicker1->setDate(QDate(2024, 3, 7));
        d.Edit1->setText(QStringLiteral("丽华公司"));
        d.Edit2->setText(QStringLiteral("张师傅"));
        d.Edit4->setFocus();
        type(d.Edit4, QStringLiteral("A001"));
        d.Edit8->setText(QStringLiteral("10"));
        click(&d, QStringLiteral("BitBtn1"));
        // The line is already saved by the click, so the handler returns Rejected only to close
        // the dialog.
        return int(QDialog::Rejected);
    });
    click(&w, QStringLiteral("SB44"));
    ASSERT_EQ(rows(QStringLiteral("select rq, sl from cgfx")), QStringList{"2024-03-07|10"});
    ASSERT_EQ(w.dataset()->recordCount(), 1);
    EXPECT_EQ(w.dataset()->text(QStringLiteral("rq")), QStringLiteral("2024-03-07"));
    // One line of 10 at 2: panel 2 shows 10 and panel 4 shows 20.
    EXPECT_EQ(w.panelText(2), QStringLiteral("10"));
    EXPECT_EQ(w.panelText(4), QStringLiteral("20"));
    EXPECT_TRUE(barShown(w, "savedBar"));

    // Today's next purchase joins it; the next query drops the row and its mark.
    ASSERT_TRUE(StockPosting::addPurchase(c(), purchase("2024-03-08")).ok());
    Changes::hub().flush();
    EXPECT_EQ(w.dataset()->recordCount(), 2);
    EXPECT_EQ(w.panelText(2), QStringLiteral("20"));
    // A fresh query with today's conditions reads from scratch, so the 2024-03-07 row and its
    // saved bar go.
    w.showLines(StockQueries::today(QStringLiteral("2024-03-08")));
    EXPECT_EQ(w.dataset()->recordCount(), 1);
    EXPECT_EQ(w.panelText(2), QStringLiteral("10"));
    EXPECT_FALSE(barShown(w, "savedBar"));
}

} // namespace
