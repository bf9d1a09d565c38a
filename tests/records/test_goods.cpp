// The goods list, the goods dialog and the goods query.
#include "goodsfixture.h"

#include "app/Umain1.h"
#include "core/session.h"
#include "records/Ucxsp1.h"
#include "records/Usp1.h"
#include "records/Utjsp1.h"
#include "reports/Udypreview1.h"
#include "reports/export.h"
#include "widgets/categorytree.h"
#include "widgets/moneyedit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QToolButton>

using namespace goods;

namespace {

// Every test starts on the shop that fillShop writes, and the counts below rest on it: five goods
// rows and the three categories 服务类, 洗护 and 美发.
class GoodsListTest : public GoodsTest
{
protected:
    GoodsListTest() { fillShop(); }

    // The goods dialog filled as an operator fills it; category and unit
    // come through their lists.
    static void fill(QDialog &d, const QHash<QString, QString> &values)
    {
        // A QHash has no fixed order, so the fields are set in any order; this only gives one
        // result because setting one field here does not change another.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            auto *e = field(&d, it.key());
            e->setText(it.value());
        }
    }
    // Counts rows of the sp table in the database, not in the dataset, so it sees what was written
    // whether or not the list was refreshed.
    qint64 goodsRows() { return count(QStringLiteral("select count(*) from sp")); }
    // The dataset that the goods list and the goods query both work on.
    Dataset &q() { return DM1->AQsp1; }
};

TEST_F(GoodsListTest, OpensOnAllGoodsWithCountAndRedFullPriceRows)
{
    TFsp1 w;
    EXPECT_EQ(s(w.windowTitle()), "商品资料");
    EXPECT_EQ(s(w.panelText(0)), "商品数：");
    // Built and not shown, the list has already queried every goods row: panel 1 holds the count,
    // five.
    EXPECT_EQ(s(w.panelText(1)), "5");
    QStringList titles;
    for (const GridColumn &col : w.grid()->gridModel()->columns())
        titles << col.title;
    EXPECT_EQ(s(titles.join(u',')),
              "编码,商品名称,单位,采购单价,销售单价,库存数量,库存单价,库存金额,数量提成,金额提成,积分基数,描述,备注,打折标记,类别");
    const DatasetModel *m = w.grid()->gridModel();
    // A row must be red exactly when its name is 发蜡. An unset foreground counts as not red, so the
    // other rows may carry no colour role at all.
    for (int r = 0; r < m->rowCount(); ++r) {
        const bool full = m->text(r, m->columnOf(QStringLiteral("ppgg"))) == QStringLiteral("发蜡");
        const QVariant colour = m->data(m->index(r, 0), Qt::ForegroundRole);
        EXPECT_EQ(colour.isValid() && colour.value<QBrush>().color() == QColor(Qt::red), full) << r;
    }
    // The tree offers the shop's three categories, in this order.
    EXPECT_EQ(w.TreeView1->categories(), (QStringList{QStringLiteral("服务类"), QStringLiteral("洗护"), QStringLiteral("美发")}));
}

TEST_F(GoodsListTest, TreeListsOneCategoryOrAll)
{
    TFsp1 w;
    const struct
    {
        QString category;
        QStringList names;
    } cases[] = {
        {QStringLiteral("服务类"), {QStringLiteral("洗剪吹"), QStringLiteral("烫发")}},
        {QStringLiteral("美发"), {QStringLiteral("发蜡")}},
        {QString(), {QStringLiteral("洗发水"), QStringLiteral("护发素"), QStringLiteral("发蜡"), QStringLiteral("洗剪吹"), QStringLiteral("烫发")}},
    };
    for (const auto &c : cases) {
        // Emitting the signal drives the filter without clicking a tree item. An empty QString
        // stands for every category.
        emit w.TreeView1->categoryClicked(c.category);
        QStringList names;
        // Names are read in dataset order, so each expected list also fixes the order of the rows.
        for (int r = 0; r < q().recordCount(); ++r)
            names << q().valueAt(r, q().columnIndex(QStringLiteral("ppgg"))).toText();
        EXPECT_EQ(names, c.names) << s(c.category);
        // Panel 1 is recounted after each filter, not only when the list opens.
        EXPECT_EQ(s(w.panelText(1)), std::to_string(c.names.size()));
    }
}

// Adding: the dialog stays open with the code "无", the focus on the name and
// every other field kept; the triple (code, name, unit) must be new, and two
// items without a code collide because both codes are "无".
TEST_F(GoodsListTest, AddKeepsFieldsAndRefusesTheSameTriple)
{
    TFsp1 w;
    w.show();
    // The handler runs when the add dialog opens modally from SB44 below. The inner handlers are
    // registered first, before the keys and buttons that open the category and unit lists.
    on(QStringLiteral("TFtjsp1"), [&](QDialog &d) {
        auto &g = static_cast<TFtjsp1 &>(d);
        EXPECT_EQ(s(d.windowTitle()), "新增商品资料");
        EXPECT_EQ(s(g.Edit3->text()), "无");
        EXPECT_EQ(s(g.Edit6->text()), "0");
        on(QStringLiteral("TFlb1"), [](QDialog &lb) {
            DM1->AQlb1.locate(QStringLiteral("lb"), QStringLiteral("美发"));
            click(&lb, QStringLiteral("xuan"));
            return int(QDialog::Rejected);
        });
        on(QStringLiteral("TFdw1"), [](QDialog &dw) {
            // The mark "tjsp" in the xzbj label is what the unit list is given for this dialog.
            EXPECT_EQ(s(dw.findChild<QLabel *>(QStringLiteral("xzbj"))->text()), "tjsp");
            DM1->AQdw1.locate(QStringLiteral("dw"), QStringLiteral("瓶"));
            click(&dw, QStringLiteral("xuan"));
            return int(QDialog::Rejected);
        });
        // With the category still empty, Enter opens the category list, and that handler picks 美发.
        key(g.Edit1, Qt::Key_Return); // empty category: Enter opens the list
        click(&d, QStringLiteral("SpeedButton2"));
        EXPECT_EQ(s(g.Edit1->text()), "美发");
        EXPECT_EQ(s(g.Edit4->text()), "瓶");
        // The name keeps its spaces in the field, yet the counts below find it as 定型喷雾, so it is
        // stored trimmed. Stock 3 at 2.5 gives the stock value 7.5 checked later.
        fill(d, {{"Edit2", QStringLiteral("  定型喷雾 ")}, {"Edit6", "45"}, {"Edit9", "3"}, {"Edit10", "2.5"},
                 {"Edit11", "0.1"}, {"Edit12", QStringLiteral("强力")}});
        // First save: the dialog stays open, the code goes back to 无 and the focus moves to the
        // name.
        click(&d, QStringLiteral("BitBtn1"));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(s(g.Edit3->text()), "无");
        EXPECT_EQ(s(g.Edit2->text()), "  定型喷雾 ");
        EXPECT_EQ(s(g.Edit1->text()), "美发");
        EXPECT_EQ(s(g.Edit6->text()), "45");
        EXPECT_EQ(d.focusWidget(), g.Edit2);
        // The same code, name and unit again are refused with 商品不可重复！. The focus goes to the code,
        // the one field left to change.
        click(&d, QStringLiteral("BitBtn1")); // the same item again
        EXPECT_EQ(d.focusWidget(), g.Edit3);
        g.Edit3->setText(QStringLiteral("6904"));
        click(&d, QStringLiteral("BitBtn1")); // another code: a new item
        // Each save puts the code back to 无, so 6904 is typed again before the unit is changed to
        // 支.
        g.Edit3->setText(QStringLiteral("6904"));
        g.Edit4->setText(QStringLiteral("支"));
        click(&d, QStringLiteral("BitBtn1")); // another unit: a new item
        return int(QDialog::Rejected);
    });
    click(&w, QStringLiteral("SB44"));
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("商品不可重复！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from sp where ppgg='定型喷雾'")), 3);
    // Only the first of the three rows keeps the code 无. It also carries the picked category and
    // unit, the default mark 打折 and the description.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sp where ppgg='定型喷雾' and txm='无' and dw='瓶' and lb='美发' "
                                   "and ztbj='打折' and ms='强力'")),
              1);
    EXPECT_EQ(money(QStringLiteral("select kcje from sp where txm='无'")), Money::parse(u"7.5"));
    EXPECT_EQ(money(QStringLiteral("select jfjs from sp where txm='无'")), Money::parse(u"0.1"));
    // Eight rows: the five of the shop and the three added, shown without a new query.
    EXPECT_EQ(q().recordCount(), 8) << "the list shows the new rows";
    EXPECT_EQ(s(w.panelText(1)), "8") << "and counts them";
}

// What the numeric fields store: more than two decimals round as "0.00"
// (half to even); a number the amounts cannot hold is refused with nothing
// written.
TEST_F(GoodsListTest, NumbersAreRoundedOrRefused)
{
    struct Case
    {
        const char *typed;
        const char *stored; // nullptr: refused
        const char *message;
    };
    // Worked rounding: 12.345 sits halfway and goes to the even 4, giving 12.34. 12.355 goes to
    // the even 6, giving 12.36. 0.005 goes to the even 0.
    const Case cases[] = {
        {"12.345", "12.34", nullptr}, {"12.355", "12.36", nullptr}, {"12.3", "12.3", nullptr},
        {"12", "12", nullptr},        {"0.005", "0", nullptr},      {"99999999999999999", nullptr, "数值超出范围！"},
        {".", nullptr, "不是有效的数值！"},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Cleared per case, so the texts hold only this case's message.
        msgs.clear();
        const qint64 before = goodsRows();
        const QString name = QStringLiteral("商品%1").arg(++n);
        on(QStringLiteral("TFtjsp1"), [&](QDialog &d) {
            fill(d, {{"Edit1", QStringLiteral("美发")}, {"Edit2", name}, {"Edit4", QStringLiteral("瓶")},
                     {"Edit6", QString::fromLatin1(c.typed)}});
            click(&d, QStringLiteral("BitBtn1"));
            // A refused number keeps the focus on the field that holds it.
            if (!c.stored) {
                EXPECT_EQ(d.focusWidget(), field(&d, QStringLiteral("Edit6"))) << c.typed;
            }
            return int(QDialog::Rejected);
        });
        // Opens the add dialog with no list window. The handler above fills it and saves it.
        TFtjsp1::runAdd(nullptr);
        if (c.stored) {
            EXPECT_TRUE(msgs.messages.empty()) << c.typed << " " << s(msgs.lastText());
            // Edit6 is read back from the xj column of the row saved under this case's own name.
            EXPECT_EQ(money(QStringLiteral("select xj from sp where ppgg=:p"), {{":p", name}}),
                      Money::parse(QString::fromLatin1(c.stored)))
                << c.typed;
        } else {
            EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.message)}) << c.typed;
            EXPECT_EQ(goodsRows(), before) << c.typed;
        }
    }
    // A stock value too large to hold is refused as well.
    msgs.clear();
    // The refusal names the stock value, so each number alone gets past the field checks; only
    // their product, 8.1e23, overflows.
    on(QStringLiteral("TFtjsp1"), [&](QDialog &d) {
        fill(d, {{"Edit1", QStringLiteral("美发")}, {"Edit2", QStringLiteral("大")}, {"Edit4", QStringLiteral("瓶")},
                 {"Edit9", "900000000000"}, {"Edit10", "900000000000"}});
        click(&d, QStringLiteral("BitBtn1"));
        return int(QDialog::Rejected);
    });
    const qint64 before = goodsRows();
    TFtjsp1::runAdd(nullptr);
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("库存金额数值超出范围！")});
    EXPECT_EQ(goodsRows(), before);
}

TEST_F(GoodsListTest, RequiredFieldsAreCheckedInOrder)
{
    // Each case fills all but one required field, and a name of spaces counts as empty. The cases
    // run category, then name, then unit, the order in which the checks report.
    const struct
    {
        QHash<QString, QString> values;
        const char *message;
        const char *focus;
    } cases[] = {
        {{{"Edit2", QStringLiteral("甲")}, {"Edit4", QStringLiteral("瓶")}}, "类别不可为空！", "Edit1"},
        {{{"Edit1", QStringLiteral("美发")}, {"Edit2", QStringLiteral("  ")}, {"Edit4", QStringLiteral("瓶")}},
         "品名规格型号不可为空！", "Edit2"},
        {{{"Edit1", QStringLiteral("美发")}, {"Edit2", QStringLiteral("甲")}}, "计量单位不可为空！", "Edit4"},
    };
    for (const auto &c : cases) {
        msgs.clear();
        on(QStringLiteral("TFtjsp1"), [&](QDialog &d) {
            fill(d, c.values);
            click(&d, QStringLiteral("BitBtn1"));
            // The focus lands on the field that failed.
            EXPECT_EQ(s(d.focusWidget()->objectName()), c.focus);
            return int(QDialog::Rejected);
        });
        TFtjsp1::runAdd(nullptr);
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(s(msgs.messages[0].text), c.message);
        EXPECT_EQ(msgs.messages[0].icon, Msg::Icon::Information);
    }
    // None of the three refused saves wrote a row.
    EXPECT_EQ(goodsRows(), 5);
}

// Editing fills the dialog from the current row, keeps the discount mark,
// makes no duplicate test and closes.
TEST_F(GoodsListTest, EditKeepsTheMarkAndCloses)
{
    TFsp1 w;
    // Makes 发蜡 the current row; the double-click below edits this row.
    ASSERT_TRUE(q().locate(QStringLiteral("ppgg"), QStringLiteral("发蜡")));
    bool closed = false;
    on(QStringLiteral("TFtjsp1"), [&](QDialog &d) {
        auto &g = static_cast<TFtjsp1 &>(d);
        EXPECT_EQ(s(d.windowTitle()), "修改商品资料");
        EXPECT_EQ(s(g.findChild<QLabel *>(QStringLiteral("ST1"))->text()), "修改");
        EXPECT_EQ(s(g.Edit3->text()), "6903");
        EXPECT_EQ(s(g.Edit6->text()), "25");
        EXPECT_EQ(s(g.Edit9->text()), "-2");
        // The new name and code match the 护发素 row. The count of two such rows shows that an edit
        // saves without the duplicate test.
        g.Edit2->setText(QStringLiteral("护发素")); // the triple of another row but for the code
        g.Edit3->setText(QStringLiteral("6902"));
        g.Edit6->setText(QStringLiteral("26.5"));
        click(&d, QStringLiteral("BitBtn1"));
        closed = !d.isVisible();
        return int(QDialog::Rejected);
    });
    // A double-click on the current row opens the dialog in edit mode.
    emit w.grid()->rowDoubleClicked(q().current());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
    EXPECT_EQ(count(QStringLiteral("select count(*) from sp where txm='6902' and ppgg='护发素'")), 2);
    // The edited row is found by its new price, 26.5. Its mark stays 不打折 as it was read.
    EXPECT_EQ(text(QStringLiteral("select ztbj from sp where xj=:x"), {{":x", Money::parse(u"26.5")}}), QStringLiteral("不打折"));
    // The list's current row shows the edit without a new query.
    EXPECT_EQ(s(q().text(QStringLiteral("ppgg"))), "护发素");
}

TEST_F(GoodsListTest, DiscountMarks)
{
    TFsp1 w;
    ASSERT_TRUE(q().locate(QStringLiteral("ppgg"), QStringLiteral("洗发水")));
    // The id is taken as text from the dataset and joined into the SQL below.
    const QString washId = q().text(QStringLiteral("id"));
    auto mark = [&] { return text(QStringLiteral("select ztbj from sp where id=") + washId); };
    // N3 sets 不打折; a second N3 is refused with a message. N4 sets 打折, and a repeated N4 saves
    // again with no message.
    w.N3->trigger();
    EXPECT_EQ(s(mark()), "不打折");
    w.N3->trigger();
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("“不打折”标记，无须修改！")});
    w.N4->trigger();
    EXPECT_EQ(s(mark()), "打折");
    w.N4->trigger(); // already "打折": posts without a word
    EXPECT_EQ(s(mark()), "打折");
    EXPECT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(s(q().text(QStringLiteral("ztbj"))), "打折");
}

TEST_F(GoodsListTest, DeleteAsksThenRemovesTheRowAndItsStock)
{
    TFsp1 w;
    ASSERT_TRUE(q().locate(QStringLiteral("ppgg"), QStringLiteral("洗发水")));
    // The queued Cancel answers SB66's question, so nothing is deleted. N2 then asks again with no
    // answer queued, and the recorder's default lets the delete go on.
    msgs.answers.push_back(Msg::Answer::Cancel);
    click(&w, QStringLiteral("SB66"));
    EXPECT_EQ(goodsRows(), 5);
    w.N2->trigger();
    EXPECT_EQ(goodsRows(), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sp where ppgg='洗发水'")), 0);
    EXPECT_EQ(s(w.panelText(1)), "4");
    ASSERT_EQ(msgs.messages.size(), 2u);
    // The second question, from N2, warns that the row's stock goes with it and asks with OK and
    // Cancel.
    EXPECT_EQ(s(msgs.messages[1].text), "确定要删除此商品么？\n\n一旦删除，对应的库存也会删除  ");
    EXPECT_EQ(msgs.messages[1].buttons, Msg::Buttons::OkCancel);
}

// Each button's refusal when no goods are listed.
TEST_F(GoodsListTest, EmptyListRefusals)
{
    TFsp1 w;
    // A category with no goods leaves the dataset open but empty.
    emit w.TreeView1->categoryClicked(QStringLiteral("没有这类"));
    ASSERT_EQ(q().recordCount(), 0);
    // Edit, delete, print and picture each refuse, in that order. N3 and N4 then add one refusal
    // each.
    for (const char *b : {"SB55", "SB66", "SB88", "SBpic"})
        click(&w, QString::fromLatin1(b));
    w.N3->trigger();
    w.N4->trigger();
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("没有数据可修改，请先查询！"), QStringLiteral("没有数据可删除，请先查询！"),
                                          QStringLiteral("没有数据可打印，请先查询！"), QStringLiteral("没有数据可看图，请先查询！"),
                                          QStringLiteral("没有项目可修改！"), QStringLiteral("没有项目可修改！")}));
    // With the dataset closed, import, edit, export and picture refuse with the "not open" text
    // instead. No dialog opened in either state.
    q().close();
    msgs.clear();
    for (const char *b : {"SB33", "SB55", "SB99", "SBpic"})
        click(&w, QString::fromLatin1(b));
    EXPECT_EQ(msgs.texts(), QStringList(4, QStringLiteral("数据表未打开，请先查询！")));
    EXPECT_TRUE(shown.isEmpty());
}

// The query: code, name and category contain the text typed, "%" and "_"
// taken literally, the drop-down limits the stock.
TEST_F(GoodsListTest, QueryFindsByContainedTextAndStock)
{
    // The last two values give A_1 a stock of 1 and AB1 a stock of 0, which the stock cases below
    // rely on.
    addItem({QStringLiteral("美发"), QStringLiteral("A_1"), QStringLiteral("100%纯"), QStringLiteral("瓶"), "1", "5"});
    addItem({QStringLiteral("美发"), QStringLiteral("AB1"), QStringLiteral("1000纯"), QStringLiteral("瓶"), "1", "0"});
    TFsp1 w;
    const struct
    {
        const char *code;
        QString name;
        QString category;
        int stock;
        QStringList found;
    } cases[] = {
        {"A_", {}, {}, 0, {QStringLiteral("100%纯")}},
        {"", QStringLiteral("0%"), {}, 0, {QStringLiteral("100%纯")}},
        {"", QStringLiteral("纯"), QStringLiteral("美"), 0, {QStringLiteral("100%纯"), QStringLiteral("1000纯")}},
        {"", {}, {}, 1, {QStringLiteral("洗发水"), QStringLiteral("100%纯")}},
        {"", {}, QStringLiteral("美发"), 2, {QStringLiteral("1000纯")}},
        {"", {}, {}, 3, {QStringLiteral("发蜡")}},
        {"69", {}, QStringLiteral("洗"), 0, {QStringLiteral("洗发水"), QStringLiteral("护发素")}},
    };
    for (const auto &c : cases) {
        on(QStringLiteral("TFcxsp1"), [&](QDialog &d) {
            auto &x = static_cast<TFcxsp1 &>(d);
            // The mark "sp" is what the goods list passes to the query dialog. The code field
            // starts empty on each open.
            EXPECT_EQ(s(x.mark()), "sp");
            EXPECT_TRUE(x.Edit1->text().isEmpty());
            x.Edit1->setText(QString::fromLatin1(c.code));
            x.Edit2->setText(c.name);
            x.Edit3->setText(c.category);
            x.ComboBox1->setCurrentIndex(c.stock);
            // Enter in the drop-down runs the query and closes the dialog.
            key(x.ComboBox1, Qt::Key_Return); // Enter in the drop-down runs the query
            EXPECT_FALSE(d.isVisible());
            return int(QDialog::Rejected);
        });
        click(&w, QStringLiteral("SB77"));
        QStringList names;
        for (int r = 0; r < q().recordCount(); ++r)
            names << q().valueAt(r, q().columnIndex(QStringLiteral("ppgg"))).toText();
        EXPECT_EQ(names, c.found) << c.code << s(c.name) << s(c.category) << c.stock;
        EXPECT_EQ(s(w.panelText(1)), std::to_string(c.found.size()));
    }
}

// In "kc" mode the query runs on the stock list's query and writes the stock
// totals into its panels 2 and 4; the value only when prices may be shown.
TEST_F(GoodsListTest, StockQueryWritesTotals)
{
    sql(QStringLiteral("update sp set kcje = kcsl * 3"));
    // Five panels, so panels 2 and 4 exist for the totals.
    ListWindow stock(&DM1->AQkcfx1);
    stock.setPanels(5);
    TFcxsp1 d;
    // The "kc" target makes the dialog query AQkcfx1 and fill this window instead of the goods
    // list.
    d.setTarget(QStringLiteral("kc"), &stock);
    on(QStringLiteral("TFcxsp1"), [&](QDialog &dlg) {
        auto &x = static_cast<TFcxsp1 &>(dlg);
        x.Edit3->setText(QStringLiteral("洗护"));
        click(&dlg, QStringLiteral("BitBtn1"));
        return int(QDialog::Rejected);
    });
    // Runs the dialog built here, with the handler above doing the typing.
    Modal::exec(d);
    EXPECT_EQ(DM1->AQkcfx1.recordCount(), 2);
    // Two rows in 洗护 whose quantities sum to 12; the value, 36, is held back.
    EXPECT_EQ(s(stock.panelText(2)), "12");
    EXPECT_EQ(s(stock.panelText(4)), "") << "no main window: prices are not shown";
    EXPECT_FALSE(DM1->AQsp1.isOpen()) << "the goods query is left alone";
}

TEST_F(GoodsListTest, StockQueryShowsTheValueWhenPricesMayBeShown)
{
    sql(QStringLiteral("update sp set kcje = kcsl * 3"));
    // A session whose groups include StockPriceGroup allows prices; 36 is the quantity 12 times 3.
    Session::current().start(QStringLiteral("店长"), {Session::StockPriceGroup});
    ListWindow stock(&DM1->AQkcfx1);
    stock.setPanels(5);
    TFcxsp1 d;
    d.setTarget(QStringLiteral("kc"), &stock);
    on(QStringLiteral("TFcxsp1"), [&](QDialog &dlg) {
        static_cast<TFcxsp1 &>(dlg).ComboBox1->setCurrentIndex(1); // 库存＞0
        click(&dlg, QStringLiteral("BitBtn1"));
        return int(QDialog::Rejected);
    });
    Modal::exec(d);
    EXPECT_EQ(DM1->AQkcfx1.recordCount(), 1);
    EXPECT_EQ(s(stock.panelText(2)), "12");
    EXPECT_EQ(s(stock.panelText(4)), "36");
}

TEST_F(GoodsListTest, MenuOpensOneGoodsList)
{
    TFmain1 main;
    QAction *item = main.action(QStringLiteral("N201"));
    ASSERT_NE(item, nullptr);
    // Triggered twice, yet only one goods list is among the MDI subwindows.
    item->setEnabled(true); // as the operator's permission does
    item->trigger();
    item->trigger();
    int lists = 0;
    for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
        lists += qobject_cast<TFsp1 *>(sub->widget()) != nullptr;
    EXPECT_EQ(lists, 1);
}

TEST_F(GoodsListTest, PrintPreviewsTheListedGoods)
{
    TFsp1 w;
    // The print follows the filtered list: the 服务类 rows and their codes are there, 洗发水 is not.
    emit w.TreeView1->categoryClicked(QStringLiteral("服务类"));
    QStringList texts;
    on(QStringLiteral("TFdyPreview1"), [&](QDialog &d) {
        for (const auto &p : static_cast<TFdyPreview1 &>(d).report().pages)
            texts << p.texts();
        return int(QDialog::Rejected);
    });
    click(&w, QStringLiteral("SB88"));
    EXPECT_TRUE(texts.contains(QStringLiteral("示例美容美发店消费项目表")));
    EXPECT_TRUE(texts.contains(QStringLiteral("洗剪吹")));
    EXPECT_TRUE(texts.contains(QStringLiteral("S02")));
    EXPECT_FALSE(texts.contains(QStringLiteral("洗发水")));
}

TEST_F(GoodsListTest, ExportWritesTheGrid)
{
    QTemporaryDir out;
    // Exports go to a temporary folder, and the opener only records the path. Both are reset right
    // after the click so that later tests get the defaults.
    GridExport::setFolder(out.path());
    QString opened;
    GridExport::setOpener([&](const QString &path) {
        opened = path;
        return true;
    });
    // The No answers the question whether to open the folder.
    msgs.answers = {Msg::Answer::No}; // the folder stays shut
    TFsp1 w;
    click(&w, QStringLiteral("SB99"));
    GridExport::setOpener({});
    GridExport::setFolder({});
    // The file is named after the list, 商品资料_ plus a suffix, and exists on disk. The message shows
    // its path with native separators.
    EXPECT_TRUE(opened.startsWith(QDir(out.path()).filePath(QStringLiteral("商品资料_")))) << s(opened);
    EXPECT_TRUE(QFile::exists(opened));
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("已导出到：") + QDir::toNativeSeparators(opened)
                                        + QStringLiteral("\n\n要打开所在的文件夹吗？")});
}

TEST_F(GoodsListTest, ImportOpensTheGoodsImport)
{
    TFsp1 w;
    emit w.TreeView1->categoryClicked(QStringLiteral("美发"));
    on(QStringLiteral("TFdr1"), [&](QDialog &d) {
        EXPECT_EQ(s(d.windowTitle()), "导入商品资料");
        // The ST label carries "sp", and the proposed file ends with 商品资料.xls. TFdr1 is the only
        // dialog shown.
        EXPECT_EQ(s(d.findChild<QLabel *>(QStringLiteral("ST"))->text()), "sp");
        EXPECT_TRUE(field(&d, QStringLiteral("Edit1"))->text().endsWith(QStringLiteral("商品资料.xls")));
        return int(QDialog::Rejected);
    });
    click(&w, QStringLiteral("SB33"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("TFdr1")});
}

// The tree follows the categories named meanwhile (the goods dialog's category
// list adds them) and keeps the category chosen.
TEST_F(GoodsListTest, TheTreeFollowsTheCategoriesAfterAnAdd)
{
    TFsp1 w;
    w.show();
    const auto choose = [&](const QString &category) {
        // All categories hang under the first top-level item. choose selects the child whose text
        // matches.
        QTreeWidgetItem *root = w.TreeView1->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == category)
                w.TreeView1->setCurrentItem(root->child(i));
    };
    choose(QStringLiteral("美发"));
    on(QStringLiteral("TFtjsp1"), [&](QDialog &) {
        // A category added while the add dialog is open appears in the tree once the dialog
        // returns, and the chosen category stays current.
        addCategory(QStringLiteral("美甲"));
        return int(QDialog::Rejected);
    });
    click(&w, QStringLiteral("SB44"));
    EXPECT_TRUE(w.TreeView1->categories().contains(QStringLiteral("美甲")));
    EXPECT_EQ(s(w.TreeView1->currentCategory()), "美发");
}

// Names and codes with quotes, percent signs or 200 characters are saved and
// found exactly.
TEST_F(GoodsListTest, OddNamesAreSavedAndFoundExactly)
{
    const QStringList names{QStringLiteral("O'Neil \"发\" 50%"), QString(200, QChar(u'名'))};
    for (const QString &name : names) {
        on(QStringLiteral("TFtjsp1"), [&](QDialog &d) {
            // The name serves as the code too. Saving resets the code to 无, so it is typed again
            // before the second save to hit the duplicate test.
            fill(d, {{"Edit1", QStringLiteral("美发")}, {"Edit2", name}, {"Edit3", name}, {"Edit4", QStringLiteral("瓶")}});
            click(&d, QStringLiteral("BitBtn1"));
            fill(d, {{"Edit3", name}});
            click(&d, QStringLiteral("BitBtn1")); // the duplicate test finds it
            return int(QDialog::Rejected);
        });
        TFtjsp1::runAdd(nullptr);
        // Each odd name is stored exactly once, as both name and code.
        EXPECT_EQ(count(QStringLiteral("select count(*) from sp where ppgg=:p and txm=:p"), {{":p", name}}), 1);
    }
    EXPECT_EQ(msgs.texts(), QStringList(2, QStringLiteral("商品不可重复！")));
    TFsp1 w;
    on(QStringLiteral("TFcxsp1"), [&](QDialog &d) {
        // A part of the first name, quotes included, finds only that row.
        static_cast<TFcxsp1 &>(d).Edit2->setText(QStringLiteral("'Neil \"发\" 5"));
        click(&d, QStringLiteral("BitBtn1"));
        return int(QDialog::Rejected);
    });
    click(&w, QStringLiteral("SB77"));
    ASSERT_EQ(q().recordCount(), 1);
    EXPECT_EQ(q().text(QStringLiteral("ppgg")), names[0]);
}

} // namespace
