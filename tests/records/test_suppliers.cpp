// The supplier query dialog's statement and the dialog's postal code field.

#include "partnersfixture.h"

#include "records/Ucxghs1.h"
#include "records/Ughs1.h"
#include "records/Utjghs1.h"

namespace partners {
namespace {

using SuppliersTest = PartnersTest;

// Five rows hold "%", "_" and an apostrophe in their names, so each case checks that the query
// dialog matches filled fields as contained text, with those characters taken literally and the
// filled fields combined. For example, the name "%" must find only "50%利润公司", where a LIKE
// wildcard would match all five rows.
TEST_F(SuppliersTest, QueryFindsWhatContainsEachFilledField)
{
    // id order: 1..5
    const char *rows[][4] = {
        {"丽人化妆品", "王经理", "0571-8888", "杭州市西湖区"},
        {"50%利润公司", "李四", "010-1234", "北京市"},
        {"500强美发", "张三", "021-5555", "上海市"},
        {"美_发", "王芳", "0571-1234", "杭州市滨江区"},
        {"O'Neil", "", "", ""},
    };
    // The rows are inserted in array order, so ids 1..5 follow it, and the cases that expect every
    // row expect this order.
    for (const auto &r : rows)
        sql(QStringLiteral("insert into ghs (mc, lxr, lxdh, lxdz) values (:a, :b, :c, :d)"),
            {{":a", QString::fromUtf8(r[0])}, {":b", QString::fromUtf8(r[1])}, {":c", QString::fromUtf8(r[2])},
             {":d", QString::fromUtf8(r[3])}});

    struct Case { const char *name, *contact, *phone, *address; QStringList found; };
    const Case cases[] = {
        {"", "", "", "", {"丽人化妆品", "50%利润公司", "500强美发", "美_发", "O'Neil"}}, // all, in id order
        {"%", "", "", "", {"50%利润公司"}},                                               // "%" literally
        {"_", "", "", "", {"美_发"}},                                                     // "_" literally
        {"'", "", "", "", {"O'Neil"}},
        {"", "王", "", "杭州", {"丽人化妆品", "美_发"}},
        {"", "王", "1234", "", {"美_发"}},
        {"", "   ", "", "", {"丽人化妆品", "50%利润公司", "500强美发", "美_发", "O'Neil"}}, // blank: no condition
        {"美发", "", "", "", {"500强美发"}},
    };
    TFghs1 list;
    list.show();
    // The status panel 1 shows the record count: 5 before any query, and after each query the same
    // number as the names found.
    EXPECT_EQ(s(list.panelText(1)), "5");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.contact + "|" + c.phone + "|" + c.address);
        // The handler runs when SB77 opens the query dialog. It must find Edit1 emptied, fill all
        // four edits, and click BitBtn1, which must hide the dialog. It then returns Rejected so
        // that run() ends.
        on("TFcxghs1", [&](QDialog &d) {
            auto &q = static_cast<TFcxghs1 &>(d);
            // Emptied on showing.
            EXPECT_TRUE(q.Edit1->text().isEmpty());
            q.Edit1->setText(QString::fromUtf8(c.name));
            q.Edit2->setText(QString::fromUtf8(c.contact));
            q.Edit3->setText(QString::fromUtf8(c.phone));
            q.Edit4->setText(QString::fromUtf8(c.address));
            click(&d, "BitBtn1");
            EXPECT_FALSE(d.isVisible());
            return int(QDialog::Rejected);
        });
        click(&list, "SB77");
        QStringList found;
        // The names are read from DM1->AQghs1 once the dialog has closed, so the query has already
        // run on that dataset.
        for (int r = 0; r < DM1->AQghs1.recordCount(); ++r)
            found << DM1->AQghs1.valueAt(r, DM1->AQghs1.columnIndex("mc")).toText();
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(s(list.panelText(1)), s(QString::number(c.found.size())));
    }
    EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
}

// type() sends real keystrokes, so the field's input filter is tested. Of "31a0-0123" only digits
// are kept, up to six: 3, 1, 0, 0, 1, 2 gives "310012". A name made only of spaces counts as
// empty: a message is shown and no row is saved.
TEST_F(SuppliersTest, PostalCodeTakesAtMostSixDigitsAndAnEmptyNameIsRefused)
{
    TFghs1::openAll();
    TFtjghs1 d;
    d.prepareAdd();
    d.show();
    type(d.edit(5), QStringLiteral("31a0-0123"));
    EXPECT_EQ(s(d.edit(5)->text()), "310012");
    d.edit(0)->setText(QStringLiteral("   "));
    d.saveButton()->click();
    EXPECT_EQ(msgs.texts(), QStringList{"名称不可为空！"});
    EXPECT_EQ(count("select count(*) from ghs"), 0);

    // A longer code an import brought in survives an edit of the supplier.
    sql("insert into ghs (mc, yb) values ('外贸行', '310000-1234')");
    // The list is reopened after the insert so that the new row is there when prepareEdit fills
    // the dialog, as the following checks expect.
    TFghs1::openAll();
    TFtjghs1 e;
    e.prepareEdit();
    e.show();
    // The eleven-character code loads in full, and saving a change to another field leaves yb as
    // it was. The six-digit limit therefore holds only for typing.
    EXPECT_EQ(s(e.edit(5)->text()), "310000-1234");
    e.edit(1)->setText(QStringLiteral("新联系人"));
    e.saveButton()->click();
    EXPECT_EQ(s(text("select yb from ghs where mc = '外贸行'")), "310000-1234");
}

} // namespace
} // namespace partners
