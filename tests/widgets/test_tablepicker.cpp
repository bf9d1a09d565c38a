// The picker described by a table, and writing a choice into the opener.
#include "kitfixture.h"
#include "support/msgrecorder.h"
#include "widgets/datagrid.h"
#include "widgets/modal.h"
#include "widgets/picker.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A business dialog standing in for the till: a card-number field, a name
// field, a fixed drop-down of levels and a hidden mark.
struct Opener : QDialog
{
    // Names every control so that writeToOpener can find it by object name: the hybm and hymc
    // edits, the fixed dj drop-down of two levels and the hidden SAO label.
    Opener()
    {
        auto *v = new QVBoxLayout(this);
        for (QLineEdit **e : {&hybm, &hymc}) {
            *e = new QLineEdit(this);
            v->addWidget(*e);
        }
        hybm->setObjectName(QStringLiteral("hybm"));
        hymc->setObjectName(QStringLiteral("hymc"));
        level = new QComboBox(this);
        level->setObjectName(QStringLiteral("dj"));
        level->addItems({QStringLiteral("无卡顾客"), QStringLiteral("金卡")});
        mark = new QLabel(this);
        mark->setObjectName(QStringLiteral("SAO"));
        mark->hide();
    }
    QLineEdit *hybm;
    QLineEdit *hymc;
    QComboBox *level;
    QLabel *mark;
};

// Describes the member picker on table kh: two shown columns, Edit1 matching bm exactly (the true
// flag), Edit2 searching within mc, and bm as the value handed back. For the mark tjxs, it copies
// bm into hybm and mc into hymc.
PickerForm memberForm()
{
    PickerForm s;
    s.objectName = QStringLiteral("TFtest2");
    s.caption = QStringLiteral("选择会员资料");
    s.what = QStringLiteral("会员");
    s.table = QStringLiteral("kh");
    s.columns = {{QStringLiteral("bm"), QStringLiteral("会员卡号")}, {QStringLiteral("mc"), QStringLiteral("会员姓名")}};
    s.searches = {{QStringLiteral("Edit1"), QStringLiteral("按会员卡号查询"), QStringLiteral("bm"), true},
                  {QStringLiteral("Edit2"), QStringLiteral("按会员姓名查询"), QStringLiteral("mc")}};
    s.returns = QStringLiteral("bm");
    // Only the tjxs mark has targets; a run under any other mark writes nothing into the opener.
    s.targets = {{QStringLiteral("tjxs"),
                  {{QStringLiteral("bm"), QStringLiteral("hybm")}, {QStringLiteral("mc"), QStringLiteral("hymc")}}}};
    return s;
}

struct TablePickerTest : MemberTable
{
    TablePickerTest() { fill(); }
    ~TablePickerTest() override { Modal::setHandler({}); }

    // Card numbers of every row of d, in row order.
    QStringList cards(const Dataset &d) const
    {
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r)
            out << d.valueAt(r, d.columnIndex(QStringLiteral("bm"))).toText();
        return out;
    }
};

TEST_F(TablePickerTest, SearchesOnItsOwnQueryAndWritesTheChoiceIntoTheOpener)
{
    // `q` stands for the member list open in another window.
    ASSERT_TRUE(q.moveTo(2));
    const QStringList listed = cards(q);
    Opener opener;
    // The picker reads through its own dataset on the connection. q, the list open elsewhere, is
    // only compared before and after.
    TablePicker picker(memberForm(), db.connection(), &opener);
    EXPECT_EQ(s(picker.objectName()), "TFtest2");
    EXPECT_EQ(s(picker.windowTitle()), "选择会员资料");
    QString handed;
    Modal::setHandler([&](QDialog &d) -> int {
        EXPECT_EQ(&d, &picker);
        EXPECT_EQ(s(picker.mark()), "tjxs");
        Dataset &own = *picker.dataset();
        EXPECT_NE(&own, &q);
        // Empty search fields give all four members in id order.
        EXPECT_EQ(cards(own), (QStringList{"0", "1003", "1001", "1002"}));
        // A containing search takes "%" and "_" literally; an exact one
        // matches the whole value only.
        picker.searchEdit(QStringLiteral("Edit2"))->setText(QStringLiteral("_"));
        EXPECT_TRUE(cards(own).isEmpty());
        picker.searchEdit(QStringLiteral("Edit2"))->setText(QStringLiteral("李"));
        EXPECT_EQ(cards(own), QStringList{"1002"});
        picker.searchEdit(QStringLiteral("Edit2"))->clear();
        picker.searchEdit(QStringLiteral("Edit1"))->setText(QStringLiteral("100"));
        // The exact search on 100 matches nothing, although three card numbers begin with it.
        EXPECT_TRUE(cards(own).isEmpty());
        picker.searchEdit(QStringLiteral("Edit1"))->setText(QStringLiteral("1001"));
        EXPECT_EQ(cards(own), QStringList{"1001"});
        // The other window's rows and current row have not moved.
        EXPECT_EQ(cards(q), listed);
        EXPECT_EQ(q.current(), 2);
        // Choosing with 1001 current hides the picker and fills the opener's fields before run
        // returns.
        picker.findChild<QPushButton *>(QStringLiteral("xuan"))->click();
        EXPECT_FALSE(picker.isVisible());
        return int(QDialog::Rejected);
    });
    // run returns true when a row was chosen and hands the returned bm field to the callback.
    EXPECT_TRUE(picker.run(QStringLiteral("tjxs"), [&](const QString &bm) { handed = bm; }));
    EXPECT_EQ(s(opener.hybm->text()), "1001");
    EXPECT_EQ(s(opener.hymc->text()), "张三");
    EXPECT_EQ(s(handed), "1001");
}

TEST_F(TablePickerTest, AMarkWithoutTargetsWritesNothingAndAnEmptyResultChoosesNothing)
{
    MsgRecorder rec;
    Opener opener;
    TablePicker picker(memberForm(), db.connection(), &opener);
    Modal::setHandler([&](QDialog &) -> int {
        picker.findChild<QPushButton *>(QStringLiteral("xuan"))->click(); // the first row
        return int(QDialog::Rejected);
    });
    QString handed;
    EXPECT_TRUE(picker.run(QStringLiteral("other"), [&](const QString &bm) { handed = bm; }));
    // The first row is card 0. The mark other has no targets, so hybm stays empty while the
    // callback still gets the value.
    EXPECT_EQ(s(handed), "0");
    EXPECT_TRUE(opener.hybm->text().isEmpty());

    Modal::setHandler([&](QDialog &) -> int {
        picker.searchEdit(QStringLiteral("Edit1"))->setText(QStringLiteral("9999"));
        picker.findChild<QPushButton *>(QStringLiteral("xuan"))->click();
        EXPECT_TRUE(picker.isVisible());
        return int(QDialog::Rejected);
    });
    // With no rows, the choose button only warns and the picker stays shown, so run returns false
    // and nothing is written.
    EXPECT_FALSE(picker.run(QStringLiteral("tjxs")));
    EXPECT_EQ(rec.texts(), QStringList{"没有会员可选择！"});
    EXPECT_TRUE(opener.hybm->text().isEmpty());
}

TEST_F(TablePickerTest, AddButtonAddsThenShowsTheNewRecord)
{
    PickerForm form = memberForm();
    int added = 0;
    // The add callback gets the picker as its parent. After it, the picker's own query shows the
    // new row, five in all.
    form.add = [&](QWidget *parent) {
        EXPECT_EQ(s(parent->objectName()), "TFtest2");
        ASSERT_TRUE(db.connection().exec(QStringLiteral("insert into kh (bm, mc) values ('2001', '新会员')")));
        ++added;
    };
    TablePicker picker(form, db.connection(), nullptr);
    Modal::setHandler([&](QDialog &) -> int {
        EXPECT_EQ(picker.dataset()->recordCount(), 4);
        // xin is the add button.
        picker.findChild<QPushButton *>(QStringLiteral("xin"))->click();
        EXPECT_EQ(picker.dataset()->recordCount(), 5);
        return int(QDialog::Rejected);
    });
    picker.run(QStringLiteral("tjxs"));
    EXPECT_EQ(added, 1);
}

TEST_F(TablePickerTest, WriteToOpenerFillsOnlyTheOpenersOwnControls)
{
    Opener opener;
    // A dialog the opener opened meanwhile has a control of the same name.
    QDialog child(&opener);
    auto *other = new QLineEdit(&child);
    other->setObjectName(QStringLiteral("hybm"));

    // Only the opener's own hybm is filled, not the edit of the same name in its child dialog.
    EXPECT_TRUE(writeToOpener(&opener, QStringLiteral("hybm"), QStringLiteral("1001")));
    EXPECT_EQ(s(opener.hybm->text()), "1001");
    EXPECT_TRUE(other->text().isEmpty());
    // A hidden label takes the text too.
    EXPECT_TRUE(writeToOpener(&opener, QStringLiteral("SAO"), QStringLiteral("sao")));
    EXPECT_EQ(s(opener.mark->text()), "sao");
    // A fixed drop-down selects the entry; one it does not have is refused.
    EXPECT_TRUE(writeToOpener(&opener, QStringLiteral("dj"), QStringLiteral("金卡")));
    EXPECT_EQ(opener.level->currentIndex(), 1);
    // An entry the fixed drop-down lacks returns false and leaves index 1 selected.
    EXPECT_FALSE(writeToOpener(&opener, QStringLiteral("dj"), QStringLiteral("银卡")));
    EXPECT_EQ(opener.level->currentIndex(), 1);
    // An editable one takes any text.
    opener.level->setEditable(true);
    EXPECT_TRUE(writeToOpener(&opener, QStringLiteral("dj"), QStringLiteral("银卡")));
    EXPECT_EQ(s(opener.level->currentText()), "银卡");
    // The opener itself may be the control.
    QLineEdit lone;
    lone.setObjectName(QStringLiteral("Edit1"));
    // When the opener itself carries the name, it is the control that gets filled.
    EXPECT_TRUE(writeToOpener(&lone, QStringLiteral("Edit1"), QStringLiteral("x")));
    EXPECT_EQ(s(lone.text()), "x");
    // An unknown name or a null opener returns false.
    EXPECT_FALSE(writeToOpener(&opener, QStringLiteral("nothing"), QStringLiteral("x")));
    EXPECT_FALSE(writeToOpener(nullptr, QStringLiteral("hybm"), QStringLiteral("x")));
}

} // namespace
