// The add/edit dialog's field map: read, check, refuse duplicates, write.
#include "kitfixture.h"
#include "support/msgrecorder.h"
#include "widgets/editdialog.h"
#include "widgets/moneyedit.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// A member dialog written with the field map; the duplicate check asks
// `checkField`, so that a test can make the check itself fail.
class CardDialog : public EditDialog
{
public:
    // checkField defaults to "bm". A name that is not a column of kh makes the duplicate query
    // itself fail.
    CardDialog(Dataset &q, QString checkField = QStringLiteral("bm")) : checkField(std::move(checkField))
    {
        bm = addLineEdit(QStringLiteral("bm"), QStringLiteral("会员卡号"));
        mc = addLineEdit(QStringLiteral("mc"), QStringLiteral("会员姓名"));
        ye = addMoneyEdit(QStringLiteral("ye"), QStringLiteral("卡内余额"));
        // Binds each widget to a column of q. bm is required and refused with the given message
        // when empty; ye is read as a money amount; mc is copied as text.
        setRecord(&q, {{bm, QStringLiteral("bm"), FieldKind::Required, QStringLiteral("会员卡号不可为空！")},
                       {mc, QStringLiteral("mc")},
                       {ye, QStringLiteral("ye"), FieldKind::Money}});
    }
    QLineEdit *bm;
    QLineEdit *mc;
    MoneyEdit *ye;
    QString checkField;

protected:
    void save() override
    {
        FieldValues values;
        // The three steps run in order, and the first one that fails stops the rest, so nothing is
        // written and finishSave is not called.
        if (readFields(values) && uniqueOnAdd(QStringLiteral("kh"), checkField, QStringLiteral("会员卡号不可重复！"))
            && writeRecord(values))
            finishSave();
    }
};

struct FieldMapTest : MemberTable
{
    FieldMapTest() { fill(); }
    // Counts rows in the database itself rather than in the open query.
    qint64 members() { return db.connection().scalar(QStringLiteral("select count(*) from kh"))->toInteger(); }
    QString row(const QString &bm)
    {
        // Returns name and stored balance joined by '|', or an empty text when no row has that
        // card number.
        const auto v = db.connection().scalar(QStringLiteral("select mc || '|' || ye from kh where bm = :bm"), {{":bm", bm}});
        return v ? v->toText() : QString();
    }
};

TEST_F(FieldMapTest, AddsTrimmedValuesThenEditsTheCurrentRow)
{
    MsgRecorder rec;
    CardDialog d(q);
    d.show();
    d.bm->setText(QStringLiteral(" 2001 "));
    d.mc->setText(QStringLiteral(" 新人 "));
    d.ye->setText(QStringLiteral("12.345")); // rounded as "0.00": half to even
    d.saveButton()->click();
    EXPECT_TRUE(rec.messages.empty()) << s(rec.lastText());
    // The balance is compared with Money's raw integer for 12.34, the value stored for it.
    EXPECT_EQ(s(row(QStringLiteral("2001"))), "新人|" + std::to_string(Money::parse(u"12.34").raw()));
    EXPECT_TRUE(d.isVisible());        // add mode stays open
    EXPECT_TRUE(d.bm->text().isEmpty()); // emptied for the next one
    EXPECT_EQ(s(d.ye->text()), "0");

    // locate makes 1001 the current row; loadFields then fills the edit dialog from that row.
    ASSERT_TRUE(q.locate(QStringLiteral("bm"), QStringLiteral("1001")));
    CardDialog edit(q);
    edit.setMode(EditDialog::Mode::Edit);
    edit.loadFields();
    EXPECT_EQ(s(edit.bm->text()), "1001");
    EXPECT_EQ(s(edit.mc->text()), "张三");
    EXPECT_EQ(s(edit.ye->text()), "20");
    edit.mc->setText(QStringLiteral("张三丰"));
    edit.show();
    edit.saveButton()->click();
    EXPECT_FALSE(edit.isVisible());
    EXPECT_EQ(s(row(QStringLiteral("1001"))), "张三丰|" + std::to_string(Money::fromInt(20).raw()));
    // Editing keeps the card even though it exists: no duplicate check.
    EXPECT_TRUE(rec.messages.empty()) << s(rec.lastText());
}

TEST_F(FieldMapTest, RefusalsWriteNothing)
{
    struct Case
    {
        const char *name;
        const char *bm;
        const char *ye;
        const char *message;
        const char *focus;
    };
    // Each case gives the expected message and the object name of the field that should have
    // focus. The table must keep its 4 rows: the default customer plus three members.
    const Case cases[] = {
        {"empty required field", "  ", "1", "会员卡号不可为空！", "bm"},
        {"not a number", "2002", "1.2.3", "不是有效的数值！", "ye"},
        {"too large", "2002", "99999999999999999", "数值超出范围！", "ye"},
        {"duplicate", "1002", "1", "会员卡号不可重复！", "bm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MsgRecorder rec;
        CardDialog d(q);
        // A new recorder and dialog for each case, so messages and field contents don't carry over
        // between cases.
        d.show();
        d.bm->setText(QString::fromUtf8(c.bm));
        d.ye->setText(QString::fromLatin1(c.ye));
        d.saveButton()->click();
        EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(c.message)});
        ASSERT_NE(d.focusWidget(), nullptr);
        EXPECT_EQ(s(d.focusWidget()->objectName()), c.focus);
        EXPECT_EQ(members(), 4);
    }
}

TEST_F(FieldMapTest, AFailingDuplicateCheckStopsTheSave)
{
    MsgRecorder rec;
    // The duplicate query names a column kh lacks, so it fails. The failure is shown as an error,
    // and the save stops before anything is written.
    CardDialog d(q, QStringLiteral("no_such_field"));
    d.show();
    d.bm->setText(QStringLiteral("2003"));
    d.saveButton()->click();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(s(rec.messages[0].caption), "错误");
    EXPECT_TRUE(rec.messages[0].text.startsWith(QStringLiteral("数据读取失败："))) << s(rec.messages[0].text);
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("no_such_field"))) << s(rec.messages[0].text);
    EXPECT_EQ(members(), 4);
    EXPECT_EQ(s(d.bm->text()), "2003"); // nothing emptied: the record was not saved
}

TEST_F(FieldMapTest, CheckUniqueWithoutAFieldMap)
{
    MsgRecorder rec;
    QWidget parent;
    Connection &c = db.connection();
    // checkUnique is true when no row matches all the given fields. Card 9 matches none; 1001 with
    // 张三 matches and shows a warning; 1001 with 李四 matches none; the bad table shows an error.
    // That gives two messages.
    EXPECT_TRUE(EditDialog::checkUnique(&parent, c, QStringLiteral("kh"), {{QStringLiteral("bm"), QStringLiteral("9")}},
                                        QStringLiteral("重复！")));
    EXPECT_FALSE(EditDialog::checkUnique(&parent, c, QStringLiteral("kh"),
                                         {{QStringLiteral("bm"), QStringLiteral("1001")}, {QStringLiteral("mc"), QStringLiteral("张三")}},
                                         QStringLiteral("重复！")));
    EXPECT_TRUE(EditDialog::checkUnique(&parent, c, QStringLiteral("kh"),
                                        {{QStringLiteral("bm"), QStringLiteral("1001")}, {QStringLiteral("mc"), QStringLiteral("李四")}},
                                        QStringLiteral("重复！")));
    EXPECT_FALSE(EditDialog::checkUnique(&parent, c, QStringLiteral("no_such_table"),
                                         {{QStringLiteral("bm"), QStringLiteral("9")}}, QStringLiteral("重复！")));
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(s(rec.messages[0].text), "重复！");
    EXPECT_EQ(rec.messages[0].icon, Msg::Icon::Warning);
    EXPECT_EQ(rec.messages[1].icon, Msg::Icon::Error);
}

} // namespace
