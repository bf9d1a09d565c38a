// The employee dialog's own rules: the salary rounded to two decimals on
// save (half to even), numbers that do not fit refused, the identity number
// taking digits only, and the required fields.

#include "partnersfixture.h"
#include "support/faults.h"

#include "records/Utjyg1.h"
#include "records/Uyg1.h"
#include "widgets/moneyedit.h"

#include <QComboBox>
#include <QTest>

namespace partners {
namespace {

using EmployeesTest = PartnersTest;

TEST_F(EmployeesTest, SalaryIsSavedWithTwoDecimalsHalfToEven)
{
    struct Case { const char *typed; const char *shown; const char *stored; };
    const Case cases[] = {
        {"12.345", "12.34", "12.34"}, // a tie goes to the even digit
        {"12.355", "12.36", "12.36"},
        {"12.344", "12.34", "12.34"},
        {"12.5", "12.5", "12.5"},     // two decimals or fewer stay as typed
        {"0.005", "0.00", "0"},
    };
    TFyg1::openAll();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString name = QStringLiteral("员工%1").arg(++n);
        TFtjyg1 d;
        d.prepareAdd();
        d.show();
        d.Edit1->setText(name);
        d.Edit6->clear();
        type(d.Edit6, QString::fromLatin1(c.typed));
        // The save rewrites the field first; the next record starts at "0".
        QObject::connect(&DM1->AQyg1, &Dataset::rowInserted, &d,
                         [&] { EXPECT_EQ(s(d.Edit6->text()), c.shown); }, Qt::SingleShotConnection);
        d.saveButton()->click();
        EXPECT_EQ(s(text(QStringLiteral("select jbgz from yg where xm = :n"), {{":n", name}})), c.stored);
        EXPECT_EQ(s(d.Edit6->text()), "0");
    }
    EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
}

TEST_F(EmployeesTest, RefusalsWriteNothing)
{
    struct Case { const char *name; const char *sex; const char *salary; const char *message; };
    const Case cases[] = {
        {"  ", "男", "0", "姓名不可为空！"},
        {"王丽", " ", "0", "性别不可为空！"},
        {"王丽", "女", "99999999999999999", "数值超出范围！"},
        {"王丽", "女", ".", "不是有效的数值！"},
    };
    TFyg1::openAll();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        msgs.clear();
        TFtjyg1 d;
        d.prepareAdd();
        d.show();
        d.Edit1->setText(QString::fromUtf8(c.name));
        d.ComboBox1->setEditText(QString::fromUtf8(c.sex));
        d.Edit6->setText(QString::fromLatin1(c.salary));
        d.saveButton()->click();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(msgs.messages.back().icon, Msg::Icon::Information);
        EXPECT_EQ(count(QStringLiteral("select count(*) from yg")), 0);
    }
}

TEST_F(EmployeesTest, FieldRules)
{
    TFtjyg1 d;
    d.prepareAdd();
    d.show();
    // The sex offers 男 and 女, 男 first; any other text may be typed.
    EXPECT_EQ(d.ComboBox1->count(), 2);
    EXPECT_EQ(s(d.ComboBox1->currentText()), "男");
    EXPECT_TRUE(d.ComboBox1->isEditable());
    // The identity number takes digits only.
    type(d.Edit7, QStringLiteral("11010519491231002X"));
    EXPECT_EQ(s(d.Edit7->text()), "11010519491231002");
    // An emptied salary shows "0" at once.
    d.Edit6->setFocus();
    QTest::keyClick(d.Edit6, Qt::Key_Backspace);
    EXPECT_EQ(s(d.Edit6->text()), "0");
}

TEST_F(EmployeesTest, AFailingDuplicateCheckAddsNoEmployee)
{
    ASSERT_TRUE(TestSupport::breakReads(c(), QStringLiteral("yg")));
    TFtjyg1 d;
    d.prepareAdd();
    d.show();
    d.Edit1->setText(QStringLiteral("王丽"));
    d.saveButton()->click();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(s(msgs.messages[0].caption), "错误");
    EXPECT_TRUE(msgs.messages[0].text.startsWith(QStringLiteral("数据读取失败："))) << s(msgs.lastText());
    EXPECT_EQ(count(QStringLiteral("select count(*) from yg_real")), 0);
    EXPECT_EQ(s(d.Edit1->text()), "王丽");
}

} // namespace
} // namespace partners
