// The exchange list, its dialog and query driven as an operator drives them,
// and the main window's ways to the top-up and exchange lists.
#include "memberfixture.h"

#include "app/Udaohang1.h"
#include "members/Ucxdui1.h"
#include "members/Uczfx1.h"
#include "members/Uduihuan1.h"
#include "members/Utjdui1.h"
#include "members/ledger.h"
#include "records/Uzp1.h"
#include "reports/Udypreview1.h"
#include "widgets/datagrid.h"
#include "widgets/mdichildren.h"
#include "widgets/moneyedit.h"

#include <QAction>
#include <QMenu>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The same button lookup as in the history tests: a missing button fails the test and skips the
// click.
void click(QWidget *w, const char *name)
{
    auto *b = w->findChild<QAbstractButton *>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

// Gives an amount as the raw integer text the database holds, at 10000 per unit, so raw("7.5") is
// "75000". This lets it compare with sl || '/' || je built in SQL.
QString raw(const char *amount)
{
    return QString::number(Money::parse(QString::fromUtf8(amount)).raw());
}

class ExchangeWindows : public MemberTest
{
protected:
    void SetUp() override
    {
        // Each test starts with employee 小王, member 1001 holding 100 points, and two gifts: G1, 5
        // units at 2.5 with a base of 30 points each, and G2, 1 unit at 10 with a base of 40. The
        // TFyg2 script makes any employee picker choose 小王.
        MemberTest::SetUp();
        Session::current().start(QStringLiteral("收银员"), {});
        exec("insert into yg (xm) values ('小王')");
        member("1001", "张三", "100");
        gift("G1", "香皂", "块", "5", "2.5", "30");
        gift("G2", "毛巾", "条", "1", "10", "40");
        dialogs.on(QStringLiteral("TFyg2"), [](QDialog &d) {
            click(&d, "xuan");
            return int(QDialog::Accepted);
        });
    }

    void exec(const char *sql, const Bindings &b = {})
    {
        ASSERT_TRUE(db.connection().exec(QString::fromUtf8(sql), b)) << s(db.connection().errorText());
    }
    void member(const char *bm, const char *mc, const char *zjf)
    {
        addMember(QString::fromUtf8(bm), QString::fromUtf8(mc));
        // zjf is set after addMember because addMember always writes it as zero. The member then
        // gets an opening ledger line with no operator.
        exec("update kh set zjf = :zjf where bm = :bm",
             {{":zjf", Money::parse(QString::fromLatin1(zjf))}, {":bm", QString::fromUtf8(bm)}});
        ASSERT_TRUE(Ledger::openingLine(db.connection(), Ledger::MemberRef::card(QString::fromUtf8(bm)),
                                        {MemberLedger::Opened, {}, {}})
                        .ok());
    }
    void gift(const char *txm, const char *ppgg, const char *dw, const char *sl, const char *jg, const char *jfjs)
    {
        const auto mm = [](const char *t) { return Money::parse(QString::fromLatin1(t)); };
        // je is stored as sl times jg rounded to two places, so G1 gets 5 × 2.5 = 12.5.
        exec("insert into zp (txm, ppgg, dw, sl, jg, je, jfjs) values (:txm, :ppgg, :dw, :sl, :jg, :je, :jfjs)",
             {{":txm", QString::fromUtf8(txm)},
              {":ppgg", QString::fromUtf8(ppgg)},
              {":dw", QString::fromUtf8(dw)},
              {":sl", mm(sl)},
              {":jg", mm(jg)},
              {":je", (mm(sl) * mm(jg)).rounded2()},
              {":jfjs", mm(jfjs)}});
    }
    QString points(const char *bm)
    {
        return one(QStringLiteral("select zjf from kh where bm = :bm"), {{":bm", QString::fromUtf8(bm)}});
    }
    QString stock(const char *txm)
    {
        // Quantity and amount come back as raw integers joined by '/', so G1 starts as
        // 50000/125000.
        return one(QStringLiteral("select sl || '/' || je from zp where txm = :t"), {{":t", QString::fromUtf8(txm)}});
    }
    // Runs the list's "新增" with `script` on the dialog.
    void add(TFduihuan1 &list, std::function<void(TFtjdui1 &)> script)
    {
        // Installs the script for the TFtjdui1 dialog that SB44 opens. Every save the script makes
        // happens inside the dialog, and returning Rejected only ends the modal run.
        dialogs.on(QStringLiteral("TFtjdui1"), [script](QDialog &d) {
            script(static_cast<TFtjdui1 &>(d));
            return int(QDialog::Rejected);
        });
        click(&list, "SB44");
    }
    // Types the gift's code and the quantity, then saves.
    static void exchange(TFtjdui1 &d, const char *code, const char *qty)
    {
        d.Edit4->setFocus();
        d.Edit4->setText(QString::fromUtf8(code));
        d.Edit8->setText(QString::fromUtf8(qty));
        // SpeedButton2 is pressed only when Edit3 is empty, so an employee already typed is kept.
        if (d.Edit3->text().isEmpty())
            d.SpeedButton2->click();
        d.saveButton()->click();
    }
    QStringList everything()
    {
        // A snapshot of every member's points, every gift's stock, every exchange's id, audit
        // mark, quantity and points, and the khls row count. Comparing two snapshots shows whether
        // a refused action wrote anything.
        return column(QStringLiteral("select bm || '/' || zjf from kh order by id"))
               + column(QStringLiteral("select txm || '/' || sl || '/' || je from zp order by id"))
               + column(QStringLiteral("select id || shbj || sl || '/' || bcjf from duihuan order by id"))
               + column(QStringLiteral("select count(*) from khls"));
    }
};

TEST_F(ExchangeWindows, AnExchangeTakesPointsAndStockAndUnauditEditAndDeleteBehave)
{
    TFzp1 gifts;
    // The gift list stays open so the test can check that it refreshes after an exchange.
    gifts.show();
    TFduihuan1 list;
    list.show();
    EXPECT_EQ(s(list.panelText(6)), "默认显示当天兑换");
    // The TFzp2 script picks gift G2 and the TFkh2 script picks member 1001, each by typing into
    // the picker's Edit1 and clicking xuan.
    dialogs.on(QStringLiteral("TFzp2"), [](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("G2"));
        click(&d, "xuan");
        return int(QDialog::Accepted);
    });
    dialogs.on(QStringLiteral("TFkh2"), [](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("1001"));
        click(&d, "xuan");
        return int(QDialog::Accepted);
    });
    add(list, [&](TFtjdui1 &d) {
        EXPECT_EQ(s(d.windowTitle()), "新增兑换赠品");
        // SpeedButton1 runs the member picker, after which the dialog shows 1001, 张三 and the 100
        // points.
        d.SpeedButton1->click();
        EXPECT_EQ(s(d.Edit1->text()), "1001");
        EXPECT_EQ(s(d.Edit2->text()), "张三");
        EXPECT_EQ(s(d.Edit11->text()), "100");
        // The quantity first: the points follow the gift when it comes.
        d.Edit8->setText(QStringLiteral("2"));
        // With no gift yet the points read 0.00. Setting G1 fills in its name, unit and base of
        // 30, and 2 × 30 gives 60.00.
        EXPECT_EQ(s(d.Edit9->text()), "0.00");
        d.Edit4->setFocus();
        d.Edit4->setText(QStringLiteral("G1"));
        EXPECT_EQ(s(d.Edit5->text()), "香皂");
        EXPECT_EQ(s(d.Edit6->text()), "块");
        EXPECT_EQ(s(d.Edit7->text()), "30");
        EXPECT_EQ(s(d.Edit9->text()), "60.00");
        d.SpeedButton2->click();
        d.saveButton()->click();
        // Ready for the next gift of the same member.
        EXPECT_TRUE(d.isVisible());
        // After the save, 100 − 60 leaves 40. The member stays filled in while the gift fields
        // clear.
        EXPECT_EQ(s(d.Edit11->text()), "40");
        EXPECT_EQ(s(d.Edit1->text()), "1001");
        EXPECT_TRUE(d.Edit4->text().isEmpty());
        EXPECT_EQ(s(d.Edit9->text()), "0");

        // A gift from the picker: the marker goes back to "sao" after it.
        d.SpeedButton3->click();
        EXPECT_EQ(s(d.Edit5->text()), "毛巾");
        EXPECT_EQ(s(d.SAO->text()), "sao");
        d.Edit8->setText(QStringLiteral("2"));
        // 2 × 40 = 80 is more than the 40 left, so this save is refused.
        EXPECT_EQ(s(d.Edit9->text()), "80.00");
        msgs.clear();
        d.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "积分不够，不可兑换！");
        // Exactly all the points left is allowed.
        exchange(d, "G2", "1");
        // One G2 costs exactly the 40 left, which leaves 0.
        EXPECT_EQ(s(d.Edit11->text()), "0");
    });
    EXPECT_EQ(s(points("1001")), "0");
    // G1 went from 5 to 3 and from 12.5 to 12.5 − 2 × 2.5 = 7.5. G2 went from 1 to 0 and from 10
    // to 0.
    EXPECT_EQ(s(stock("G1")), s(raw("3") + "/" + raw("7.5")));
    EXPECT_EQ(s(stock("G2")), "0/0");
    // An open gift list follows.
    gifts.dataset()->locate(QStringLiteral("txm"), QStringLiteral("G1"));
    EXPECT_EQ(s(gifts.dataset()->text(QStringLiteral("sl"))), "3");
    EXPECT_EQ(count(QStringLiteral("duihuan")), 2);
    // Panel 2 shows 3, matching the quantities 2 + 1, and panel 4 shows 100, matching the points
    // 60 + 40.
    EXPECT_EQ(s(list.panelText(2)), "3");
    EXPECT_EQ(s(list.panelText(4)), "100");
    QStringList printed;
    // The preview script gathers every text of every page. The checks then look for a text ending
    // in the title and one ending in each name.
    dialogs.on(QStringLiteral("TFdyPreview1"), [&](QDialog &d) {
        for (const Rpt::Page &p : static_cast<TFdyPreview1 &>(d).report().pages)
            printed << p.texts();
        return int(QDialog::Rejected);
    });
    click(&list, "SB88");
    for (const char *text : {"兑换赠品明细表", "香皂", "毛巾", "张三"})
        EXPECT_TRUE(std::any_of(printed.begin(), printed.end(),
                                [&](const QString &t) { return t.endsWith(QString::fromUtf8(text)); }))
            << text << ": " << s(printed.join(u','));

    // Un-audit by the pop-up menu gives the points and the stock back.
    list.dataset()->first();
    // Pop-up action 1 un-audits the first record, the G1 exchange. It gives back 60 points and
    // returns G1 to 5/12.5, and the row turns light green.
    list.popupMenu()->actions().at(1)->trigger();
    EXPECT_EQ(s(points("1001")), "60");
    EXPECT_EQ(s(stock("G1")), s(raw("5") + "/" + raw("12.5")));
    EXPECT_EQ(list.grid()->model()->data(list.grid()->model()->index(0, 0), Qt::BackgroundRole).value<QColor>(),
              QColor(225, 255, 225));
    click(&list, "SB33");
    // A second un-audit of the same row is refused.
    EXPECT_EQ(s(msgs.lastText()), "数据已经反审！");

    // The edit takes the new quantity.
    dialogs.on(QStringLiteral("TFtjdui1"), [&](QDialog &dlg) {
        auto &d = static_cast<TFtjdui1 &>(dlg);
        EXPECT_EQ(s(d.windowTitle()), "修改兑换赠品");
        // The edit dialog opens in "xuan" mode with the saved 60.00. A quantity of 1 gives 30.00,
        // and the save closes the dialog.
        EXPECT_EQ(s(d.SAO->text()), "xuan");
        EXPECT_EQ(s(d.Edit9->text()), "60.00");
        d.Edit8->setText(QStringLiteral("1"));
        EXPECT_EQ(s(d.Edit9->text()), "30.00");
        d.saveButton()->click();
        EXPECT_FALSE(d.isVisible());
        return int(QDialog::Accepted);
    });
    click(&list, "SB55");
    // Saving the edit takes points and stock again: 60 − 30 = 30 points, and G1 goes from 5 to 4
    // and from 12.5 to 10. The row is audited again, so a second edit is refused.
    EXPECT_EQ(s(points("1001")), "30");
    EXPECT_EQ(s(stock("G1")), s(raw("4") + "/" + raw("10")));
    msgs.clear();
    click(&list, "SB55");
    EXPECT_EQ(s(msgs.lastText()), "审核数据不可修改，请先反审！");

    // An audited exchange is not deleted; taken back first, it goes with
    // its points and stock given back.
    const QString before = points("1001") + stock("G1");
    msgs.clear();
    // Pop-up action 0 deletes. It asks first, then refuses the audited row, and the before
    // snapshot shows nothing moved.
    list.popupMenu()->actions().at(0)->trigger();
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("确定要删除么？"),
                                         QStringLiteral("已审核的单据不可删除，请先反审！")}));
    EXPECT_EQ(count(QStringLiteral("duihuan")), 2);
    EXPECT_EQ(points("1001") + stock("G1"), before);
    // Once SB33 has un-audited the row, the delete goes through. The points and stock are already
    // back at 60 and 5/12.5.
    click(&list, "SB33");
    msgs.clear();
    list.popupMenu()->actions().at(0)->trigger();
    EXPECT_EQ(s(msgs.lastText()), "确定要删除么？");
    EXPECT_EQ(count(QStringLiteral("duihuan")), 1);
    EXPECT_EQ(s(points("1001")), "60");
    EXPECT_EQ(s(stock("G1")), s(raw("5") + "/" + raw("12.5")));

    // A gift may go below zero stock; a card marked unusable may exchange.
    member("1002", "李四", "1000");
    exec("update kh set ztbj = '不可用' where bm = '1002'");
    add(list, [&](TFtjdui1 &d) {
        d.Edit1->setText(QStringLiteral("1002"));
        exchange(d, "G2", "3");
    });
    EXPECT_EQ(s(stock("G2")), s(raw("-3") + "/" + raw("-30")));
    const Ledger::CheckResult check = Ledger::check(db.connection());
    ASSERT_TRUE(check.ok);
    EXPECT_TRUE(check.mismatches.empty());
}

TEST_F(ExchangeWindows, WhatCannotBeExchangedIsRefusedWithAMessage)
{
    // Raw 1000000 gives the default customer, card 0, 100 points, so its refusal comes from the
    // card rule and not from a lack of points.
    exec("update kh set zjf = 1000000 where bm = '0'");
    TFduihuan1 list;
    list.show();
    const QStringList before = everything();
    add(list, [&](TFtjdui1 &d) {
        // Each case types a card, gift and quantity, then expects its message with the snapshot
        // unchanged. The cases are: 9999 is no member, 0 is the default customer, G9 is no gift, 0
        // and "." are zero quantities, "1.2.3" is not a number, and 4 × 30 = 120 is more than 100.
        const struct
        {
            const char *card;
            const char *code;
            const char *qty;
            const char *message;
        } cases[] = {
            {"9999", "G1", "1", "会员不可为空！"},
            {"0", "G1", "1", "默认顾客（卡号0）不可兑换赠品！"},
            {"1001", "G9", "1", "品名规格型号不可为空！"},
            {"1001", "G1", "0", "数量不可为0！"},
            {"1001", "G1", ".", "数量不可为0！"},
            {"1001", "G1", "1.2.3", "不是有效的数值！"},
            {"1001", "G1", "4", "积分不够，不可兑换！"},
        };
        for (const auto &k : cases) {
            msgs.clear();
            d.Edit1->setText(QString::fromLatin1(k.card));
            exchange(d, k.code, k.qty);
            EXPECT_EQ(s(msgs.lastText()), k.message) << k.card << " " << k.code << " " << k.qty;
            EXPECT_EQ(everything(), before) << k.card << " " << k.code << " " << k.qty;
        }
        msgs.clear();
        d.Edit1->setText(QStringLiteral("1001"));
        // Clearing Edit3 leaves the employee as the only thing wrong, and exchange() fills it in
        // again on the next call.
        d.Edit3->clear();
        d.Edit4->setText(QStringLiteral("G1"));
        d.Edit8->setText(QStringLiteral("1"));
        d.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "经办人不可为空！");
        // 60 points and then 40 spend exactly the 100 of 1001, so two exchanges are saved.
        exchange(d, "G1", "2");
        exchange(d, "G2", "1");
    });
    ASSERT_EQ(count(QStringLiteral("duihuan")), 2);

    // Un-auditing an exchange whose gift is gone re-creates it.
    exec("delete from zp where txm = 'G1'");
    // With G1 deleted, un-auditing the first exchange rebuilds the gift from it: 2 units, price
    // and amount 0, and a base of 30.
    list.dataset()->first();
    click(&list, "SB33");
    EXPECT_EQ(column(QStringLiteral("select txm || '/' || ppgg || '/' || dw || '/' || sl || '/' || jg || '/' || je || "
                                    "'/' || jfjs from zp where txm = 'G1'")),
              QStringList{"G1/香皂/块/" + raw("2") + "/0/0/" + raw("30")});
    // One whose member is gone is refused and changes nothing.
    exec("delete from kh where bm = '1001'");
    // last() is the G2 exchange of the deleted member, still audited.
    list.dataset()->last();
    const QStringList kept = everything();
    click(&list, "SB33");
    EXPECT_EQ(s(msgs.lastText()), "会员资料不存在，不可反审！");
    EXPECT_EQ(everything(), kept);
}

TEST_F(ExchangeWindows, ABaseChangedWhileTheDialogWasOpenIsShownAndConfirmedFirst)
{
    TFduihuan1 list;
    list.show();
    add(list, [&](TFtjdui1 &d) {
        d.Edit1->setText(QStringLiteral("1001"));
        d.Edit4->setFocus();
        d.Edit4->setText(QStringLiteral("G1"));
        d.Edit8->setText(QStringLiteral("2"));
        EXPECT_EQ(s(d.Edit9->text()), "60.00");
        const QStringList before = everything();
        // Another computer raises the gift's base while the dialog shows 30.
        exec("update zp set jfjs = 400000 where txm = 'G1'");
        msgs.clear();
        exchange(d, "G1", "2");
        // The save finds the base changed from the 30 shown, so it refuses and refreshes the
        // dialog to 40 and 2 × 40 = 80.00.
        EXPECT_EQ(s(msgs.lastText()), "积分基数已改变，请重新确认！");
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(s(d.Edit7->text()), "40");
        EXPECT_EQ(s(d.Edit9->text()), "80.00");
        // Saved again, it takes what is shown now.
        d.saveButton()->click();
    });
    // Raw 400000 is 40 per unit, so the second save takes 80 of the 100 and leaves 20.
    EXPECT_EQ(s(points("1001")), "20");
}

TEST_F(ExchangeWindows, TheQueryFindsByMemberGiftEmployeeAndAuditMark)
{
    // A quote in the card and a quote and a percent sign in the name put the query's text handling
    // to the test.
    member("A'1", "O'Neil 100%", "1000");
    TFduihuan1 list;
    list.show();
    add(list, [&](TFtjdui1 &d) {
        d.Edit1->setText(QStringLiteral("A'1"));
        exchange(d, "G1", "1");
        exchange(d, "G2", "1");
        d.Edit1->setText(QStringLiteral("1001"));
        exchange(d, "G1", "1");
    });
    list.dataset()->first();
    // The first exchange, A'1/G1, is un-audited, so the audit filter has two groups to separate.
    click(&list, "SB33");
    // Each query scripts TFcxdui1 with a member filter, a gift-name filter and a ComboBox1 index,
    // runs it through SB77, and returns hybm/txm for every row listed.
    const auto query = [&](const char *member, const char *name, int mark) {
        dialogs.on(QStringLiteral("TFcxdui1"), [&](QDialog &dlg) {
            auto &d = static_cast<TFcxdui1 &>(dlg);
            d.show();
            d.Edit4->setText(QString::fromUtf8(member));
            d.Edit2->setText(QString::fromUtf8(name));
            d.ComboBox1->setCurrentIndex(mark);
            d.queryButton()->click();
            return dlg.result();
        });
        click(&list, "SB77");
        QStringList out;
        for (int r = 0; r < list.dataset()->recordCount(); ++r)
            out << list.dataset()->valueAt(r, list.dataset()->columnIndex(QStringLiteral("hybm"))).toText() + u'/'
                       + list.dataset()->valueAt(r, list.dataset()->columnIndex(QStringLiteral("txm"))).toText();
        return out;
    };
    // "A'" matches the start of A'1. Index 1 keeps the one un-audited exchange and index 2 the two
    // audited ones. "%" matches nothing, so it is taken as a plain character.
    EXPECT_EQ(query("A'", "", 0), (QStringList{"A'1/G1", "A'1/G2"}));
    EXPECT_EQ(query("", "毛巾", 0), QStringList{"A'1/G2"});
    EXPECT_EQ(query("", "", 1), QStringList{"A'1/G1"});
    EXPECT_EQ(query("", "", 2), (QStringList{"A'1/G2", "1001/G1"}));
    EXPECT_EQ(query("%", "", 0), QStringList{});
    // The panel count follows the last, empty result.
    EXPECT_EQ(s(list.panelText(2)), "0");
}

TEST_F(ExchangeWindows, EnterMovesOnOrOpensThePickerOfAnEmptyField)
{
    TFduihuan1 list;
    list.show();
    add(list, [&](TFtjdui1 &d) {
        d.show();
        // Focuses the widget and presses Return on it, the way an operator moves through the
        // fields.
        const auto enter = [&](QWidget *w) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
        };
        enter(d.Edit1); // no member: the member picker
        EXPECT_EQ(dialogs.seen.last(), QStringLiteral("TFkh2"));
        d.Edit1->setText(QStringLiteral("1001"));
        enter(d.Edit1);
        // Once a member is typed, Return moves focus from Edit1 to Edit3.
        EXPECT_EQ(d.focusWidget(), d.Edit3);
        enter(d.Edit3); // no handler: the employee picker fills it
        EXPECT_EQ(dialogs.seen.last(), QStringLiteral("TFyg2"));
        EXPECT_EQ(s(d.Edit3->text()), "小王");
        enter(d.Edit3);
        EXPECT_EQ(d.focusWidget(), d.Edit4);
        EXPECT_EQ(s(d.SAO->text()), "sao");
        enter(d.Edit4); // no gift: the gift picker
        EXPECT_EQ(dialogs.seen.last(), QStringLiteral("TFzp2"));
        // No TFzp2 script is set in this test, so the gift picker is rejected and SAO stays at
        // "sao".
        EXPECT_EQ(s(d.SAO->text()), "sao");
        d.Edit4->setText(QStringLiteral("G1"));
        enter(d.Edit4);
        EXPECT_EQ(d.focusWidget(), d.Edit8);
        enter(d.Edit8);
        // Return on Edit8 moves on to Edit10 even with no quantity typed yet.
        EXPECT_EQ(d.focusWidget(), d.Edit10);
        d.Edit8->setText(QStringLiteral("1"));
        enter(d.Edit10); // the last field saves
        // Saving 1 G1 at 30 points leaves 100 − 30 = 70.
        EXPECT_EQ(s(d.Edit11->text()), "70");
    });
    EXPECT_EQ(count(QStringLiteral("duihuan")), 1);
}

TEST_F(ExchangeWindows, TheMenuTheChartAndTheToolbarOpenTheListsAsPermissionsAllow)
{
    main = std::make_unique<TFmain1>();
    // The session holds 消费管理 and 财务管理. N710 then opens TFczfx1 and N306 opens TFduihuan1 as MDI
    // children.
    Session::current().start(QStringLiteral("收银员"), {QStringLiteral("消费管理"), QStringLiteral("财务管理")});
    main->showSession();
    QMdiArea *area = main->mdiArea();
    main->choose(QStringLiteral("N710"));
    EXPECT_NE(MdiChildren::find<TFczfx1>(area), nullptr);
    main->choose(QStringLiteral("N306"));
    EXPECT_NE(MdiChildren::find<TFduihuan1>(area), nullptr);
    // The list is closed each time, so the navigation chart and the toolbar button must each open
    // it anew.
    MdiChildren::find<TFduihuan1>(area)->closeWindow();
    ASSERT_EQ(MdiChildren::find<TFduihuan1>(area), nullptr);
    main->showNavigationChart();
    auto *chart = MdiChildren::find<TFdaohang1>(area);
    ASSERT_NE(chart, nullptr);
    emit chart->chosen(QStringLiteral("N306"));
    EXPECT_NE(MdiChildren::find<TFduihuan1>(area), nullptr);
    MdiChildren::find<TFduihuan1>(area)->closeWindow();
    QToolButton *tb = main->toolButton(QStringLiteral("SpeedButton6"));
    ASSERT_NE(tb, nullptr);
    EXPECT_TRUE(tb->isEnabled());
    tb->click();
    EXPECT_NE(MdiChildren::find<TFduihuan1>(area), nullptr);

    // Without the permissions the items are disabled and do nothing.
    main = std::make_unique<TFmain1>();
    Session::current().start(QStringLiteral("学徒"), {});
    main->showSession();
    EXPECT_FALSE(main->action(QStringLiteral("N306"))->isEnabled());
    EXPECT_FALSE(main->action(QStringLiteral("N710"))->isEnabled());
    EXPECT_FALSE(main->toolButton(QStringLiteral("SpeedButton6"))->isEnabled());
    main->choose(QStringLiteral("N306"));
    main->choose(QStringLiteral("N710"));
    EXPECT_EQ(MdiChildren::find<TFduihuan1>(main->mdiArea()), nullptr);
    EXPECT_EQ(MdiChildren::find<TFczfx1>(main->mdiArea()), nullptr);
}

} // namespace
