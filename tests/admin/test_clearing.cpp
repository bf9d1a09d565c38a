// Clearing the database, group by group.
#include "app/shellfixture.h"

#include "admin/Uqingkong1.h"
#include "admin/clearing.h"
#include "core/session.h"
#include "members/ledger.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <map>

namespace {

const QString Admin = QStringLiteral("系统管理员");

// Fixture that puts one row into each table the clearing groups touch, adds a second operator and
// adds a member with an opening ledger line. Tests then drive TFqingkong1 through clearWith and
// compare table counts.
class ClearingTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Clearing is the administrator's.
        Session::current().start(Admin, {});
        Connection &c = db.connection();
        // A second operator with a permission, which clearing the operators must remove while
        // keeping the administrator.
        addOperator(QStringLiteral("Anna"), QStringLiteral("a"), {QStringLiteral("基本资料")});
        // One row per table. Goods row '01' holds stock quantity 50000 at price 120000, worth
        // 600000, which stock clearing must zero. Service row '02' holds no stock.
        const char *const rows[] = {
            "insert into ghs (mc) values ('厂商')",
            "insert into yg (xm) values ('员工')",
            "insert into sp (lb, txm, ppgg, dw, kcsl, kcjg, kcje) values ('洗护', '01', '洗发水', '瓶', 50000, 120000, 600000)",
            "insert into sp (lb, txm, ppgg, dw, kcsl, kcjg, kcje) values ('服务类', '02', '剪发', '次', 0, 0, 0)",
            "insert into lb (lb) values ('洗护')",
            "insert into dw (dw) values ('瓶')",
            "insert into dj (dj, zk) values ('金卡', 8000)",
            "insert into czfx (hybm) values ('8')",
            "insert into zp (ppgg) values ('毛巾')",
            "insert into duihuan (hybm) values ('8')",
            "insert into cgfx (txm) values ('01')",
            "insert into xsglz (dh) values ('XS201212120001')",
            "insert into xsglc (dh) values ('XS201212120001')",
            "insert into xsfx (dh) values ('XS201212120001')",
            "insert into rklx (lx) values ('盘点')",
            "insert into rkfx (lx) values ('盘点')",
            "insert into yffx (dh) values ('YF201212120001')",
            "insert into ysfx (dh) values ('YS201212120001')",
            "insert into fkfx (ghs) values ('厂商')",
            "insert into skfx (hybm) values ('8')",
            "insert into szxm (lb, xm) values ('支出', '房租')",
            "insert into szfx (xm) values ('房租')",
        };
        // The statement and the engine's error text are streamed, so a failing insert names
        // itself.
        for (const char *s : rows)
            ASSERT_TRUE(c.exec(QString::fromUtf8(s))) << s << c.errorText().toStdString();
        // A member with its ledger, as the member dialog writes it.
        ASSERT_TRUE(c.exec(QStringLiteral("insert into kh (bm, mc, dj, ye, zjf, zxf) values ('8', '张三', '金卡', 1000000, 20000, 50000)")));
        QString error;
        // c.lastInsertId() is the kh row just inserted. Its opening ledger line lets Ledger::check
        // agree with the member later.
        ASSERT_TRUE(MemberLedger::writeOpeningLine(c, c.lastInsertId(), MemberLedger::Opened, Admin, &error))
            << error.toStdString();
    }

    void TearDown() override
    {
        Session::current().clear();
        ShellTest::TearDown();
    }

    // Returns -1 when the count query fails; a real count is never -1, so any expectation on it
    // fails.
    qint64 count(const QString &table, const QString &where = {})
    {
        const auto v = db.connection().scalar(QStringLiteral("select count(*) from ") + table
                                              + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
        return v ? v->toInteger() : -1;
    }

    // Counts the rows of every table named by a "delete from <table>" statement in any group,
    // taking the third space-separated word as the table name. sp is counted as well, because
    // stock clearing must keep its rows.
    std::map<QString, qint64> counts()
    {
        std::map<QString, qint64> out;
        for (const Clearing::Group &g : Clearing::groups())
            for (const QString &s : g.statements)
                if (s.startsWith(QStringLiteral("delete from "))) {
                    const QString table = s.section(u' ', 2, 2);
                    out[table] = count(table);
                }
        out[QStringLiteral("sp")] = count(QStringLiteral("sp"));
        return out;
    }

    // Ticks the boxes and presses "清除".
    void clearWith(const QStringList &boxes)
    {
        // A fresh window for each call; every box must start unticked.
        TFqingkong1 w;
        w.show();
        for (QCheckBox *b : std::as_const(w.boxes))
            EXPECT_FALSE(b->isChecked());
        for (const QString &name : boxes)
            w.box(name)->setChecked(true);
        msgs.clear();
        // BitBtn1 is 清除; the window must close whether or not anything was ticked.
        w.BitBtn1->click();
        EXPECT_FALSE(w.isVisible());
        // With nothing ticked there is no question and no backup, only the done message.
        if (boxes.isEmpty()) {
            EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("数据清除完毕！")});
            return;
        }
        // Asked first; the data is backed up before it goes, and the
        // report says where.
        ASSERT_EQ(msgs.messages.size(), 2u);
        EXPECT_EQ(msgs.messages[0].icon, Msg::Icon::Question);
        const QString done = QStringLiteral("数据清除完毕！\n清除前的数据已自动备份到：");
        ASSERT_TRUE(msgs.messages[1].text.startsWith(done)) << msgs.messages[1].text.toStdString();
        // The text after the prefix is the backup's path, which must exist on disk.
        EXPECT_TRUE(QFileInfo::exists(msgs.messages[1].text.mid(done.size())));
    }
};

// Clears one group at a time and then checks that each table it deletes from is empty, apart from
// the rows it keeps. CB1 keeps the administrator's login row, unchanged password hash and
// permissions. CB0 keeps member '0', grade 无卡顾客 and that member's ledger lines, and the ledger
// must still check out.
TEST_F(ClearingTest, EachGroupEmptiesItsTablesAndKeepsTheBuiltInRows)
{
    const auto before = counts();
    // Read before anything is cleared, to show that CB1 leaves the administrator's password as it
    // was.
    const QString adminHash = storedHash(Admin);
    const qint64 adminPermissions = count(QStringLiteral("quanxian"), QStringLiteral("yh='系统管理员'"));
    // From the last group to the first, so that goods are still there when
    // the stock is cleared.
    const std::vector<Clearing::Group> &all = Clearing::groups();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const Clearing::Group &g = *it;
        SCOPED_TRACE(g.box.toStdString());
        clearWith({g.box});
        // What the group keeps.
        std::map<QString, qint64> kept;
        if (g.box == QStringLiteral("CB1")) {
            kept[QStringLiteral("yhsz")] = 1;
            kept[QStringLiteral("quanxian")] = adminPermissions;
            EXPECT_EQ(count(QStringLiteral("yhsz"), QStringLiteral("yhmc='系统管理员'")), 1);
            EXPECT_EQ(storedHash(Admin), adminHash);
            // CB1 removes every category row, 服务类 included.
            EXPECT_EQ(count(QStringLiteral("lb")), 0) << "the category 服务类 goes too";
        } else if (g.box == QStringLiteral("CB0")) {
            kept[QStringLiteral("kh")] = 1;
            kept[QStringLiteral("dj")] = 1;
            // Takes member '0''s remaining ledger lines as the expected khls count, so the check
            // below demands that no other member's lines remain.
            kept[QStringLiteral("khls")] = count(QStringLiteral("khls"), QStringLiteral("hybm='0'"));
            EXPECT_EQ(count(QStringLiteral("kh"), QStringLiteral("bm='0'")), 1);
            EXPECT_EQ(count(QStringLiteral("dj"), QStringLiteral("dj='无卡顾客'")), 1);
            const Ledger::CheckResult check = Ledger::check(db.connection());
            EXPECT_TRUE(check.ok);
            EXPECT_TRUE(check.mismatches.empty());
        }
        for (const QString &s : g.statements) {
            if (!s.startsWith(QStringLiteral("delete from ")))
                continue;
            const QString table = s.section(u' ', 2, 2);
            // A table not listed in kept must be empty. kept[table] is read only after count shows
            // the key exists, so the map is not extended.
            EXPECT_EQ(count(table), kept.count(table) ? kept[table] : 0) << table.toStdString();
        }
        // After stock clearing, goods keep their row count and the '01' price of 120000, and no
        // row has nonzero stock quantity or value.
        if (g.box == QStringLiteral("CB4")) {
            // Goods keep their rows and their stock price; stock is zero.
            EXPECT_EQ(count(QStringLiteral("sp")), before.at(QStringLiteral("sp")));
            EXPECT_EQ(count(QStringLiteral("sp"), QStringLiteral("kcsl<>0 or kcje<>0")), 0);
            EXPECT_EQ(count(QStringLiteral("sp"), QStringLiteral("txm='01' and kcjg=120000")), 1);
        }
    }
}

// Clears sales (CB3) and finance (CB5) together. Each counted table named by a delete in either
// group must be empty, and all other tables unchanged. Member balance, points and total
// consumption, and the goods stock, stay as set up.
TEST_F(ClearingTest, OneGroupLeavesTheOtherGroupsAlone)
{
    const auto before = counts();
    clearWith({QStringLiteral("CB3"), QStringLiteral("CB5")});
    const auto after = counts();
    const Clearing::Group *sales = Clearing::group(QStringLiteral("CB3"));
    const Clearing::Group *finance = Clearing::group(QStringLiteral("CB5"));
    for (const auto &[table, n] : before) {
        const QString del = QStringLiteral("delete from ") + table;
        const bool cleared = sales->statements.contains(del) || finance->statements.contains(del);
        EXPECT_EQ(after.at(table), cleared ? 0 : n) << table.toStdString();
    }
    // Members keep balance, points and total consumption.
    EXPECT_EQ(count(QStringLiteral("kh"), QStringLiteral("bm='8' and ye=1000000 and zjf=20000 and zxf=50000")), 1);
    EXPECT_EQ(count(QStringLiteral("sp"), QStringLiteral("kcsl=50000 and kcje=600000")), 1);
}

// counts() compares the whole table map, so nothing may change when nothing is ticked; clearWith
// still expects the done message.
TEST_F(ClearingTest, NothingTickedChangesNothingAndStillReports)
{
    const auto before = counts();
    clearWith({});
    EXPECT_EQ(counts(), before);
}

// The trigger aborts any delete from duihuan. With CB0 ticked, the error message must carry the
// trigger's text and the backup path, and every counted table must keep its rows.
TEST_F(ClearingTest, AFailingStatementUndoesItsWholeGroup)
{
    ASSERT_TRUE(db.connection().exec(
        QStringLiteral("create trigger refuse before delete on duihuan begin select raise(abort, 'locked'); end")));
    const auto before = counts();
    TFqingkong1 w;
    w.show();
    w.box(QStringLiteral("CB0"))->setChecked(true);
    w.BitBtn1->click();
    // Two messages only: the question and the error report, with no done message.
    ASSERT_EQ(msgs.messages.size(), 2u);
    EXPECT_EQ(msgs.messages[1].icon, Msg::Icon::Error);
    EXPECT_TRUE(msgs.messages[1].text.contains(QStringLiteral("locked")));
    EXPECT_TRUE(msgs.messages[1].text.contains(QStringLiteral("清除前的数据已自动备份到：")));
    EXPECT_EQ(counts(), before);
}

} // namespace
