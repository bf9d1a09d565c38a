// The other income and expenses list, its dialog and the item list.
#include "accountsfixture.h"

#include "accounts/Ucxszfx1.h"
#include "accounts/Uszfx1.h"
#include "accounts/Uszxm1.h"
#include "accounts/Utjszfx1.h"
#include "accounts/Utjszxm1.h"
#include "widgets/daterange.h"
#include "widgets/moneyedit.h"

#include <QCheckBox>

#include <QComboBox>
#include <QDateEdit>

namespace accounts {
namespace {

using IncomeWindowsTest = AccountsTest;

TEST_F(IncomeWindowsTest, AddEditAndTheThreeTotals)
{
    // Raw amounts are stored at 10000 per unit: 1000000 shows as 100 and 50000000 as 5000. One row
    // is for today and the rent is for the day before.
    exec("insert into szfx (rq, lb, xm, se, ze, jsr) values "
         "('2024-03-08', '收入', '杂项', 1000000, 0, '张师傅'),"
         "('2024-03-07', '支出', '房租', 0, 50000000, '张师傅')");
    // This is the only item, filed under 收入, and the item picker chooses it.
    exec("insert into szxm (lb, xm) values ('收入', '水电')");
    TFszfx1 list;
    list.show();
    // The list opens on today's rows only, so the rent of 2024-03-07 is left out.
    EXPECT_EQ(list.dataset()->recordCount(), 1); // today's
    // Panels 2, 3 and 4 hold income, expense and their difference: 100 - 0 = 100.
    EXPECT_EQ(s(list.panelText(2) + "|" + list.panelText(3) + "|" + list.panelText(4)), "100|0|100");

    // The handler is registered before the entry dialog opens the picker, and it picks the first
    // row by clicking "xuan".
    on("TFszxm1", [](QDialog &d) {
        click(&d, "xuan");
        return int(QDialog::Accepted);
    });
    on("TFtjszfx1", [&](QDialog &d) {
        auto &dlg = static_cast<TFtjszfx1 &>(d);
        // A new entry starts as an expense.
        EXPECT_EQ(s(dlg.ComboBox1->currentText()), "支出");
        // Only the two kinds can be chosen.
        EXPECT_FALSE(dlg.ComboBox1->isEditable());
        EXPECT_EQ(dlg.ComboBox1->count(), 2);
        dlg.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "经办人不可为空！");
        dlg.Edit1->setText("张师傅");
        // This button opens the item picker handled above, which fills Edit2 with 水电.
        dlg.SpeedButton2->click();
        // The item's kind is not taken over.
        EXPECT_EQ(s(dlg.Edit2->text()), "水电");
        // The kind stays 支出 even though the picked item is filed under 收入.
        EXPECT_EQ(s(dlg.ComboBox1->currentText()), "支出");
        dlg.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "金额不可为零！");
        dlg.Edit3->setText("25.5");
        dlg.saveButton()->click();
        // After a good save the dialog stays open with the item cleared and the handler kept,
        // ready for the next entry.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.Edit2->text().isEmpty());
        EXPECT_EQ(s(dlg.Edit1->text()), "张师傅");
        return int(QDialog::Rejected);
    });
    click(&list, "SB44");
    // The new row gets id 3, after the two inserted rows.
    EXPECT_EQ(rows("select lb, xm, se, ze from szfx where id = 3"), QStringList{"支出|水电|0|25.5"});
    // 100 - 25.5 = 74.5.
    EXPECT_EQ(s(list.panelText(2) + "|" + list.panelText(3) + "|" + list.panelText(4)), "100|25.5|74.5");

    // Switching the kind moves the amount.
    list.dataset()->locate("id", qint64(3));
    // SB55 opens the dialog on the current row, id 3, so the dialog edits that row.
    on("TFtjszfx1", [&](QDialog &d) {
        auto &dlg = static_cast<TFtjszfx1 &>(d);
        EXPECT_EQ(s(dlg.Edit3->text()), "25.5");
        dlg.ComboBox1->setCurrentText("收入");
        dlg.saveButton()->click();
        EXPECT_FALSE(dlg.isVisible());
        return int(QDialog::Accepted);
    });
    click(&list, "SB55");
    EXPECT_EQ(rows("select lb, se, ze from szfx where id = 3"), QStringList{"收入|25.5|0"});
    // Both rows are now income: 100 + 25.5 = 125.5.
    EXPECT_EQ(s(list.panelText(4)), "125.5");

    // The query over a date range and a kind.
    on("TFcxszfx1", [&](QDialog &d) {
        auto &q = static_cast<TFcxszfx1 &>(d);
        // Ticking the box makes the query apply the date range.
        q.dateRange()->checkBox()->setChecked(true);
        q.ComboBox1->setCurrentText("支出");
        click(&d, "BitBtn1");
        return int(QDialog::Accepted);
    });
    click(&list, "SB77");
    // The edited row became income, so the only expense in the file is the rent of 2024-03-07,
    // which the query reaches.
    EXPECT_EQ(rows("select count(*) from szfx where lb = '支出'"), QStringList{"1"});
    EXPECT_EQ(list.dataset()->recordCount(), 1);
    // 0 income - 5000 expense = -5000.
    EXPECT_EQ(s(list.panelText(4)), "-5000");
}

TEST_F(IncomeWindowsTest, ItemsAreAddedOncePerKindAndDeletedAfterConfirmation)
{
    TFszxm1 items;
    items.show();
    on("TFtjszxm1", [&](QDialog &d) {
        auto &dlg = static_cast<TFtjszxm1 &>(d);
        // The item dialog starts on 收入, while the entry dialog starts on 支出.
        EXPECT_EQ(s(dlg.ComboBox1->currentText()), "收入");
        dlg.ComboBox1->setCurrentText("支出");
        dlg.Edit1->setText("水电");
        click(&d, "BitBtn1");
        dlg.Edit1->setText("水电");
        // The second identical add under 支出 is refused.
        click(&d, "BitBtn1");
        EXPECT_EQ(s(msgs.lastText()), "项目不可重复！");
        dlg.ComboBox1->setCurrentText("收入");
        // Edit1 still holds 水电 after the refusal, and under 收入 it is accepted.
        click(&d, "BitBtn1");
        dlg.Edit1->setText(" ");
        click(&d, "BitBtn1");
        EXPECT_EQ(s(msgs.lastText()), "项目不可为空！");
        return int(QDialog::Rejected);
    });
    // "xin" opens the add dialog handled above.
    click(&items, "xin");
    EXPECT_EQ(rows("select lb, xm from szxm order by id"), (QStringList{"支出|水电", "收入|水电"}));
    EXPECT_EQ(items.dataset()->recordCount(), 2);
    msgs.clear();
    click(&items, "chu");
    EXPECT_EQ(s(msgs.lastText()), "确定要删除此项目么？");
    EXPECT_EQ(rows("select count(*) from szxm"), QStringList{"1"});
    // The second delete empties the list, and the third is refused with its own message.
    click(&items, "chu");
    msgs.clear();
    click(&items, "chu");
    EXPECT_EQ(s(msgs.lastText()), "没有项目可删除！");
}

} // namespace
} // namespace accounts
