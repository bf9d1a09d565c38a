/*
 * Checks DatasetModel over the member query and the bill query. QAbstractItemModelTester watches
 * the model's signals in Warning mode, where it reports problems as log messages in the
 * "qt.modeltest" categories instead of failing outright. TesterLog collects those messages so the
 * first test can assert that none occurred through open, append, edit, remove, sort, freeze and
 * close. The other tests check titles taken from the schema, shortest number texts, alignment, and
 * row colours set by RowStyles rules.
 */
#include "kitfixture.h"
#include "widgets/datasetmodel.h"

#include <QAbstractItemModelTester>
#include <QFont>

namespace {

// Collects what the model tester reports instead of letting it go to the log.
struct TesterLog
{
    // A static member, because the handler is a captureless lambda converted to the
    // QtMessageHandler function pointer and cannot capture this object.
    static inline QStringList lines;
    QtMessageHandler previous;
    TesterLog()
    {
        lines.clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &ctx, const QString &msg) {
            // Messages from other categories are dropped here; they are not passed on to the
            // previous handler.
            if (ctx.category && QByteArray(ctx.category).startsWith("qt.modeltest"))
                lines << msg;
        });
    }
    ~TesterLog() { qInstallMessageHandler(previous); }
};

using DatasetModelTest = MemberTable;

TEST_F(DatasetModelTest, StaysConsistentThroughEveryKindOfChange)
{
    // The log is created before the tester, so it is destroyed after it and catches everything the
    // tester reports while it lives.
    TesterLog log;
    DatasetModel model(&q);
    model.setFields({QStringLiteral("bm"), QStringLiteral("mc"), QStringLiteral("ye")});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

    EXPECT_EQ(model.rowCount(), 0); // closed
    openAll();
    // Opening shows only the default customer until members are added.
    EXPECT_EQ(model.rowCount(), 1);
    add(QStringLiteral("1001"), QStringLiteral("张三"), "12.5");
    add(QStringLiteral("1002"), QStringLiteral("李四"), "7");
    add(QStringLiteral("1003"), QStringLiteral("王五"), "30");
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(s(model.text(3, 1)), "王五");

    ASSERT_TRUE(q.moveTo(2));
    ASSERT_TRUE(q.edit());
    q.set(QStringLiteral("mc"), QStringLiteral("李四四"));
    ASSERT_TRUE(q.post());
    EXPECT_EQ(s(model.text(2, 1)), "李四四");

    // Removing a row in the middle shifts the rows after it.
    ASSERT_TRUE(q.moveTo(1));
    // Row 1 is 1001, so 1002 and 1003 move up to rows 1 and 2.
    ASSERT_TRUE(q.remove());
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(s(model.text(1, 0)), "1002");
    EXPECT_EQ(s(model.text(2, 0)), "1003");

    // The remaining balances are 0, 7 and 30, so the descending order is 30, 7, 0.
    q.sortBy(QStringLiteral("ye"), Qt::DescendingOrder);
    EXPECT_EQ(s(model.text(0, 2)), "30");
    EXPECT_EQ(s(model.text(2, 2)), "0");

    // A row appended while the query is frozen shows after thaw: 3 + 1 = 4 rows, and the tester
    // must still report nothing.
    q.freeze();
    add(QStringLiteral("1004"), QStringLiteral("赵六"), "1");
    q.thaw();
    EXPECT_EQ(model.rowCount(), 4);

    q.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(log.lines.isEmpty()) << s(log.lines.join(u'\n'));
}

TEST_F(DatasetModelTest, NumbersShortestAndRightAlignedTitlesFromTheSchema)
{
    fill();
    DatasetModel model(&q); // no columns given: every column but id
    ASSERT_EQ(model.columnOf(QStringLiteral("id")), -1);
    const int bm = model.columnOf(QStringLiteral("bm"));
    const int ye = model.columnOf(QStringLiteral("ye"));
    ASSERT_GE(bm, 0);
    ASSERT_GE(ye, 0);
    EXPECT_EQ(s(model.headerData(bm, Qt::Horizontal).toString()), "会员卡号");
    EXPECT_EQ(s(model.headerData(ye, Qt::Horizontal).toString()), "卡内余额");

    // Rows: the default customer, 100.5, 20, -3.25.
    const char *shown[] = {"0", "100.5", "20", "-3.25"};
    // Numbers are shown without trailing zeros, for example "100.5" rather than "100.50", with
    // rows in id order.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(s(model.data(model.index(r, ye)).toString()), shown[r]) << r;
    const auto align = [&](int col) {
        // Only the horizontal bits are compared; any vertical alignment is masked off.
        return model.data(model.index(1, col), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(ye), Qt::AlignRight);
    EXPECT_EQ(align(bm), Qt::AlignLeft);

    // A column's own alignment wins.
    model.setColumns({{QStringLiteral("bm"), QStringLiteral("卡号"), Qt::AlignCenter}});
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
}

TEST_F(DatasetModelTest, RowColoursComeFromTheWindowsRule)
{
    fill();
    DatasetModel model(&q);
    model.setColumns({{QStringLiteral("bm"), QStringLiteral("会员卡号")},
                      {QStringLiteral("ye"), QStringLiteral("卡内余额"), {}, true, RowStyles::Balance}});
    // Blocked members and negative balances in red.
    model.setRowStyle(RowStyles::redWhen([](const Dataset &d, int row) {
        return RowStyles::textIs(d, row, QStringLiteral("ztbj"), QStringLiteral("不可用"))
               || RowStyles::anyNegative(d, row, {QStringLiteral("ye")});
    }));
    auto fg = [&](int row) { return model.data(model.index(row, 0), Qt::ForegroundRole).value<QColor>(); };
    // Row 1 is 1003: available, with a balance of 100.5, so it gets no colour. Row 3 is 1002:
    // blocked, with a negative balance.
    EXPECT_FALSE(fg(1).isValid());
    EXPECT_EQ(fg(3), RowStyles::Red); // blocked, -3.25
    // The balance column keeps its own background; the others have none.
    EXPECT_EQ(model.data(model.index(1, 1), Qt::BackgroundRole).value<QColor>(), RowStyles::Balance);
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::BackgroundRole).isValid());

    // An audited list: unaudited rows light green, negative amounts red.
    Dataset cz(db.connection(), QStringLiteral("czfx"));
    cz.setStatement(QStringLiteral("select * from czfx order by id"));
    ASSERT_TRUE(cz.open());
    for (auto [je, shbj] : {std::pair{"50", "已审核"}, {"-20", "未审核"}, {"10", "未审核"}}) {
        cz.append();
        cz.set(QStringLiteral("je"), QString::fromLatin1(je));
        cz.set(QStringLiteral("shbj"), QString::fromUtf8(shbj));
        ASSERT_TRUE(cz.post()) << s(cz.lastError());
    }
    DatasetModel bills(&cz);
    bills.setFields({QStringLiteral("je"), QStringLiteral("shbj")});
    // Unaudited rows get a light green background from auditedList. The predicate makes row 1,
    // with je -20, the only red row.
    bills.setRowStyle(RowStyles::auditedList(
        [](const Dataset &d, int row) { return RowStyles::anyNegative(d, row, {QStringLiteral("je")}); }));
    auto bg = [&](int row) { return bills.data(bills.index(row, 0), Qt::BackgroundRole).value<QColor>(); };
    auto fg2 = [&](int row) { return bills.data(bills.index(row, 1), Qt::ForegroundRole).value<QColor>(); };
    EXPECT_FALSE(bg(0).isValid());
    EXPECT_EQ(bg(1), QColor(225, 255, 225));
    EXPECT_EQ(bg(2), QColor(225, 255, 225));
    EXPECT_FALSE(fg2(0).isValid());
    EXPECT_EQ(fg2(1), RowStyles::Red);
    EXPECT_FALSE(fg2(2).isValid());
}

} // namespace
