/*
 * Checks DataGrid against the MemberTable rows: in id order these are the default customer "0",
 * then members 1003, 1001 and 1002. The fixture binds the grid to the member query on bm, mc and
 * ye, then sizes and shows it so that header sections and cells have real positions for simulated
 * clicks. The helpers read one column's texts in displayed row order, tell whether a header title
 * is bold, and click a title at its centre. The tests cover title sorting, two-way current-row
 * tracking, Enter and double-click signals, hidden columns, and rebinding to another dataset.
 */
#include "kitfixture.h"
#include "widgets/datagrid.h"

#include <QFont>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

namespace {

struct DataGridTest : MemberTable
{
    // The grid is a member of the derived fixture, so it is built after the query q and destroyed
    // before it.
    DataGrid grid;
    DataGridTest()
    {
        fill();
        grid.setDataset(&q);
        grid.setFields({QStringLiteral("bm"), QStringLiteral("mc"), QStringLiteral("ye")});
        grid.resize(500, 300);
        grid.show();
    }
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 0; r < grid.gridModel()->rowCount(); ++r)
            out << grid.gridModel()->text(r, col);
        return out;
    }
    bool bold(int col) const
    {
        return grid.model()->headerData(col, Qt::Horizontal, Qt::FontRole).value<QFont>().bold();
    }
    void clickTitle(int col)
    {
        QHeaderView *h = grid.horizontalHeader();
        // x is the centre of the section in viewport coordinates, so the click lands on that title
        // wherever the section is placed.
        const int x = h->sectionViewportPosition(col) + h->sectionSize(col) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }
};

TEST_F(DataGridTest, TitleClickSortsAscendingThenDescendingWithTheTitleBold)
{
    clickTitle(2);
    // As text, the order would be "-3.25", "0", "100.5", "20".
    EXPECT_EQ(column(2), (QStringList{"-3.25", "0", "20", "100.5"})); // by value, not as text
    EXPECT_TRUE(bold(2));
    EXPECT_FALSE(bold(0));

    clickTitle(2);
    EXPECT_EQ(column(2), (QStringList{"100.5", "20", "0", "-3.25"}));
    EXPECT_TRUE(bold(2));

    // Another title starts ascending again and takes the bold over.
    clickTitle(0);
    EXPECT_EQ(column(0), (QStringList{"0", "1001", "1002", "1003"}));
    EXPECT_TRUE(bold(0));
    EXPECT_FALSE(bold(2));

    // A fresh query is unsorted: no title bold.
    openAll();
    EXPECT_FALSE(bold(0));

    // With title sorting turned off, a click on a title leaves the query's sort field empty.
    grid.setTitleSort(false);
    clickTitle(1);
    EXPECT_EQ(q.sortField(), QString());
}

TEST_F(DataGridTest, CurrentRowFollowsBothWays)
{
    // Row 2 in id order is member 1001; row 3 is 1002.
    ASSERT_TRUE(q.moveTo(2));
    EXPECT_EQ(grid.currentIndex().row(), 2);
    grid.setCurrentIndex(grid.model()->index(3, 1));
    EXPECT_EQ(q.current(), 3);
    EXPECT_EQ(s(q.text(QStringLiteral("bm"))), "1002");

    // Sorting keeps the same member current, wherever it lands.
    clickTitle(0);
    // Sorted by card number, 1002 moves to row 2, and the grid's current row follows it there.
    EXPECT_EQ(s(q.text(QStringLiteral("bm"))), "1002");
    EXPECT_EQ(grid.currentIndex().row(), q.current());

    // A new row becomes current in the grid too.
    add(QStringLiteral("2000"), QStringLiteral("新"), "1");
    // The new row is appended after the four existing rows, so it is at index 4.
    EXPECT_EQ(grid.currentIndex().row(), 4);
}

TEST_F(DataGridTest, EnterAndDoubleClickReportTheRow)
{
    QSignalSpy enter(&grid, &DataGrid::enterPressed);
    QSignalSpy dbl(&grid, &DataGrid::rowDoubleClicked);
    ASSERT_TRUE(q.moveTo(1));
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_EQ(enter.count(), 1);
    EXPECT_EQ(enter.at(0).at(0).toInt(), 1);
    EXPECT_EQ(q.current(), 1); // Enter does not move down a row

    // A double-click at the centre of row 3's first cell.
    const QRect r = grid.visualRect(grid.model()->index(3, 0));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(dbl.count(), 1);
    EXPECT_EQ(dbl.at(0).at(0).toInt(), 3);
    EXPECT_EQ(q.current(), 3);
}

TEST_F(DataGridTest, ColumnsHideByFieldAndStayHiddenAcrossQueries)
{
    grid.setFieldVisible(QStringLiteral("mc"), false);
    EXPECT_TRUE(grid.isColumnHidden(1));
    openAll();
    EXPECT_TRUE(grid.isColumnHidden(1));
    grid.setFieldVisible(QStringLiteral("mc"), true);
    EXPECT_FALSE(grid.isColumnHidden(1));
}

// After rebinding, moves in the old query no longer move the grid, and title clicks no longer sort
// the old query.
TEST_F(DataGridTest, ABoundAgainGridFollowsOnlyItsNewQuery)
{
    Dataset levels(db.connection(), QStringLiteral("dj"));
    levels.setStatement(QStringLiteral("select * from dj order by id"));
    ASSERT_TRUE(levels.open());
    grid.setDataset(&levels);
    EXPECT_EQ(grid.model()->rowCount(), levels.recordCount());
    ASSERT_TRUE(q.moveTo(3));
    // The grid stays on its new query's row 0.
    EXPECT_EQ(grid.currentIndex().row(), 0);
    clickTitle(0);
    EXPECT_TRUE(q.sortField().isEmpty());
}

} // namespace
