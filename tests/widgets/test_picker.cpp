/*
 * Tests Picker built as the program builds a member picker: two search fields, choose and close
 * buttons, a mark, a search callback that reruns q with both fields, and an onChosen callback
 * collecting the chosen card numbers. Each test's keys and clicks run inside the handler set with
 * Modal::setHandler while Modal::exec shows the picker, and the fixture's destructor clears that
 * handler. The tests cover a search at each keystroke, choosing by Enter, by button and by
 * double-click, the empty-result warning, and a picker that stays open beside a category tree.
 */
#include "kitfixture.h"
#include "support/msgrecorder.h"
#include "widgets/categorytree.h"
#include "widgets/datagrid.h"
#include "widgets/modal.h"
#include "widgets/picker.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A member picker built as the program builds one.
struct PickerTest : MemberTable
{
    Picker picker{&q, QStringLiteral("会员")};
    QLineEdit *byCard;
    QLineEdit *byName;
    // Counts runs of the search callback: one on showing and one per keystroke.
    int searches = 0;
    QStringList chosen;

    PickerTest()
    {
        fill();
        byCard = picker.addSearchField(QStringLiteral("Edit1"), QStringLiteral("按会员卡号查询"));
        byName = picker.addSearchField(QStringLiteral("Edit2"), QStringLiteral("按会员姓名查询"));
        picker.addChooseButton();
        picker.addCloseButton();
        picker.setMark(QStringLiteral("tjxs"));
        picker.setSearch([this] {
            ++searches;
            // Both fields filter together, each with like and backslash as the escape character.
            q.setStatement({QStringLiteral("select * from kh where bm like :bm escape '\\' and mc like :mc escape '\\'"),
                            QStringLiteral("order by id")},
                           {{QStringLiteral("bm"), containsPattern(byCard->text())}, {QStringLiteral("mc"), containsPattern(byName->text())}});
            q.open();
        });
        picker.setOnChosen([this](Dataset &d) { chosen << d.text(QStringLiteral("bm")); });
    }
    ~PickerTest() override { Modal::setHandler({}); }
};

TEST_F(PickerTest, SearchRunsAtEveryKeystrokeAndEnterChooses)
{
    Modal::setHandler([&](QDialog &) -> int {
        EXPECT_EQ(searches, 1); // on showing, with emptied fields
        EXPECT_EQ(q.recordCount(), 4);
        QTest::keyClicks(byCard, QStringLiteral("100"));
        // Three typed characters make three more searches, four in all. The text 100 leaves three
        // of the four members, and a further 3 leaves only 1003.
        EXPECT_EQ(searches, 4);
        EXPECT_EQ(q.recordCount(), 3);
        QTest::keyClick(byCard, Qt::Key_3);
        EXPECT_EQ(q.recordCount(), 1);
        QTest::keyClick(byCard, Qt::Key_Return); // to the name field, not a choice
        EXPECT_TRUE(chosen.isEmpty());
        // Enter in the grid chooses the current row and closes with Accepted, which exec reports
        // over the handler's Rejected.
        QTest::keyClick(picker.grid(), Qt::Key_Return);
        return int(QDialog::Rejected);
    });
    // Stale text and a reset count show that showing empties the fields and runs exactly one
    // search.
    byCard->setText(QStringLiteral("stale"));
    searches = 0;
    EXPECT_EQ(Modal::exec(picker), QDialog::Accepted);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("1003")});
    EXPECT_EQ(s(picker.findChild<QLabel *>(QStringLiteral("xzbj"))->text()), "tjxs");
}

TEST_F(PickerTest, NothingToChooseSaysSoAndStaysOpen)
{
    MsgRecorder rec;
    Modal::setHandler([&](QDialog &) -> int {
        QTest::keyClicks(byCard, QStringLiteral("9999"));
        EXPECT_EQ(q.recordCount(), 0);
        picker.findChild<QPushButton *>(QStringLiteral("xuan"))->click();
        EXPECT_TRUE(picker.isVisible());
        QTest::keyClick(byName, Qt::Key_Return); // Enter in the last search field chooses
        EXPECT_TRUE(picker.isVisible());
        QTest::keyClick(&picker, Qt::Key_Escape);
        EXPECT_FALSE(picker.isVisible());
        return int(QDialog::Accepted);
    });
    // Escape hides the picker without an answer, so exec reports Rejected although the handler
    // returns Accepted. One warning came from the xuan button and one from Enter.
    EXPECT_EQ(Modal::exec(picker), QDialog::Rejected);
    EXPECT_TRUE(chosen.isEmpty());
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(s(rec.messages[0].text), "没有会员可选择！");
    EXPECT_EQ(s(rec.messages[0].caption), "警告");
}

TEST_F(PickerTest, DoubleClickChoosesTheRowUnderTheMouse)
{
    Modal::setHandler([&](QDialog &) -> int {
        DataGrid *g = picker.grid();
        const QRect r = g->visualRect(g->model()->index(2, 0));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
        return int(QDialog::Rejected);
    });
    // Two fields and a fixed size keep row 2, card 1001, laid out for the double-click.
    picker.grid()->setFields({QStringLiteral("bm"), QStringLiteral("mc")});
    picker.resize(500, 400);
    EXPECT_EQ(Modal::exec(picker), QDialog::Accepted);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("1001")});
}

// The goods picker beside the bill: a category tree on the left, and every
// choice adds a line while the picker stays open.
TEST_F(PickerTest, StaysOpenWhenToldAndATreeNarrowsTheSearch)
{
    for (const char *lb : {"烫染", "护理"}) {
        ASSERT_TRUE(db.connection().exec(QStringLiteral("insert into lb (lb) values (:lb)"), {{":lb", QString::fromUtf8(lb)}}));
    }
    auto *tree = new CategoryTree;
    ASSERT_TRUE(tree->build(db.connection()));
    EXPECT_EQ(tree->categories(), (QStringList{"服务类", "烫染", "护理"}));
    picker.setSideWidget(tree);
    QStringList clicked;
    QObject::connect(tree, &CategoryTree::categoryClicked, [&](const QString &c) { clicked << c; });

    // The picker stays shown after each choice, so one open picker adds line after line.
    picker.setClosesOnChoice(false);
    picker.show();
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_EQ(s(root->text(0)), "全部类别");
    // Clicking the second category gives its name; clicking the root gives an empty string, for
    // all categories.
    for (QTreeWidgetItem *item : {root->child(1), root}) {
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    }
    EXPECT_EQ(clicked, (QStringList{"烫染", ""}));

    // Row 1 is card 1003, and choosing it twice hands it on twice.
    ASSERT_TRUE(q.moveTo(1));
    EXPECT_TRUE(picker.choose());
    EXPECT_TRUE(picker.choose());
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(chosen, (QStringList{"1003", "1003"}));
}

} // namespace
