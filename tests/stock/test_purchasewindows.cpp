// The purchase records and the movement list, driven as the operator does.
#include "windowfixture.h"

#include "stock/Ucgfx1.h"
#include "stock/Urkfx1.h"
#include "stock/Urklx1.h"
#include "stock/Ustockline.h"
#include "widgets/moneyedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

using TestSupport::type;

// Adds nothing; the tests use the stock window helpers for dialogs, clicks, messages and rows.
class PurchaseWindowTest : public StockWindowTest
{
};

// Fills the purchase dialog for one line: supplier and handler as the
// pickers write them, the code typed.
void fillLine(StockLineDialog &d, const char *code, const char *quantity)
{
    // The dialog stays open between lines, so the code field is cleared before typing and gets
    // focus as the operator's would.
    d.Edit1->setText(QStringLiteral("丽华公司"));
    d.Edit2->setText(QStringLiteral("张师傅"));
    d.Edit4->setFocus();
    d.Edit4->clear();
    type(d.Edit4, QString::fromUtf8(code));
    d.Edit8->setText(QString::fromLatin1(quantity));
}

// The list starts empty and is filled only through the add dialog opened by SB44.
TEST_F(PurchaseWindowTest, AddingLinesBooksThemAndKeepsTheHeaderFields)
{
    TFcgfx1 w;
    EXPECT_EQ(w.dataset()->recordCount(), 0);
    on("TFtjcg1", [&](QDialog &dlg) {
        auto &d = static_cast<StockLineDialog &>(dlg);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("新增采购入库"));
        fillLine(d, "A001", "10");
        // The look-up takes name, unit, category and purchase price.
        EXPECT_EQ(d.Edit5->text(), QStringLiteral("洗发水"));
        EXPECT_EQ(d.Edit6->text(), QStringLiteral("瓶"));
        EXPECT_EQ(d.lb->text(), QStringLiteral("洗护类"));
        EXPECT_EQ(d.Edit7->text(), QStringLiteral("2"));
        // 10 at 2 gives an amount of 20.00.
        EXPECT_EQ(d.Edit9->text(), QStringLiteral("20.00"));
        click(&d, QStringLiteral("BitBtn1"));
        // Ready for the next line: date, supplier and handler stay.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("丽华公司"));
        EXPECT_EQ(d.Edit2->text(), QStringLiteral("张师傅"));
        // After a save the goods fields are cleared and the quantity goes back to "0", ready for
        // the next code.
        EXPECT_EQ(d.Edit4->text(), QString());
        EXPECT_EQ(d.Edit5->text(), QString());
        EXPECT_EQ(d.Edit8->text(), QStringLiteral("0"));

        // A lone "-" is refused as 0; then a return with more than two decimals.
        fillLine(d, "B002", "-");
        // A lone "-" counts as 0, so the amount is 0 and the save is refused.
        EXPECT_EQ(d.Edit9->text(), QStringLiteral("0"));
        click(&d, QStringLiteral("BitBtn1"));
        EXPECT_EQ(msgs.lastText(), QStringLiteral("数量不可为0！"));
        EXPECT_EQ(d.Edit8->text(), QStringLiteral("0"));
        d.Edit8->setText(QStringLiteral("-1.006"));
        d.Edit7->setText(QStringLiteral("12.345"));
        // The price is kept as 12.34 and the quantity as -1.01; 12.34 × -1.01 = -12.4634, booked
        // as -12.46.
        click(&d, QStringLiteral("BitBtn1"));
        return int(QDialog::Rejected);
    });
    click(&w, QStringLiteral("SB44"));
    EXPECT_EQ(rows(QStringLiteral("select rq, ghs, jsr, txm, jg, sl, je, shbj from cgfx order by id")),
              (QStringList{"2024-03-08|丽华公司|张师傅|A001|2|10|20|已审核",
                           "2024-03-08|丽华公司|张师傅|B002|12.34|-1.01|-12.46|已审核"}));
    // A001 went from 10 at 3 (30) to 20 for 50, and 50 / 20 = 2.5.
    EXPECT_EQ(stock("A001"), QStringList{"20|2.5|50"});
    // What is left after the return's -1.01 and -12.46 is 3.99 and 0.54, and 0.54 / 3.99 comes to
    // 0.14.
    EXPECT_EQ(stock("B002"), QStringList{"3.99|0.14|0.54"});
    // The list shows both lines and their totals.
    EXPECT_EQ(w.dataset()->recordCount(), 2);
    // 10 + -1.01 = 8.99 in quantity, and 20 + -12.46 = 7.54 in amount.
    EXPECT_EQ(w.panelText(2), QStringLiteral("8.99"));
    EXPECT_EQ(w.panelText(4), QStringLiteral("7.54"));
}

TEST_F(PurchaseWindowTest, ChecksInOrder)
{
    TFcgfx1 w;
    on("TFtjcg1", [&](QDialog &dlg) {
        auto &d = static_cast<StockLineDialog &>(dlg);
        // Each press reports only the first empty field, so three presses give the supplier,
        // handler and goods messages in turn.
        click(&d, QStringLiteral("BitBtn1"));
        d.Edit1->setText(QStringLiteral("丽华公司"));
        click(&d, QStringLiteral("BitBtn1"));
        d.Edit2->setText(QStringLiteral("张师傅"));
        click(&d, QStringLiteral("BitBtn1"));
        return int(QDialog::Rejected);
    });
    click(&w, QStringLiteral("SB44"));
    EXPECT_EQ(msgs.texts(), (QStringList{"厂商不可为空！", "经办人不可为空！", "商品不可为空！"}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from cgfx")), QStringList{"0"});
}

TEST_F(PurchaseWindowTest, ACodeInTwoUnitsClearsTheGoods)
{
    // A second A001 row in another unit makes the code match two goods rows.
    goods("A001", "洗发水", "箱", "1", "30", "30");
    StockLineDialog d(StockLineDialog::Kind::Purchase);
    d.prepareAdd();
    // B002 fills the fields first, showing that the ambiguous A001 then empties them and sets the
    // price to 0.
    type(d.Edit4, QStringLiteral("B002"));
    EXPECT_EQ(d.Edit5->text(), QStringLiteral("发胶"));
    d.Edit4->clear();
    type(d.Edit4, QStringLiteral("A001"));
    EXPECT_EQ(d.Edit5->text(), QString());
    EXPECT_EQ(d.Edit6->text(), QString());
    EXPECT_EQ(d.lb->text(), QString());
    EXPECT_EQ(d.Edit7->text(), QStringLiteral("0"));
}

TEST_F(PurchaseWindowTest, UnauditThenEditThenSave)
{
    StockPosting::Line l;
    l.rq = QStringLiteral("2024-03-08");
    l.who = QStringLiteral("丽华公司");
    l.jsr = QStringLiteral("张师傅");
    l.lb = QStringLiteral("洗护类");
    l.txm = QStringLiteral("A001");
    l.ppgg = QStringLiteral("洗发水");
    l.dw = QStringLiteral("瓶");
    l.jg = m("2");
    l.sl = m("10");
    ASSERT_TRUE(StockPosting::addPurchase(c(), l).ok());
    TFcgfx1 w;
    ASSERT_EQ(w.dataset()->recordCount(), 1);

    // An audited line is refused for editing before any dialog opens.
    click(&w, QStringLiteral("SB55"));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("审核数据不可修改，请先反审！"));

    // Answering Cancel to the confirmation leaves the audit and the stock as they were.
    msgs.answers.push_back(Msg::Answer::Cancel);
    click(&w, QStringLiteral("SB33"));
    EXPECT_EQ(stock("A001"), QStringList{"20|2.5|50"});
    // With no answer queued the confirmation goes through, and the stock returns to 10 at 3.
    click(&w, QStringLiteral("SB33"));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("确定要反审么？"));
    EXPECT_EQ(stock("A001"), QStringList{"10|3|30"});
    EXPECT_EQ(w.dataset()->text(QStringLiteral("shbj")), QStringLiteral("未审核"));
    click(&w, QStringLiteral("SB33"));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("数据已经反审！"));

    on("TFtjcg1", [&](QDialog &dlg) {
        auto &d = static_cast<StockLineDialog &>(dlg);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改采购入库"));
        EXPECT_EQ(d.Edit4->text(), QStringLiteral("A001"));
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("丽华公司"));
        d.Edit8->setText(QStringLiteral("5"));
        // In edit mode the dialog closes on save, unlike the add dialog, and its result goes back
        // to the window.
        click(&d, QStringLiteral("BitBtn1"));
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    click(&w, QStringLiteral("SB55"));
    EXPECT_EQ(rows(QStringLiteral("select shbj, sl, je from cgfx")), QStringList{"已审核|5|10"});
    // The edited line re-audits: 10 + 5 = 15 in quantity, 30 + 10 = 40 in amount, and 40 / 15
    // rounds to 2.67.
    EXPECT_EQ(stock("A001"), QStringList{"15|2.67|40"});
    EXPECT_EQ(w.dataset()->text(QStringLiteral("shbj")), QStringLiteral("已审核"));

    // An audited line is not deleted; taken back first, it goes and the
    // stock is as before it.
    msgs.clear();
    click(&w, QStringLiteral("SB66"));
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("确定要删除么？"),
                                         QStringLiteral("已审核的单据不可删除，请先反审！")}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from cgfx")), QStringList{"1"});
    EXPECT_EQ(stock("A001"), QStringList{"15|2.67|40"});
    click(&w, QStringLiteral("SB33"));
    click(&w, QStringLiteral("SB66"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from cgfx")), QStringList{"0"});
    EXPECT_EQ(stock("A001"), QStringList{"10|3|30"});
    EXPECT_EQ(w.panelText(2), QStringLiteral("0"));
}

TEST_F(PurchaseWindowTest, QueryByTypeAndDates)
{
    StockPosting::Line l;
    l.who = QStringLiteral("丽华公司");
    l.jsr = QStringLiteral("张师傅");
    l.txm = QStringLiteral("A001");
    l.ppgg = QStringLiteral("洗发水");
    l.dw = QStringLiteral("瓶");
    l.jg = m("2");
    // Two purchases of 10 and 4 and a return of -2, each at 2.
    const std::pair<const char *, const char *> lines[] = {
        {"2024-02-01", "10"}, {"2024-03-01", "-2"}, {"2024-03-08", "4"}};
    for (const auto &[rq, sl] : lines) {
        l.rq = QString::fromLatin1(rq);
        l.sl = m(sl);
        ASSERT_TRUE(StockPosting::addPurchase(c(), l).ok());
    }
    TFcgfx1 w;
    // Only the 2024-03-08 line falls in the opening conditions.
    EXPECT_EQ(w.dataset()->recordCount(), 1); // today's
    struct Case
    {
        int type;
        bool dated;
        int count;
        const char *sl, *je;
    } cases[] = {{0, false, 3, "12", "24"}, {1, false, 2, "14", "28"}, {2, false, 1, "-2", "-4"},
                 {0, true, 2, "2", "4"}};
    for (const Case &k : cases) {
        on("TFcxcg1", [&](QDialog &d) {
            field<QComboBox>(&d, QStringLiteral("ComboBox1"))->setCurrentIndex(k.type);
            field<QCheckBox>(&d, QStringLiteral("CheckBox1"))->setChecked(k.dated);
            // Part of the supplier's name still matches all three lines.
            type(field(&d, QStringLiteral("Edit4")), QStringLiteral("丽华"));
            click(&d, QStringLiteral("BitBtn1"));
            return d.result();
        });
        click(&w, QStringLiteral("SB77"));
        EXPECT_EQ(w.dataset()->recordCount(), k.count) << k.type;
        EXPECT_EQ(w.panelText(2), QString::fromLatin1(k.sl)) << k.type;
        EXPECT_EQ(w.panelText(4), QString::fromLatin1(k.je)) << k.type;
    }
}

TEST_F(PurchaseWindowTest, MovementAtTheStockPriceAndReasons)
{
    TFrkfx1 w;
    // The reason list and the reason editor below are opened from within this dialog, so their
    // handlers are registered before SB44 is clicked.
    on("TFtjrk1", [&](QDialog &dlg) {
        auto &d = static_cast<StockLineDialog &>(dlg);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("新增库存异动"));
        click(&d, QStringLiteral("SpeedButton1"));
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("损耗"));
        d.Edit2->setText(QStringLiteral("张师傅"));
        type(d.Edit4, QStringLiteral("A001"));
        EXPECT_EQ(d.Edit7->text(), QStringLiteral("3")); // the stock price
        EXPECT_TRUE(d.Edit7->isReadOnly());
        d.Edit8->setText(QStringLiteral("-3"));
        click(&d, QStringLiteral("BitBtn1"));
        return int(QDialog::Rejected);
    });
    on("TFrklx1", [&](QDialog &list) {
        click(&list, QStringLiteral("xuan"));
        // With no reasons yet, choosing is refused; a reason is added through "xin" and then
        // chosen.
        EXPECT_EQ(msgs.lastText(), QStringLiteral("没有异动原因可选择！"));
        click(&list, QStringLiteral("xin"));
        click(&list, QStringLiteral("xuan"));
        return list.result();
    });
    on("TFtjrklx1", [&](QDialog &d) {
        auto *e = field(&d, QStringLiteral("Edit1"));
        // Saved as "损耗" with the spaces dropped, which is why the plain "损耗" is then refused as a
        // duplicate.
        e->setText(QStringLiteral(" 损耗 "));
        click(&d, QStringLiteral("BitBtn1"));
        e->setText(QStringLiteral("损耗"));
        click(&d, QStringLiteral("BitBtn1"));
        EXPECT_EQ(msgs.lastText(), QStringLiteral("异动原因不可重复！"));
        return int(QDialog::Rejected);
    });
    click(&w, QStringLiteral("SB44"));
    EXPECT_EQ(rows(QStringLiteral("select lx from rklx")), QStringList{"损耗"});
    EXPECT_EQ(rows(QStringLiteral("select lx, jg, sl, je, shbj from rkfx")), QStringList{"损耗|3|-3|-9|已审核"});
    // A loss of 3 at the stock price of 3 takes 10|3|30 to 7 and 21, with the price unchanged.
    EXPECT_EQ(stock("A001"), QStringList{"7|3|21"});
    EXPECT_EQ(w.panelText(2), QStringLiteral("-3"));

    // Un-audit and the audit filter of the query.
    click(&w, QStringLiteral("SB33"));
    EXPECT_EQ(stock("A001"), QStringList{"10|3|30"});
    // Once the line is unaudited, filter index 1 finds no line and index 2 finds it.
    for (const auto &[index, count] : {std::pair{1, 0}, std::pair{2, 1}}) {
        on("TFcxrk1", [&](QDialog &d) {
            field<QComboBox>(&d, QStringLiteral("ComboBox1"))->setCurrentIndex(index);
            click(&d, QStringLiteral("BitBtn1"));
            return d.result();
        });
        click(&w, QStringLiteral("SB77"));
        EXPECT_EQ(w.dataset()->recordCount(), count) << index;
    }
}

} // namespace
