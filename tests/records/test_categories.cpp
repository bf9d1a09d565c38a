// The category and unit lists and their dialogs.
#include "goodsfixture.h"

#include "records/Udw1.h"
#include "records/Ulb1.h"
#include "records/Utjdw1.h"
#include "records/Utjlb1.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QLabel>

using namespace goods;

namespace {

struct LookupCase
{
    const char *name;
    QString table;
    QString window;   // objectName of the list
    QString dialog;   // objectName of its dialog
    QString what;     // 类别 / 单位
    QString builtIn;  // protected entry, if any
};

// Lets gtest print a case by its name in failure messages instead of its raw bytes.
std::ostream &operator<<(std::ostream &os, const LookupCase &c)
{
    return os << c.name;
}

class LookupTest : public GoodsTest, public ::testing::WithParamInterface<LookupCase>
{
protected:
    // Runs the list window of the case for an opener, driven by `drive`.
    void runList(QWidget *opener, const QString &mark = QStringLiteral("tjsp"))
    {
        // Only the table picks the window: "lb" opens TFlb1, which takes no mark, and any other
        // table opens TFdw1 with the mark.
        if (GetParam().table == QLatin1String("lb"))
            TFlb1::run(opener);
        else
            TFdw1::run(opener, mark);
    }
    qint64 rows(const QString &value)
    {
        // Table and column share one name, so %1 fills both; for units this runs select count(*)
        // from dw where dw=:v, with the value bound rather than spliced.
        return count(QStringLiteral("select count(*) from %1 where %1=:v").arg(GetParam().table), {{":v", value}});
    }
    // The list's query is found by name, "AQ" + table + "1", e.g. AQlb1 for categories.
    Dataset &query() { return *DM1->query(QStringLiteral("AQ") + GetParam().table + QStringLiteral("1")); }
    // Moves the list to the row holding `value`.
    void goTo(const QString &value)
    {
        // The ASSERT leaves only goTo; the calling driver goes on after a failed locate.
        ASSERT_TRUE(query().locate(GetParam().table, value)) << s(value);
    }
};

TEST_P(LookupTest, AddStaysOpenTrimsAndRefusesEmptyAndDuplicates)
{
    const LookupCase &k = GetParam();
    const QString name = k.table == QLatin1String("lb") ? QStringLiteral("染发") : QStringLiteral("支");
    // The list driver presses xin, so the add dialog's driver below runs nested inside this one
    // while the list is still open.
    on(k.window, [&](QDialog &w) {
        EXPECT_EQ(s(w.findChild<DataGrid *>(QStringLiteral("DBGrid1"))->dataset()->sql()),
                  s(QStringLiteral("SELECT * FROM %1\norder by id").arg(k.table)));
        click(&w, QStringLiteral("xin"));
        return int(QDialog::Rejected);
    });
    on(k.dialog, [&](QDialog &d) {
        auto *edit = field(&d, QStringLiteral("Edit1"));
        EXPECT_EQ(s(field<QLabel>(&d, QStringLiteral("ST1"))->text()), "新增");
        // The name is padded on both sides; the row count at the end, looked up by the bare name,
        // shows the save trimmed it.
        type(edit, QStringLiteral("  ") + name + QStringLiteral(" "));
        key(edit, Qt::Key_Return); // Enter saves
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(edit->text().isEmpty());
        // Typing the just-saved name again gives the duplicate warning; the blank after it gives
        // the empty prompt, in that order.
        type(edit, name);
        click(&d, QStringLiteral("BitBtn1"));
        edit->clear();
        type(edit, QStringLiteral("   "));
        click(&d, QStringLiteral("BitBtn1"));
        return int(QDialog::Rejected);
    });
    QWidget opener;
    runList(&opener);
    // Only two messages: the first save, made with Enter, produced none.
    EXPECT_EQ(msgs.texts(), (QStringList{k.what + QStringLiteral("不可重复！"), k.what + QStringLiteral("不可为空！")}));
    EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(msgs.messages[1].caption, QStringLiteral("提示"));
    EXPECT_EQ(rows(name), 1);
    EXPECT_TRUE(query().locate(k.table, name)) << "the list shows the new entry";
}

TEST_P(LookupTest, EditRenamesWithoutDuplicateTestAndCloses)
{
    const LookupCase &k = GetParam();
    // Both names exist, so renaming 乙 to 甲 would trip a duplicate test if edit had one; the counts
    // 2 and 0 below show it has none.
    sql(QStringLiteral("insert into %1 (%1) values ('甲'), ('乙')").arg(k.table));
    bool closed = false;
    on(k.window, [&](QDialog &w) {
        goTo(QStringLiteral("乙"));
        // N1 edits the current row, which goTo has just moved to 乙.
        w.findChild<QAction *>(QStringLiteral("N1"))->trigger();
        return int(QDialog::Rejected);
    });
    on(k.dialog, [&](QDialog &d) {
        auto *edit = field(&d, QStringLiteral("Edit1"));
        EXPECT_EQ(s(edit->text()), "乙");
        EXPECT_EQ(s(d.windowTitle()), s(QStringLiteral("修改") + (k.table == QLatin1String("lb") ? QStringLiteral("商品类别") : QStringLiteral("计量单位"))));
        // The padded " 甲 " must be stored trimmed, or the count of 甲 rows would not reach 2.
        edit->setText(QStringLiteral(" 甲 "));
        click(&d, QStringLiteral("BitBtn1"));
        closed = !d.isVisible();
        return int(QDialog::Rejected);
    });
    QWidget opener;
    runList(&opener);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
    EXPECT_EQ(rows(QStringLiteral("甲")), 2);
    EXPECT_EQ(rows(QStringLiteral("乙")), 0);
}

TEST_P(LookupTest, DeleteAsksAndEmptyListsSaySo)
{
    const LookupCase &k = GetParam();
    sql(QStringLiteral("insert into %1 (%1) values ('甲')").arg(k.table));
    on(k.window, [&](QDialog &w) {
        goTo(QStringLiteral("甲"));
        // One answer is queued: the first delete gets Cancel and keeps the row; the second, with
        // none queued, deletes it, as the counts show.
        msgs.answers.push_back(Msg::Answer::Cancel);
        click(&w, QStringLiteral("chu"));
        EXPECT_EQ(rows(QStringLiteral("甲")), 1);
        click(&w, QStringLiteral("chu"));
        EXPECT_EQ(rows(QStringLiteral("甲")), 0);
        // Empty the list; then nothing can be edited, deleted or chosen.
        query().setStatement(QStringLiteral("select * from %1 where 1 = 0").arg(k.table));
        query().open();
        // N1, N2 and xuan on the empty list each add one refusal, the last three messages expected
        // below, and xuan leaves the window open.
        w.findChild<QAction *>(QStringLiteral("N1"))->trigger();
        w.findChild<QAction *>(QStringLiteral("N2"))->trigger();
        click(&w, QStringLiteral("xuan"));
        EXPECT_TRUE(w.isVisible());
        return int(QDialog::Rejected);
    });
    QWidget opener;
    // The opener holds Edit1 and Edit4 with a known text, so the checks at the end prove the
    // refused choice wrote into neither.
    auto *target = new QLineEdit(QStringLiteral("原值"), &opener);
    target->setObjectName(QStringLiteral("Edit1"));
    auto *unit = new QLineEdit(QStringLiteral("原值"), &opener);
    unit->setObjectName(QStringLiteral("Edit4"));
    runList(&opener);
    const QString ask = QStringLiteral("确定要删除此") + k.what + QStringLiteral("么？");
    EXPECT_EQ(msgs.texts(), (QStringList{ask, ask, QStringLiteral("没有") + k.what + QStringLiteral("可修改！"),
                                          QStringLiteral("没有") + k.what + QStringLiteral("可删除！"),
                                          QStringLiteral("没有") + k.what + QStringLiteral("可选择！")}));
    EXPECT_EQ(msgs.messages[0].icon, Msg::Icon::Question);
    EXPECT_EQ(s(target->text()), "原值");
    EXPECT_EQ(s(unit->text()), "原值");
}

// Only categories have a protected entry; units leave builtIn empty.
const LookupCase lookupCases[] = {
    {"categories", QStringLiteral("lb"), QStringLiteral("TFlb1"), QStringLiteral("TFtjlb1"), QStringLiteral("类别"),
     QStringLiteral("服务类")},
    {"units", QStringLiteral("dw"), QStringLiteral("TFdw1"), QStringLiteral("TFtjdw1"), QStringLiteral("单位"), {}},
};
// The name lambda makes the case name the test suffix, e.g.
// Lists/LookupTest.DeleteAsksAndEmptyListsSaySo/units.
INSTANTIATE_TEST_SUITE_P(Lists, LookupTest, ::testing::ValuesIn(lookupCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GoodsTest, ServiceCategoryCanBeNeitherChangedNorDeleted)
{
    on(QStringLiteral("TFlb1"), [&](QDialog &w) {
        // 服务类 is found with no insert in this test, so the fresh database already holds it.
        EXPECT_TRUE(DM1->AQlb1.locate(QStringLiteral("lb"), QStringLiteral("服务类")));
        w.findChild<QAction *>(QStringLiteral("N1"))->trigger();
        // N2 and chu both refuse with the same message, which is why it appears twice.
        w.findChild<QAction *>(QStringLiteral("N2"))->trigger();
        click(&w, QStringLiteral("chu"));
        return int(QDialog::Rejected);
    });
    TFlb1::run(nullptr);
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("不可修改默认类别！"), QStringLiteral("不可删除默认类别！"),
                                          QStringLiteral("不可删除默认类别！")}));
    for (const auto &m : msgs.messages)
        EXPECT_EQ(m.icon, Msg::Icon::Warning);
    // The single row left shows neither refusal changed or deleted it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from lb where lb='服务类'")), 1);
}

// "选择" writes into the opener's control its mark names: the category into
// the goods dialog's Edit1; a unit into Edit4 (goods) or Edit3 (gifts).
TEST_F(GoodsTest, ChoiceGoesIntoTheControlTheMarkNames)
{
    addCategory(QStringLiteral("美发"));
    addUnit(QStringLiteral("瓶"));
    struct Case
    {
        QString list;
        QString mark;
        QString written; // control of the opener that receives "美发"/"瓶", "" for none
    };
    // The list column picks the window as runList does; the last unit case has a mark that names
    // no control, so every edit stays empty.
    const Case cases[] = {
        {QStringLiteral("lb"), {}, QStringLiteral("Edit1")},
        {QStringLiteral("dw"), QStringLiteral("tjsp"), QStringLiteral("Edit4")},
        {QStringLiteral("dw"), QStringLiteral("tjzp"), QStringLiteral("Edit3")},
        {QStringLiteral("dw"), QStringLiteral("tjcg"), {}},
    };
    for (const Case &c : cases) {
        // A fresh opener per case keeps a value written in an earlier case from being seen in a
        // later one.
        QWidget opener;
        for (const char *name : {"Edit1", "Edit3", "Edit4"}) {
            auto *e = new QLineEdit(&opener);
            e->setObjectName(QString::fromLatin1(name));
        }
        const QString value = c.list == QLatin1String("lb") ? QStringLiteral("美发") : QStringLiteral("瓶");
        auto choose = [&](QDialog &w) {
            EXPECT_TRUE(DM1->query(QStringLiteral("AQ") + c.list + QStringLiteral("1"))->locate(c.list, value));
            // Enter in the grid chooses and closes.
            key(w.findChild<DataGrid *>(QStringLiteral("DBGrid1")), Qt::Key_Return);
            EXPECT_FALSE(w.isVisible());
            return int(QDialog::Rejected);
        };
        // One lambda serves both windows; only the one the case opens is shown.
        on(QStringLiteral("TFlb1"), choose);
        on(QStringLiteral("TFdw1"), choose);
        if (c.list == QLatin1String("lb"))
            TFlb1::run(&opener);
        else
            TFdw1::run(&opener, c.mark);
        for (const char *name : {"Edit1", "Edit3", "Edit4"}) {
            const QString got = opener.findChild<QLineEdit *>(QString::fromLatin1(name))->text();
            // Each of the three edits is checked: e.g. for mark tjzp only Edit3 holds 瓶, while
            // Edit1 and Edit4 stay empty.
            EXPECT_EQ(s(got), s(c.written == QLatin1String(name) ? value : QString()))
                << s(c.list) << " " << s(c.mark) << " " << name;
        }
    }
    EXPECT_TRUE(msgs.messages.empty());
}

// Names with quotes, percent signs and 200 characters are stored exactly and
// found again by the duplicate test.
TEST_F(GoodsTest, OddCategoryNamesAreStoredExactly)
{
    const QStringList names{QStringLiteral("O'Neil \"染\""), QStringLiteral("50%_off"), QString(200, QChar(u'类'))};
    on(QStringLiteral("TFtjlb1"), [&](QDialog &d) {
        auto *edit = field(&d, QStringLiteral("Edit1"));
        // The first loop stores the three names; the second repeats them, and each repeat gives
        // one duplicate warning, three in all.
        for (const QString &n : names) {
            edit->setText(n);
            click(&d, QStringLiteral("BitBtn1"));
        }
        for (const QString &n : names) {
            edit->setText(n);
            click(&d, QStringLiteral("BitBtn1"));
        }
        return int(QDialog::Rejected);
    });
    on(QStringLiteral("TFlb1"), [&](QDialog &w) {
        click(&w, QStringLiteral("xin"));
        return int(QDialog::Rejected);
    });
    TFlb1::run(nullptr);
    EXPECT_EQ(msgs.texts(), QStringList(3, QStringLiteral("类别不可重复！")));
    for (const QString &n : names)
        EXPECT_EQ(count(QStringLiteral("select count(*) from lb where lb=:v"), {{":v", n}}), 1) << s(n);
    // Four rows: the three names plus the one row lb held before the test.
    EXPECT_EQ(count(QStringLiteral("select count(*) from lb")), 4);
}

TEST_F(GoodsTest, OnlyCategoriesSortByTitle)
{
    // The windows are only constructed, not run, so no driver is registered.
    TFlb1 lb;
    TFdw1 dw;
    EXPECT_TRUE(lb.grid()->titleSort());
    EXPECT_FALSE(dw.grid()->titleSort());
    EXPECT_EQ(s(lb.windowTitle()), "商品类别设置");
    EXPECT_EQ(s(dw.windowTitle()), "计量单位设置");
    EXPECT_EQ(s(dw.grid()->gridModel()->headerData(0, Qt::Horizontal).toString()), "计量单位");
}

} // namespace
