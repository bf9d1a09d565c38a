// A list follows the change signal: it runs its query again with its totals,
// keeps its row, scroll and sort, says "数据已更新" when it is long, and shows
// a row its own dialog saved outside its conditions.
#include "kitfixture.h"
#include "db/changes.h"
#include "widgets/listquery.h"
#include "widgets/listwindow.h"

#include <QFrame>
#include <QPushButton>

namespace {

using ListFollowsTest = MemberTable;

// The members above a balance, with the sum of their balances in panel 1.
struct MemberList
{
    explicit MemberList(Dataset &q) : w(&q)
    {
        w.setPanels(2);
        w.setRecount([this] { w.setPanelMoney(1, ListQuery::sumShown(*w.dataset(), QStringLiteral("ye"))); });
    }
    void query(int above)
    {
        ListQuery::run(*w.dataset(), {QStringLiteral("select * from kh"), QStringLiteral("where ye > :ye"),
                                      QStringLiteral("order by id")},
                       {{":ye", Money::fromInt(above)}});
        w.recount();
    }
    QStringList shown() const
    {
        QStringList out;
        const Dataset &q = *w.dataset();
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, q.columnIndex(QStringLiteral("bm"))).toText();
        return out;
    }
    bool barShown(const char *name) const { return !w.findChild<QFrame *>(QString::fromLatin1(name))->isHidden(); }
    ListWindow w;
};

// The limit of a long list, put back after the test.
struct RereadLimit
{
    explicit RereadLimit(int rows) : old(ListWindow::rereadLimit()) { ListWindow::setRereadLimit(rows); }
    ~RereadLimit() { ListWindow::setRereadLimit(old); }
    int old;
};

TEST_F(ListFollowsTest, AChangeRereadsRowsAndTotalsKeepingRowAndSort)
{
    fill();
    Changes::hub().flush();
    MemberList list(q);
    list.query(-100);
    ASSERT_EQ(list.shown(), (QStringList{"0", "1003", "1001", "1002"}));
    EXPECT_EQ(s(list.w.panelText(1)), "117.25");
    ASSERT_TRUE(q.sortBy(QStringLiteral("bm"), Qt::DescendingOrder));
    ASSERT_TRUE(q.locate(QStringLiteral("bm"), QStringLiteral("1001")));

    // Another part of the program writes: a new member, a balance, a removal.
    Connection &c = db.connection();
    ASSERT_TRUE(c.exec(QStringLiteral("insert into kh (bm, mc, ye, ztbj) values ('1000', '新', 50000, '可用')")));
    ASSERT_TRUE(c.exec(QStringLiteral("update kh set ye = 300000 where bm = '1003'")));
    ASSERT_TRUE(c.exec(QStringLiteral("delete from kh where bm = '1002'")));
    Changes::hub().flush();
    EXPECT_EQ(list.shown(), (QStringList{"1003", "1001", "1000", "0"})); // still by bm descending
    EXPECT_EQ(s(list.w.panelText(1)), "55");
    EXPECT_EQ(s(q.text(QStringLiteral("bm"))), "1001");
    EXPECT_EQ(q.sortField(), QStringLiteral("bm"));

    // The current row gone: the list stays near it.
    ASSERT_TRUE(c.exec(QStringLiteral("delete from kh where bm = '1001'")));
    Changes::hub().flush();
    EXPECT_EQ(list.shown(), (QStringList{"1003", "1000", "0"}));
    EXPECT_GE(q.current(), 0);

    // A change of another table leaves the list alone; a closed query stays closed.
    {
        QSignalBlocker quiet(&Changes::hub());
        ASSERT_TRUE(c.exec(QStringLiteral("update kh set ye = 0 where bm = '1003'")));
        Changes::hub().flush();
    }
    Change other;
    other.tables = {QStringLiteral("sp")};
    Changes::hub().announce(other);
    Changes::hub().flush();
    EXPECT_EQ(s(list.w.panelText(1)), "35");
    q.close();
    Changes::hub().announce(other);
    other.tables = {QStringLiteral("kh")};
    Changes::hub().announce(other);
    Changes::hub().flush();
    EXPECT_FALSE(q.isOpen());
    list.w.reread();
    EXPECT_FALSE(q.isOpen());
}

TEST_F(ListFollowsTest, ALongListShowsTheBarAndRereadsOnlyWhenAsked)
{
    fill();
    Changes::hub().flush();
    MemberList list(q);
    list.query(-100);
    RereadLimit limit(2);
    EXPECT_FALSE(list.barShown("refreshBar"));
    ASSERT_TRUE(db.connection().exec(QStringLiteral("update kh set ye = 0 where bm = '1003'")));
    Changes::hub().flush();
    EXPECT_TRUE(list.w.isStale());
    EXPECT_EQ(s(list.w.panelText(1)), "117.25"); // not re-read
    list.w.findChild<QPushButton *>(QStringLiteral("refreshButton"))->click();
    EXPECT_FALSE(list.w.isStale());
    EXPECT_EQ(s(list.w.panelText(1)), "16.75");

    // A new query takes the bar away too.
    ASSERT_TRUE(db.connection().exec(QStringLiteral("update kh set ye = 10000 where bm = '1003'")));
    Changes::hub().flush();
    EXPECT_TRUE(list.w.isStale());
    list.query(0);
    EXPECT_FALSE(list.w.isStale());
    EXPECT_EQ(list.shown(), (QStringList{"1003", "1001"}));
}

TEST_F(ListFollowsTest, ARowSavedOutsideTheConditionsIsShownAndMarkedUntilTheNextQuery)
{
    fill();
    MemberList list(q);
    list.query(50); // 1003 only
    ASSERT_EQ(list.shown(), QStringList{"1003"});
    ASSERT_TRUE(db.connection().exec(
        QStringLiteral("insert into kh (bm, mc, ye, ztbj) values ('2001', '刚存', 10000, '可用')")));
    const qint64 saved = db.connection().lastInsertId();
    list.w.showSaved(saved);
    EXPECT_EQ(list.shown(), (QStringList{"1003", "2001"}));
    EXPECT_EQ(q.id(), saved);
    EXPECT_EQ(s(list.w.panelText(1)), "101.5");
    EXPECT_TRUE(list.barShown("savedBar"));
    EXPECT_EQ(list.w.savedOutside(), QList<qint64>{saved});

    // A later change keeps it shown.
    ASSERT_TRUE(db.connection().exec(QStringLiteral("update kh set ye = 20000 where bm = '2001'")));
    Changes::hub().flush();
    EXPECT_EQ(list.shown(), (QStringList{"1003", "2001"}));
    EXPECT_EQ(s(list.w.panelText(1)), "102.5");

    // A row inside the conditions is not marked; the next query drops the mark.
    list.query(50);
    EXPECT_EQ(list.shown(), QStringList{"1003"});
    EXPECT_FALSE(list.barShown("savedBar"));
    EXPECT_TRUE(list.w.savedOutside().isEmpty());
    ASSERT_TRUE(db.connection().exec(QStringLiteral("update kh set ye = 600000 where bm = '2001'")));
    list.w.showSaved(saved);
    EXPECT_EQ(list.shown(), (QStringList{"1003", "2001"}));
    EXPECT_FALSE(list.barShown("savedBar"));
}

TEST(ListQueryWithIds, WidensSimpleStatementsOnly)
{
    struct Case
    {
        const char *sql;
        const char *expected; // "" for refused
    } cases[] = {
        {"SELECT * FROM cgfx\nwhere rq = :rq\norder by id",
         "SELECT * FROM cgfx\nwhere (rq = :rq) or id in (:shown_row0, :shown_row1)\norder by id"},
        {"SELECT coalesce(sum(sl), 0) as zsl FROM cgfx\nwhere rq >= :rq1 and rq <= :rq2",
         "SELECT coalesce(sum(sl), 0) as zsl FROM cgfx\nwhere (rq >= :rq1 and rq <= :rq2) or id in (:shown_row0, "
         ":shown_row1)"},
        {"SELECT * FROM yffx\norder by id", "SELECT * FROM yffx\norder by id"},
        {"select a.* from xsfx a join xsz b on a.dh = b.dh where b.rq = :rq", ""},
        {"select txm, sum(sl) as sl from xsfx where rq = :rq group by txm", ""},
        {"select * from kh where id in (select id from khls)", ""},
    };
    for (const Case &c : cases) {
        Bindings b{{":rq", SqlValue(QStringLiteral("x"))}};
        const QString out = ListQuery::withIds(QString::fromUtf8(c.sql), b, {7, 9});
        EXPECT_EQ(s(out), c.expected) << c.sql;
        const bool widened = out != QString::fromUtf8(c.sql) && !out.isEmpty();
        EXPECT_EQ(b.size(), widened ? 3u : 1u) << c.sql;
    }
}

} // namespace
