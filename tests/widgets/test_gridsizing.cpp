// What every grid does by itself: columns sized to their values, tooltips for
// cut values, failed reads reported; and the look of picker-filled fields.
#include "kitfixture.h"
#include "support/msgrecorder.h"
#include "widgets/datagrid.h"
#include "widgets/listwindow.h"
#include "widgets/layoutstore.h"
#include "widgets/look.h"
#include "core/session.h"
#include "support/tempdb.h"
#include "widgets/picker.h"

#include <QHeaderView>
#include <QLineEdit>
#include <memory>

namespace {

struct GridSizingTest : MemberTable
{
    DataGrid grid;
    GridSizingTest()
    {
        fill();
        grid.setDataset(&q);
        grid.setColumns({{QStringLiteral("bm"), QStringLiteral("会员卡号")},
                         {QStringLiteral("mc"), QStringLiteral("会员姓名")},
                         {QStringLiteral("xb"), QStringLiteral("性别")}});
        grid.resize(600, 300);
        grid.show();
    }
    int textWidth(const QString &text) const { return grid.fontMetrics().horizontalAdvance(text); }
    int titleWidth(int column) const { return grid.titleWidth(column); }
};

TEST_F(GridSizingTest, ColumnsFitTheirTitleAndValuesUpToTheCap)
{
    // Short values: the title decides.
    EXPECT_GE(grid.columnWidth(2), titleWidth(2));
    EXPECT_LT(grid.columnWidth(2), titleWidth(2) + 20);

    const QString longName = QString(300, QChar(u'名'));
    const QString card = QStringLiteral("XS2026121200017");
    add(card, longName, "1");
    openAll();
    // The whole card number shows; the name counts for 30 characters.
    EXPECT_GE(grid.columnWidth(0), textWidth(card));
    EXPECT_GE(grid.columnWidth(1), textWidth(longName.left(DataGrid::CapChars)));
    EXPECT_LT(grid.columnWidth(1), textWidth(longName.left(DataGrid::CapChars + 2)));

    // The cut name is the cell's tooltip; a value that fits has none.
    const int row = q.recordCount() - 1;
    EXPECT_EQ(grid.cellToolTip(grid.model()->index(row, 1)), longName);
    EXPECT_EQ(grid.cellToolTip(grid.model()->index(row, 0)), QString());
    EXPECT_EQ(grid.cellToolTip(grid.model()->index(0, 1)), QString());

    // A narrower result does not make the columns jump back.
    const int wide = grid.columnWidth(1);
    q.setStatement(QStringLiteral("select * from kh where bm = '1001'"));
    ASSERT_TRUE(q.open());
    EXPECT_EQ(grid.columnWidth(1), wide);
    // New columns are sized afresh.
    grid.setColumns({{QStringLiteral("mc"), QStringLiteral("会员姓名")}});
    EXPECT_LT(grid.columnWidth(0), wide);
    EXPECT_GE(grid.columnWidth(0), textWidth(QStringLiteral("张三")));
}

// A width the operator drags is kept in the database for that operator and
// window, and the next grid of the window takes it; another operator's
// window fits its columns as usual.
TEST_F(GridSizingTest, DraggedWidthsAreKeptPerOperatorAndWindow)
{
    const auto window = [this] {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(QStringLiteral("TFtest1"));
        auto *g = new DataGrid(w.get());
        g->setObjectName(QStringLiteral("DBGrid1"));
        g->setDataset(&q);
        g->setColumns({{QStringLiteral("bm"), QStringLiteral("会员卡号")}, {QStringLiteral("mc"), QStringLiteral("会员姓名")}});
        w->resize(600, 300);
        w->show();
        return w;
    };
    const auto gridOf = [](QWidget &w) { return w.findChild<DataGrid *>(QStringLiteral("DBGrid1")); };
    Session::current().start(QStringLiteral("甲"), {});
    {
        auto w = window();
        EXPECT_EQ(gridOf(*w)->layoutKey(), QStringLiteral("TFtest1"));
        const int fitted = gridOf(*w)->columnWidth(0);
        gridOf(*w)->keepWidth(1, 333);
        q.setStatement(QStringLiteral("select * from kh order by id"));
        ASSERT_TRUE(q.open());
        EXPECT_EQ(gridOf(*w)->columnWidth(1), 333);
        EXPECT_EQ(gridOf(*w)->columnWidth(0), fitted);
    } // closed: the width is kept
    {
        auto w = window();
        EXPECT_EQ(gridOf(*w)->columnWidth(1), 333);
    }
    Session::current().start(QStringLiteral("乙"), {});
    {
        auto w = window();
        EXPECT_LT(gridOf(*w)->columnWidth(1), 200);
    }
    Session::current().start(QString(), {});
}

TEST(LayoutStore, AWindowSizeIsKeptPerOperator)
{
    TempDb db;
    EXPECT_FALSE(LayoutStore::windowSize(db.connection(), "甲", "TFkh1").isValid());
    EXPECT_TRUE(LayoutStore::saveWindowSize(db.connection(), "甲", "TFkh1", QSize(900, 500)));
    EXPECT_TRUE(LayoutStore::saveWindowSize(db.connection(), "甲", "TFkh1", QSize(1000, 600)));
    EXPECT_EQ(LayoutStore::windowSize(db.connection(), "甲", "TFkh1"), QSize(1000, 600));
    EXPECT_FALSE(LayoutStore::windowSize(db.connection(), "乙", "TFkh1").isValid());
    EXPECT_FALSE(LayoutStore::windowSize(db.connection(), "甲", "TFsp1").isValid());
    EXPECT_EQ(db.connection().scalar("select count(*) from ckbj")->toInteger(), 1);
}

TEST_F(GridSizingTest, OnlyTheFirstScreenOfRowsCounts)
{
    for (int i = 0; i < DataGrid::FirstScreenRows + 20; ++i)
        add(QString::number(5000 + i), QStringLiteral("甲"), "0");
    add(QStringLiteral("9999"), QString(20, QChar(u'乙')), "0"); // far below the first screen
    openAll();
    EXPECT_LT(grid.columnWidth(1), textWidth(QString(10, QChar(u'乙'))));
    // Its tooltip still tells the whole name.
    EXPECT_EQ(grid.cellToolTip(grid.model()->index(q.recordCount() - 1, 1)), QString(20, QChar(u'乙')));
}

TEST_F(GridSizingTest, AFailedReadIsReportedOnceAndNotShownAsAnEmptyList)
{
    MsgRecorder rec;
    ListWindow list(&q);
    DataGrid second(&q); // another grid on the same query says nothing more
    q.setStatement(QStringLiteral("select * from no_such_table"));
    EXPECT_FALSE(q.open());
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(s(rec.messages[0].caption), "错误");
    EXPECT_EQ(rec.messages[0].icon, Msg::Icon::Error);
    EXPECT_EQ(s(rec.messages[0].text), s(QStringLiteral("数据读取失败：") + q.lastError()));
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("no_such_table")));

    // A picker's failed search is reported the same way.
    rec.clear();
    PickerForm form;
    form.table = QStringLiteral("no_such_table");
    form.what = QStringLiteral("会员");
    TablePicker picker(form, db.connection(), nullptr);
    picker.runSearch();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.startsWith(QStringLiteral("数据读取失败："))) << s(rec.messages[0].text);
}

TEST(LookTest, PickerFilledFieldsAreGreyReadOnlyAndSayHowToFillThem)
{
    ensureApplication();
    QLineEdit plain, filled, discount;
    Look::pickerFilled(&filled);
    Look::pickerFilled(&discount, QStringLiteral("会员折扣"));
    EXPECT_FALSE(Look::isPickerFilled(&plain));
    EXPECT_TRUE(Look::isPickerFilled(&filled));
    EXPECT_TRUE(filled.isReadOnly());
    EXPECT_NE(filled.palette().color(QPalette::Base), plain.palette().color(QPalette::Base));
    EXPECT_EQ(s(filled.placeholderText()), "点右边按钮选择");
    EXPECT_EQ(s(filled.toolTip()), "点右边按钮选择");
    EXPECT_EQ(s(discount.placeholderText()), "会员折扣");
}

} // namespace
