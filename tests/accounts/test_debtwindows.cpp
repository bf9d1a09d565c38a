// The payables and receivables lists, their dialogs and pickers, and the
// payments and receipts lists driven as an operator drives them.
#include "accountsfixture.h"

#include "db/docnumbers.h"

#include "accounts/Ucxfkfx1.h"
#include "accounts/Ucxyffx1.h"
#include "accounts/Ufkfx1.h"
#include "accounts/Uskfx1.h"
#include "accounts/Uxzyf1.h"
#include "accounts/Uyffx1.h"
#include "accounts/debts.h"
#include "db/changes.h"
#include "accounts/Uysfx1.h"
#include "members/Ukh2.h"
#include "records/Ughs2.h"
#include "records/Uyg2.h"
#include "widgets/datagrid.h"
#include "widgets/daterange.h"
#include "widgets/moneyedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>

namespace accounts {
namespace {

class DebtWindowsTest : public AccountsTest
{
protected:
    // The picker of that objectName chooses its first row with `text` in
    // its first search field.
    void choose(const char *picker, const QString &search = {})
    {
        on(QString::fromLatin1(picker), [search](QDialog &d) {
            if (!search.isEmpty())
                d.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(search);
            click(&d, "xuan");
            return int(QDialog::Accepted);
        });
    }
    QStringList shownColumn(const Dataset &q, const char *f)
    {
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, q.columnIndex(QString::fromLatin1(f))).toText();
        return out;
    }
};

TEST_F(DebtWindowsTest, PayablesOpenOnAllRowsAndAddShowsTodaysWithTheirTotal)
{
    exec("insert into yffx (kdrq, dh, rq, ghs, qk, jsr) values "
         "('2024-03-01', 'YF202403010001', '2024-03-01', '丽人化妆品', 1000000, '张师傅'),"
         "('2024-03-08', 'YF202403080001', '2024-03-08', '丽人化妆品', -200000, '张师傅')");
    TFyffx1 list;
    list.show();
    EXPECT_EQ(s(list.panelText(2)), "80");
    EXPECT_EQ(s(list.panelText(4)), "默认显示全部数据");
    EXPECT_EQ(list.dataset()->recordCount(), 2);
    // The negative payable is drawn red.
    const QModelIndex second = list.grid()->model()->index(1, 0);
    EXPECT_EQ(list.grid()->model()->data(second, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    choose("TFghs2");
    choose("TFyg2");
    on("TFtjyffx1", [&](QDialog &d) {
        auto &dlg = static_cast<DebtDialog &>(d);
        // The list shows today's payables while the dialog is open.
        EXPECT_EQ(shownColumn(*list.dataset(), "dh"), QStringList{"YF202403080001"});
        EXPECT_EQ(s(list.panelText(2)), "-20");
        EXPECT_EQ(s(d.windowTitle()), "新增本店欠款");
        // The notes are numbered in order.
        QStringList numbers;
        for (const QLabel *l : d.findChildren<QLabel *>()) {
            const qsizetype at = l->text().indexOf(u'、');
            if (at > 0 && l->text().at(at - 1).isDigit())
                numbers << l->text().at(at - 1);
        }
        EXPECT_EQ(numbers, (QStringList{"1", "2", "3"}));
        EXPECT_EQ(s(dlg.dh->text()), "YF202403080002");
        EXPECT_EQ(dlg.DateTimePicker1->date(), QDate(2024, 3, 8));
        // Nothing chosen yet: the supplier is required.
        dlg.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "厂商不可为空！");
        dlg.SpeedButton1->click();
        EXPECT_EQ(s(dlg.Edit1->text()), "丽人化妆品");
        dlg.Edit2->setText("-");
        dlg.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "应付金额不可为零！");
        dlg.Edit2->setText("12.345");
        dlg.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "经办人不可为空！");
        dlg.SpeedButton2->click();
        dlg.remark->setText("it's 100%");
        dlg.saveButton()->click();
        // Saved; ready for the next one with the next number.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(s(dlg.dh->text()), "YF202403080003");
        EXPECT_TRUE(dlg.Edit1->text().isEmpty());
        EXPECT_EQ(s(dlg.Edit3->text()), "张师傅");
        EXPECT_EQ(s(dlg.Edit2->text()), "0");
        return int(QDialog::Rejected);
    });
    click(&list, "SB44");
    EXPECT_EQ(rows("select kdrq, dh, rq, ghs, qk, jsr, bz from yffx where id = 3"),
              QStringList{"2024-03-08|YF202403080002|2024-03-08|丽人化妆品|12.34|张师傅|it's 100%"});
    EXPECT_EQ(s(list.panelText(2)), "-7.66");

    // Edit: the current row changes in place, its number stays.
    list.dataset()->locate("dh", QStringLiteral("YF202403080002"));
    on("TFtjyffx1", [&](QDialog &d) {
        auto &dlg = static_cast<DebtDialog &>(d);
        EXPECT_EQ(s(d.windowTitle()), "修改应付款");
        EXPECT_EQ(s(dlg.Edit2->text()), "12.34");
        dlg.Edit2->setText("50");
        dlg.saveButton()->click();
        EXPECT_FALSE(dlg.isVisible());
        return int(QDialog::Accepted);
    });
    click(&list, "SB55");
    EXPECT_EQ(rows("select dh, kdrq, qk from yffx where id = 3"), QStringList{"YF202403080002|2024-03-08|50"});

    // Delete after confirmation.
    msgs.clear();
    click(&list, "SB66");
    EXPECT_EQ(s(msgs.lastText()), "确定要删除么？");
    EXPECT_EQ(rows("select count(*) from yffx"), QStringList{"2"});
    EXPECT_EQ(s(list.panelText(2)), "-20");
}

// A payable (a receivable) of 100 in the open list, a payment (a receipt)
// of 60 made elsewhere: 40 in the file, 100 still in the list. Editing only
// the remark from that row is refused with the warning, since the dialog
// showed an amount that is no longer owed, and the list re-reads; edited
// again from the row as it is now, the remark is saved and 40 stays owed.
TEST_F(DebtWindowsTest, AnEditFromAStaleListNeverUndoesAPayment)
{
    exec("insert into yffx (kdrq, dh, rq, ghs, qk, jsr, bz) values "
         "('2024-03-08', 'YF202403080001', '2024-03-08', '丽人化妆品', 1000000, '张师傅', '货款')");
    exec("insert into ysfx (kdrq, dh, rq, hybm, hymc, qk, jsr, bz) values "
         "('2024-03-08', 'YS202403080001', '2024-03-08', '1001', '王五', 1000000, '张师傅', '欠款')");
    const struct
    {
        Debts::Side side;
        const char *dh;
        const char *dialog;
        const char *paidDown; // as stored after the payment
    } sides[] = {{Debts::Side::Payable, "YF202403080001", "TFtjyffx1", "40|货款"},
                 {Debts::Side::Receivable, "YS202403080001", "TFtjysfx1", "40|欠款"}};
    for (const auto &k : sides) {
        SCOPED_TRACE(k.dh);
        std::unique_ptr<DebtList> list;
        if (k.side == Debts::Side::Payable)
            list = std::make_unique<TFyffx1>();
        else
            list = std::make_unique<TFysfx1>();
        list->show();
        EXPECT_EQ(shownColumn(*list->dataset(), "qk"), QStringList{"100"});
        ASSERT_TRUE(Debts::settle(c(), k.side, {"2024-03-08", QString::fromLatin1(k.dh), m("60"), "张师傅", {}}).ok());
        const QString stored = QStringLiteral("select qk, bz from %1").arg(Debts::debtTable(k.side));
        EXPECT_EQ(rows(stored), QStringList{k.paidDown});

        const auto editRemark = [&](const char *shownAmount, int closedAs) {
            on(QString::fromLatin1(k.dialog), [&, shownAmount, closedAs](QDialog &d) {
                auto &dlg = static_cast<DebtDialog &>(d);
                EXPECT_EQ(s(dlg.Edit2->text()), shownAmount);
                dlg.remark->setText("改备注");
                dlg.saveButton()->click();
                EXPECT_EQ(dlg.result(), closedAs);
                return dlg.result();
            });
            msgs.clear();
            click(list.get(), "SB55");
        };
        editRemark("100", QDialog::Rejected);
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(s(msgs.messages[0].text), "此记录已被修改，请重新查询后再改！");
        EXPECT_EQ(msgs.messages[0].icon, Msg::Icon::Warning);
        EXPECT_EQ(rows(stored), QStringList{k.paidDown});
        // The list shows the row as it is now.
        EXPECT_EQ(shownColumn(*list->dataset(), "qk"), QStringList{"40"});
        EXPECT_EQ(s(list->panelText(2)), "40");

        editRemark("40", QDialog::Accepted);
        EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
        EXPECT_EQ(rows(stored), QStringList{"40|改备注"});
        EXPECT_EQ(shownColumn(*list->dataset(), "bz"), QStringList{"改备注"});
    }
}

TEST_F(DebtWindowsTest, EmptyAndClosedListsAreRefused)
{
    TFysfx1 list;
    list.show();
    for (const char *b : {"SB55", "SB66", "SB88"})
        click(&list, b);
    EXPECT_EQ(msgs.texts(), (QStringList{"没有数据可修改，请先查询！", "没有数据可删除，请先查询！",
                                         "没有数据可打印，请先查询！"}));
    msgs.clear();
    TFskfx1 receipts;
    receipts.show();
    click(&receipts, "SB33");
    EXPECT_EQ(msgs.texts(), QStringList{"没有数据可反审，请先查询！"});
}

// Another till saves a payable while this dialog shows the next number: the
// row is saved under the next free one and the operator is told which.
TEST_F(DebtWindowsTest, ANumberTakenMeanwhileIsSavedUnderTheNextAndSaid)
{
    TFyffx1 list;
    list.show();
    on("TFtjyffx1", [&](QDialog &d) {
        auto &dlg = static_cast<DebtDialog &>(d);
        EXPECT_EQ(s(dlg.dh->text()), "YF202403080001");
        EXPECT_TRUE(DocNumbers::take(DM1->ADOC1, DocNumbers::Kind::YF, QDate(2024, 3, 8)).has_value());
        dlg.Edit1->setText("丽人化妆品");
        dlg.Edit2->setText("30");
        dlg.Edit3->setText("张师傅");
        dlg.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "单号YF202403080001已被另一台收银机使用，本单已保存为YF202403080002。");
        EXPECT_EQ(s(dlg.dh->text()), "YF202403080003");
        return int(QDialog::Rejected);
    });
    click(&list, "SB44");
    EXPECT_EQ(rows("select dh, qk from yffx"), QStringList{"YF202403080002|30"});
}

TEST_F(DebtWindowsTest, ReceivablesShowCheckoutRowsAndLookUpTheMember)
{
    exec("insert into ysfx (dh, kdrq, rq, hybm, hymc, qk, jsr, bz) values "
         "('XS202403080001', '2024-03-08', '2024-03-08', '1001', '王五', 400000, '张师傅', '销售欠款'),"
         "('YS202403010001', '2024-03-01', '2024-03-01', '2013', '李13', -500000, '张师傅', '')");
    TFysfx1 list;
    list.show();
    EXPECT_EQ(list.dataset()->recordCount(), 2);
    EXPECT_EQ(s(list.panelText(2)), "-10");

    on("TFtjysfx1", [&](QDialog &d) {
        auto &dlg = static_cast<DebtDialog &>(d);
        // Receivables entered by hand count on their own, apart from bills.
        EXPECT_EQ(s(dlg.dh->text()), "YS202403080001");
        EXPECT_EQ(shownColumn(*list.dataset(), "dh"), QStringList{"XS202403080001"});
        dlg.Edit1->setText("1001");
        EXPECT_EQ(s(dlg.name->text()), "王五");
        dlg.Edit1->setText("9999");
        EXPECT_TRUE(dlg.name->text().isEmpty());
        dlg.Edit2->setText("30");
        dlg.Edit3->setText("张师傅");
        dlg.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "会员姓名不可为空！");
        dlg.Edit1->setText("1001");
        dlg.saveButton()->click();
        EXPECT_EQ(s(dlg.dh->text()), "YS202403080002");
        return int(QDialog::Rejected);
    });
    click(&list, "SB44");
    EXPECT_EQ(rows("select dh, hybm, hymc, qk from ysfx where dh like 'YS20240308%'"),
              QStringList{"YS202403080001|1001|王五|30"});

    // The query matches card number or name.
    on("TFcxyffx1", [&](QDialog &d) {
        auto &q = static_cast<TFcxyffx1 &>(d);
        EXPECT_EQ(s(q.mode()), "ysfx");
        q.Edit1->setText("13");
        click(&d, "BitBtn1");
        return int(QDialog::Accepted);
    });
    click(&list, "SB77");
    EXPECT_EQ(shownColumn(*list.dataset(), "dh"), QStringList{"YS202403010001"});
    EXPECT_EQ(s(list.panelText(2)), "-50");
}

// The life of a payable in the windows: payment picked from the payable
// picker, paid to zero, un-audited, refused while audited, edited after.
TEST_F(DebtWindowsTest, PaymentsThroughTheWindows)
{
    exec("insert into yffx (kdrq, dh, rq, ghs, qk, jsr) values "
         "('2024-03-01', 'YF202403010001', '2024-03-01', '丽人化妆品', 1000000, '张师傅'),"
         "('2024-03-01', 'YF202403010002', '2024-03-01', '50%公司', 300000, '张师傅')");
    TFfkfx1 list;
    list.show();
    EXPECT_EQ(s(list.panelText(4)), "默认显示当天数据");
    on("TFxzyf1", [](QDialog &d) {
        auto &p = static_cast<TFxzyf1 &>(d);
        EXPECT_EQ(p.dataset()->recordCount(), 2);
        p.Edit1->setText("%");
        EXPECT_EQ(p.dataset()->recordCount(), 1);
        click(&d, "xuan");
        return int(QDialog::Accepted);
    });
    choose("TFyg2");
    on("TFtjfkfx1", [&](QDialog &d) {
        auto &dlg = static_cast<SettlementDialog &>(d);
        EXPECT_EQ(s(d.windowTitle()), "新增本店还款");
        dlg.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "帐单不可为空！");
        dlg.SpeedButton1->click();
        EXPECT_EQ(s(dlg.Edit1->text()), "50%公司");
        EXPECT_EQ(s(dlg.Edit2->text()), "YF202403010002");
        EXPECT_EQ(s(dlg.Edit3->text()), "30");
        dlg.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "本次付款不可为零！");
        dlg.Edit4->setText("30");
        dlg.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "经办人不可为空！");
        dlg.SpeedButton2->click();
        dlg.saveButton()->click();
        // Paid to zero: the payable is gone; the dialog waits for the next.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.Edit2->text().isEmpty());
        EXPECT_EQ(s(dlg.Edit3->text()), "0");
        return int(QDialog::Rejected);
    });
    click(&list, "SB44");
    EXPECT_EQ(rows("select dh from yffx"), QStringList{"YF202403010001"});
    EXPECT_EQ(rows("select shbj, rq, ghs, dh, je, jsr from fkfx"),
              QStringList{"已审核|2024-03-08|50%公司|YF202403010002|30|张师傅"});
    EXPECT_EQ(s(list.panelText(2)), "30");

    // Audited rows can be neither edited nor deleted; un-audit brings the
    // payable back.
    msgs.clear();
    click(&list, "SB55");
    EXPECT_EQ(s(msgs.lastText()), "审核数据不可修改，请先反审！");
    list.popupMenu()->actions().at(0)->trigger();
    EXPECT_EQ(s(msgs.lastText()), "已审核的单据不可删除，请先反审！");
    EXPECT_EQ(rows("select shbj, je from fkfx"), QStringList{"已审核|30"});
    EXPECT_EQ(rows("select dh from yffx"), QStringList{"YF202403010001"});
    click(&list, "SB33");
    EXPECT_EQ(s(msgs.lastText()), "确定要反审么？");
    EXPECT_EQ(rows("select kdrq, dh, ghs, qk from yffx where dh = 'YF202403010002'"),
              QStringList{"|YF202403010002|50%公司|30"});
    EXPECT_EQ(s(list.dataset()->text("shbj")), "未审核");
    click(&list, "SB33");
    EXPECT_EQ(s(msgs.lastText()), "数据已经反审！");

    on("TFtjfkfx1", [&](QDialog &d) {
        auto &dlg = static_cast<SettlementDialog &>(d);
        EXPECT_EQ(s(d.windowTitle()), "修改付款");
        EXPECT_EQ(s(dlg.Edit3->text()), "30");
        dlg.Edit4->setText("10");
        dlg.saveButton()->click();
        EXPECT_FALSE(dlg.isVisible());
        return int(QDialog::Accepted);
    });
    click(&list, "SB55");
    EXPECT_EQ(rows("select qk from yffx where dh = 'YF202403010002'"), QStringList{"20"});
    EXPECT_EQ(rows("select shbj, je from fkfx"), QStringList{"已审核|10"});

    // The query: audit state and date range.
    on("TFcxfkfx1", [&](QDialog &d) {
        auto &q = static_cast<TFcxfkfx1 &>(d);
        EXPECT_EQ(s(q.mode()), "fkfx");
        q.ComboBox1->setCurrentText("未审核");
        click(&d, "BitBtn1");
        return int(QDialog::Accepted);
    });
    click(&list, "SB77");
    EXPECT_EQ(list.dataset()->recordCount(), 0);
    EXPECT_EQ(s(list.panelText(2)), "0");

    // Taken back, the payment is deleted and the payable owes what it did
    // before it.
    list.openToday();
    ASSERT_EQ(list.dataset()->recordCount(), 1);
    click(&list, "SB33");
    msgs.clear();
    click(&list, "SB66");
    EXPECT_EQ(s(msgs.lastText()), "确定要删除么？");
    EXPECT_EQ(rows("select count(*) from fkfx"), QStringList{"0"});
    EXPECT_EQ(rows("select qk from yffx where dh = 'YF202403010002'"), QStringList{"30"});
    EXPECT_EQ(list.dataset()->recordCount(), 0);
}

TEST_F(DebtWindowsTest, ReceiptsFromTheReceivablePicker)
{
    exec("insert into ysfx (dh, kdrq, rq, hybm, hymc, qk, jsr, bz) values "
         "('XS202403080001', '2024-03-08', '2024-03-08', '1001', '王五', 1000000, '张师傅', '销售欠款')");
    TFskfx1 list;
    list.show();
    choose("TFxzys1");
    on("TFtjskfx1", [&](QDialog &d) {
        auto &dlg = static_cast<SettlementDialog &>(d);
        dlg.SpeedButton1->click();
        EXPECT_EQ(s(dlg.Edit1->text() + dlg.Edit7->text() + dlg.Edit2->text()), "1001王五XS202403080001");
        EXPECT_EQ(s(dlg.Edit3->text()), "100");
        dlg.Edit4->setText("120");
        dlg.Edit5->setText("张师傅");
        dlg.saveButton()->click();
        return int(QDialog::Rejected);
    });
    click(&list, "SB44");
    // More than owed: the shop now owes the member 20.
    EXPECT_EQ(rows("select qk from ysfx"), QStringList{"-20"});
    EXPECT_EQ(rows("select hybm, hymc, je from skfx"), QStringList{"1001|王五|120"});

    // A receipt against a receivable that owes nothing is refused.
    exec("update ysfx set qk = 0");
    on("TFtjskfx1", [&](QDialog &d) {
        auto &dlg = static_cast<SettlementDialog &>(d);
        dlg.SpeedButton1->click();
        dlg.Edit4->setText("5");
        dlg.Edit5->setText("张师傅");
        dlg.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "应收款为零，无须支付！");
        return int(QDialog::Rejected);
    });
    click(&list, "SB44");
    EXPECT_EQ(rows("select count(*) from skfx"), QStringList{"1"});
}

// A payment posted by the rule, not through the list: the open payables list
// shows what is still owed and its total, on the row it was on; a payment
// that clears the payable removes its row, and the list stays near it.
TEST_F(DebtWindowsTest, ThePayablesListFollowsAPaymentPostedElsewhere)
{
    exec("insert into yffx (kdrq, dh, rq, ghs, qk, jsr) values "
         "('2024-03-08', 'YF202403080001', '2024-03-08', '丽人化妆品', 1000000, '张师傅'),"
         "('2024-03-08', 'YF202403080002', '2024-03-08', '丽人化妆品', 300000, '张师傅')");
    TFyffx1 list;
    ASSERT_TRUE(list.dataset()->locate(QStringLiteral("dh"), QStringLiteral("YF202403080001")));
    ASSERT_EQ(s(list.panelText(2)), "130");

    const Debts::Settlement pay{QStringLiteral("2024-03-08"), QStringLiteral("YF202403080001"), Money::fromInt(60),
                                QStringLiteral("张师傅"), {}};
    ASSERT_TRUE(Debts::settle(DM1->ADOC1, Debts::Side::Payable, pay).ok());
    Changes::hub().flush();
    EXPECT_EQ(shownColumn(*list.dataset(), "qk"), (QStringList{"40", "30"}));
    EXPECT_EQ(s(list.panelText(2)), "70");
    EXPECT_EQ(s(list.dataset()->text(QStringLiteral("dh"))), "YF202403080001");

    const Debts::Settlement clear{QStringLiteral("2024-03-08"), QStringLiteral("YF202403080001"),
                                  Money::fromInt(40), QStringLiteral("张师傅"), {}};
    ASSERT_TRUE(Debts::settle(DM1->ADOC1, Debts::Side::Payable, clear).ok());
    Changes::hub().flush();
    EXPECT_EQ(shownColumn(*list.dataset(), "dh"), QStringList{"YF202403080002"});
    EXPECT_EQ(s(list.panelText(2)), "30");
    EXPECT_EQ(list.dataset()->current(), 0);
}

} // namespace
} // namespace accounts
