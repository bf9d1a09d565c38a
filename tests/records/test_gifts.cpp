// The gift dialog's rules (stock value, refusals, the code "无", the triple
// that must be new), the totals and colours of the gift list, its query
// dialog, the unit window and the wheel over the grids.

#include "partnersfixture.h"

#include "records/Ucxzp1.h"
#include "records/Utjzp1.h"
#include "records/Uyg1.h"
#include "records/Uzp1.h"
#include "widgets/datagrid.h"
#include "widgets/moneyedit.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

namespace partners {
namespace {

using GiftsTest = PartnersTest;

// A gift added through the dialog; the messages it gave.
QStringList addGift(MsgRecorder &msgs, const QString &name, const QString &code, const QString &unit,
                    const QString &sl, const QString &jg, const QString &jfjs = QStringLiteral("10"))
{
    msgs.clear();
    TFtjzp1 d;
    d.prepareAdd();
    d.show();
    d.Edit1->setText(name);
    d.Edit2->setText(code);
    d.Edit3->setText(unit);
    d.Edit4->setText(sl);
    d.Edit5->setText(jg);
    d.Edit6->setText(jfjs);
    d.saveButton()->click();
    return msgs.texts();
}

TEST_F(GiftsTest, StockValueIsQuantityTimesPriceInTwoDecimals)
{
    struct Case { const char *sl, *jg; qint64 jeRaw; };
    const Case cases[] = {
        {"3", "2.5", 75000},       // 7.50
        {"3", "12.5", 375000},     // 37.50
        {"2.5", "0.25", 6200},     // 0.625: a tie goes to the even digit, 0.62
        {"1.5", "0.333", 5000},    // the price is first cut to 0.33: 0.495, a tie, goes to 0.50
        {"-2", "3", -60000},       // an imported negative stock keeps its sign
    };
    TFzp1::query();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sl) + " x " + c.jg);
        const QString name = QStringLiteral("赠品%1").arg(++n);
        EXPECT_TRUE(addGift(msgs, name, "无", "个", c.sl, c.jg).isEmpty()) << s(msgs.lastText());
        const auto je = db.connection().scalar("select je from zp where ppgg = :n", {{":n", name}});
        ASSERT_TRUE(je && je->isMoney());
        EXPECT_EQ(je->moneyPtr()->raw(), c.jeRaw);
    }
}

TEST_F(GiftsTest, RefusalsWriteNothing)
{
    struct Case { const char *name, *sl, *jg, *message; };
    const Case cases[] = {
        {" ", "3", "1", "品名规格型号不可为空！"},
        {"口红", "0", "1", "数量不可为0！"},
        {"口红", "0.001", "1", "数量不可为0！"}, // cut to two decimals first: 0.00
        {"口红", "99999999999", "99999999", "数值超出范围！"},
        {"口红", "12345678901234567890", "1", "数值超出范围！"},
        {"口红", "3", ".", "不是有效的数值！"},
    };
    TFzp1::query();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(addGift(msgs, c.name, "无", "", c.sl, c.jg), QStringList{c.message});
        EXPECT_EQ(msgs.messages.back().icon, Msg::Icon::Information);
        EXPECT_EQ(count("select count(*) from zp"), 0);
    }
}

TEST_F(GiftsTest, TheTripleMustBeNewAndTheCodeFallsBackToWu)
{
    TFzp1::query();
    EXPECT_TRUE(addGift(msgs, "护手霜", "A1", "支", "1", "1").isEmpty());
    EXPECT_TRUE(addGift(msgs, "护手霜", "A2", "支", "1", "1").isEmpty()); // another code
    EXPECT_TRUE(addGift(msgs, "护手霜", "A1", "", "1", "1").isEmpty());   // no unit
    EXPECT_EQ(addGift(msgs, "护手霜", "A1", "支", "1", "1"), QStringList{"商品不可重复！"});
    EXPECT_EQ(addGift(msgs, "护手霜", " A1 ", "支", "1", "1"), QStringList{"商品不可重复！"}); // trimmed
    EXPECT_EQ(count("select count(*) from zp"), 3);

    // An emptied code reads "无", and so is stored.
    TFtjzp1 d;
    d.prepareAdd();
    d.show();
    EXPECT_EQ(s(d.Edit2->text()), "无");
    d.Edit2->setText(QStringLiteral("  "));
    EXPECT_EQ(s(d.Edit2->text()), "无");
    d.Edit1->setText(QStringLiteral("梳子"));
    d.Edit4->setText(QStringLiteral("1"));
    d.saveButton()->click();
    EXPECT_EQ(s(text("select txm from zp where ppgg = '梳子'")), "无");
}

TEST_F(GiftsTest, ListTotalsFollowAddsEditsDeletesAndQueries)
{
    struct Row { const char *txm, *ppgg; qint64 sl, jg; };
    const Row rows[] = {{"G1", "面膜", 10, 2}, {"G2", "发夹", 0, 1}, {"G3", "镜子", -1, 5}, {"G4", "面霜", 4, 3}};
    for (const Row &r : rows)
        sql("insert into zp (txm, ppgg, sl, jg, je) values (:t, :p, :s, :j, :e)",
            {{":t", r.txm}, {":p", r.ppgg}, {":s", Money::fromInt(r.sl)}, {":j", Money::fromInt(r.jg)},
             {":e", Money::fromInt(r.sl * r.jg)}});
    TFzp1 list;
    list.show();
    auto totals = [&] { return s(list.panelText(2) + u'|' + list.panelText(4)); };
    EXPECT_EQ(totals(), "13|27");
    EXPECT_EQ(s(list.panelText(0)), "总计");
    EXPECT_EQ(s(list.panelText(6)), "默认显示全部库存");

    // Red text where the quantity is not above zero.
    const DatasetModel *model = list.grid()->gridModel();
    QStringList red;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->data(model->index(r, 0), Qt::ForegroundRole).value<QColor>() == QColor(Qt::red))
            red << model->text(r, 1);
    EXPECT_EQ(red, (QStringList{"发夹", "镜子"}));

    // The dialog updates the open list's totals after an add and an edit.
    EXPECT_TRUE(addGift(msgs, "梳子", "G5", "", "2", "1.5").isEmpty());
    EXPECT_EQ(totals(), "15|30");
    ASSERT_TRUE(DM1->AQzp1.locate("txm", QStringLiteral("G1")));
    on("TFtjzp1", [&](QDialog &d) {
        auto &g = static_cast<TFtjzp1 &>(d);
        EXPECT_EQ(s(g.Edit4->text()), "10");
        g.Edit4->setText(QStringLiteral("5"));
        g.saveButton()->click();
        return int(QDialog::Rejected);
    });
    click(&list, "SB55");
    EXPECT_EQ(s(text("select je from zp where txm = 'G1'")), "10");
    EXPECT_EQ(totals(), "10|20");

    // A delete leaves the sums of the remaining rows.
    ASSERT_TRUE(DM1->AQzp1.locate("txm", QStringLiteral("G4")));
    click(&list, "SB66");
    EXPECT_EQ(totals(), "6|8");

    // The query: its conditions, then the totals of what it found.
    struct Case { const char *code, *name; int stock; QStringList found; const char *totals; };
    const Case cases[] = {
        {"", "", 0, {"G1", "G2", "G3", "G5"}, "6|8"},
        {"", "", 1, {"G1", "G5"}, "7|13"},
        {"", "", 2, {"G2"}, "0|0"},
        {"", "", 3, {"G3"}, "-1|-5"},
        {"G", "面", 0, {"G1"}, "5|10"},
        {"%", "", 0, {}, "0|0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stock);
        on("TFcxzp1", [&](QDialog &d) {
            auto &q = static_cast<TFcxzp1 &>(d);
            EXPECT_EQ(s(q.ComboBox1->currentText()), "全部");
            q.Edit1->setText(QString::fromUtf8(c.code));
            q.Edit2->setText(QString::fromUtf8(c.name));
            q.ComboBox1->setCurrentIndex(c.stock);
            click(&d, "BitBtn1");
            return int(QDialog::Rejected);
        });
        click(&list, "SB77");
        QStringList found;
        for (int r = 0; r < DM1->AQzp1.recordCount(); ++r)
            found << model->text(r, 0);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(totals(), c.totals);
    }
    EXPECT_EQ(msgs.texts(), QStringList{"确定要删除此赠品么？"});
}

TEST_F(GiftsTest, TheUnitWindowWritesIntoTheUnitField)
{
    sql("insert into dw (dw) values ('盒'), ('瓶')");
    TFzp1::query();
    TFtjzp1 d;
    d.prepareAdd();
    d.show();
    EXPECT_TRUE(d.Edit3->isReadOnly());
    QString mark;
    on("TFdw1", [&](QDialog &w) {
        mark = field<QLabel>(&w, "xzbj")->text();
        DM1->AQdw1.locate("dw", QStringLiteral("瓶"));
        click(&w, "xuan");
        return int(QDialog::Rejected);
    });
    click(&d, "SpeedButton1");
    EXPECT_EQ(s(mark), "tjzp");
    EXPECT_EQ(s(d.Edit3->text()), "瓶");

    // Enter on a filled unit moves on; on an empty one it opens the window.
    d.Edit3->setFocus();
    QTest::keyClick(d.Edit3, Qt::Key_Return);
    EXPECT_EQ(shown.size(), 1);
    d.Edit3->clear();
    d.Edit3->setFocus();
    QTest::keyClick(d.Edit3, Qt::Key_Return);
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(GiftsTest, WhileTheGiftListIsOpenTheWheelMovesAnyGridByOneRow)
{
    sql("insert into yg (xm) values ('甲'), ('乙'), ('丙'), ('丁')");
    TFyg1 employees;
    employees.resize(600, 400);
    employees.show();
    DataGrid *grid = employees.grid();
    auto wheel = [&](int dy) {
        const QPointF at(20, 20);
        QWheelEvent e(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid->viewport(), &e);
    };
    ASSERT_EQ(DM1->AQyg1.current(), 0);
    {
        TFzp1 gifts;
        wheel(-120); // towards the user: down
        wheel(-120);
        EXPECT_EQ(DM1->AQyg1.current(), 2);
        wheel(120);
        EXPECT_EQ(DM1->AQyg1.current(), 1);
    }
    wheel(-120); // the gift list is gone: the grid scrolls, the row stays
    EXPECT_EQ(DM1->AQyg1.current(), 1);
}

} // namespace
} // namespace partners
