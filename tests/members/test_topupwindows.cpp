// The top-up list, its dialog, query and bonus tiers, driven as an operator
// drives them.
#include "memberfixture.h"

#include "members/Ucxcz1.h"
#include "members/Uczfx1.h"
#include "members/Uczzs1.h"
#include "members/Ukh1.h"
#include "members/Utjcz1.h"
#include "members/ledger.h"
#include "members/topup.h"
#include "reports/Udypreview1.h"
#include "reports/receipttext.h"
#include "support/receiptports.h"
#include "widgets/datagrid.h"
#include "widgets/daterange.h"
#include "widgets/moneyedit.h"

#include <QAction>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

Money m(const char *text)
{
    return Money::parse(QString::fromUtf8(text));
}

// ASSERT_NE inside this void helper returns only from click, so a missing button fails the test
// but the caller carries on.
void click(QWidget *w, const char *name)
{
    auto *b = w->findChild<QAbstractButton *>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

// Each test starts with a cashier session, one employee in yg, member 1001 holding 50 with no
// password, and a driver for the employee picker; dialogs are answered by the drivers given to
// dialogs.on, and messages are read back from msgs.
class TopUpWindows : public MemberTest
{
protected:
    void SetUp() override
    {
        MemberTest::SetUp();
        Session::current().start(QStringLiteral("收银员"), {});
        // The only yg row, so the picker's first row is this employee, the handler later read back
        // from jsr.
        ASSERT_TRUE(db.connection().exec(QStringLiteral("insert into yg (xm) values ('小王')")));
        // Member 1001 with balance 50 is the starting point of every balance traced below.
        member("1001", "张三", "50");
        // The employee picker takes its first row.
        dialogs.on(QStringLiteral("TFyg2"), [](QDialog &d) {
            click(&d, "xuan");
            return int(QDialog::Accepted);
        });
    }

    // Adds a member with balance ye and password mm (empty by default) and gives the card its
    // opening ledger line; the tests that end with Ledger::check expect it to find no mismatches.
    void member(const QString &bm, const QString &mc, const char *ye, const QString &mm = {})
    {
        addMember(bm, mc, QStringLiteral("无卡顾客"), QStringLiteral("可用"), {}, ye);
        ASSERT_TRUE(db.connection().exec(QStringLiteral("update kh set mm = :mm where bm = :bm"),
                                         {{":mm", mm}, {":bm", bm}}));
        ASSERT_TRUE(Ledger::openingLine(db.connection(), Ledger::MemberRef::card(bm), {MemberLedger::Opened, {}, {}})
                        .ok());
    }
    // Reads the stored balance of one card as text, compared as e.g. "150" or "-30".
    QString balance(const QString &bm) { return one(QStringLiteral("select ye from kh where bm = :bm"), {{":bm", bm}}); }
    // czzs and czfx are compared in Money's raw integer form, so expectations are built with raw()
    // and not as decimal text.
    static QString raw(const char *amount) { return QString::number(m(amount).raw()); }

    // Fills the dialog and saves: card, password, amount, bonus (null: as offered).
    static void enter(TFtjcz1 &d, const QString &card, const char *je, const char *zs = nullptr,
                      const QString &mm = {})
    {
        d.hybm->setText(card);
        d.mm->setText(mm);
        d.je->setText(QString::fromUtf8(je));
        if (zs)
            d.zs->setText(QString::fromUtf8(zs));
        // SpeedButton2 is clicked only while jsr is empty; the tests expect it to fill jsr through
        // the TFyg2 driver from SetUp.
        if (d.jsr->text().isEmpty())
            d.SpeedButton2->click();
        // After a good save the dialog stays open with the card cleared, so one script can enter
        // several top-ups in a row.
        d.saveButton()->click();
    }
    // Adds top-ups through the list's "新增" with `script` run on the dialog.
    void add(TFczfx1 &list, std::function<void(TFtjcz1 &)> script)
    {
        // Every save happens inside the script, so the driver just rejects once the script ends.
        dialogs.on(QStringLiteral("TFtjcz1"), [script](QDialog &d) {
            script(static_cast<TFtjcz1 &>(d));
            return int(QDialog::Rejected);
        });
        click(&list, "SB44");
    }
    // Snapshot of every balance, every top-up with amount, bonus and shbj, and the khls row count;
    // the bad-input test compares it after each refused entry to show nothing was written.
    QStringList everything()
    {
        return column(QStringLiteral("select bm || '/' || ye from kh order by id"))
               + column(QStringLiteral("select id || '/' || je || '/' || zs || shbj from czfx order by id"))
               + column(QStringLiteral("select count(*) from khls"));
    }
};

TEST_F(TopUpWindows, TopUpUnauditEditWithdrawAndDeleteMoveTheBalanceAsTheyShould)
{
    TFkh1 members;
    members.show();
    TFczfx1 list;
    list.show();
    EXPECT_EQ(s(list.panelText(5)), "默认显示当天数据");
    // The card is typed once to check the name and balance shown, then enter types it again and
    // saves.
    add(list, [&](TFtjcz1 &d) {
        EXPECT_EQ(s(d.windowTitle()), "新增会员充款");
        d.hybm->setText(QStringLiteral("1001"));
        EXPECT_EQ(s(d.hymc->text()), "张三");
        EXPECT_EQ(s(d.ye->text()), "50");
        enter(d, QStringLiteral("1001"), "100");
        EXPECT_EQ(s(msgs.lastText()), "");
        // Ready for the next member: the card emptied, the handler kept.
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.hybm->text().isEmpty());
        EXPECT_EQ(s(d.ye->text()), "0");
        EXPECT_EQ(s(d.je->text()), "0");
        EXPECT_EQ(s(d.jsr->text()), "小王");
    });
    // 50 + 100 = 150; the saved top-up is audited, which is why the un-audit below can take it
    // back.
    EXPECT_EQ(s(balance("1001")), "150");
    // Panel 2 totals the listed amounts: 100.
    EXPECT_EQ(s(list.panelText(2)), "100");
    // An open member list follows.
    members.dataset()->locate(QStringLiteral("bm"), QStringLiteral("1001"));
    EXPECT_EQ(s(members.dataset()->text(QStringLiteral("ye"))), "150");

    // Un-audit after the question; a second time is refused.
    click(&list, "SB33");
    EXPECT_EQ(s(msgs.lastText()), "确定要反审么？");
    // The 100 leaves the balance again, 150 - 100 = 50, in the database and in the open member
    // window, and shbj shows the row unaudited.
    EXPECT_EQ(s(balance("1001")), "50");
    EXPECT_EQ(s(members.dataset()->text(QStringLiteral("ye"))), "50");
    EXPECT_EQ(s(list.dataset()->text(QStringLiteral("shbj"))), "未审核");
    // Popup action 1 is the same un-audit; on a row already unaudited it only reports so.
    list.popupMenu()->actions().at(1)->trigger(); // "反审核" as the toolbar's
    EXPECT_EQ(s(msgs.lastText()), "数据已经反审！");

    // Edit to 80: audited again with the new amount.
    dialogs.on(QStringLiteral("TFtjcz1"), [&](QDialog &dlg) {
        auto &d = static_cast<TFtjcz1 &>(dlg);
        EXPECT_EQ(s(d.windowTitle()), "修改会员充款");
        EXPECT_EQ(s(d.je->text()), "100");
        d.je->setText(QStringLiteral("80"));
        d.saveButton()->click();
        EXPECT_FALSE(d.isVisible());
        return int(QDialog::Accepted);
    });
    click(&list, "SB55");
    EXPECT_EQ(s(balance("1001")), "130");
    msgs.clear();
    // The row is audited again, so a second edit is refused with a message.
    click(&list, "SB55");
    EXPECT_EQ(s(msgs.lastText()), "审核数据不可修改，请先反审！");

    // A withdrawal is negative, red, and may take the balance below zero.
    add(list, [&](TFtjcz1 &d) { enter(d, QStringLiteral("1001"), "-30"); });
    // 130 - 30 = 100; panel 2 sums 80 and -30 to 50.
    EXPECT_EQ(s(balance("1001")), "100");
    EXPECT_EQ(s(list.panelText(2)), "50");
    // Row 1 is the second listed row, the withdrawal.
    const QModelIndex withdrawal = list.grid()->model()->index(1, 0);
    EXPECT_EQ(list.grid()->model()->data(withdrawal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // 100 - 130 = -30: nothing stops a withdrawal larger than the balance.
    add(list, [&](TFtjcz1 &d) { enter(d, QStringLiteral("1001"), "-130"); });
    EXPECT_EQ(s(balance("1001")), "-30");

    // An audited top-up is not deleted, by the button or by the pop-up menu;
    // taken back first, it goes and the balance is as before it.
    ASSERT_EQ(s(list.dataset()->text(QStringLiteral("je"))), "-130");
    msgs.clear();
    click(&list, "SB66");
    list.popupMenu()->actions().at(0)->trigger();
    const QString refused = QStringLiteral("已审核的单据不可删除，请先反审！");
    // Each attempt asks first and is then refused, so question and refusal come in pairs.
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("确定要删除么？"), refused, QStringLiteral("确定要删除么？"),
                                         refused}));
    EXPECT_EQ(count(QStringLiteral("czfx")), 3);
    EXPECT_EQ(s(balance("1001")), "-30");
    // Un-auditing takes the -130 back out, -30 + 130 = 100; the delete then removes the row,
    // leaving 2 rows and panel 2 at 50.
    click(&list, "SB33");
    click(&list, "SB66");
    EXPECT_EQ(count(QStringLiteral("czfx")), 2);
    EXPECT_EQ(s(balance("1001")), "100");
    EXPECT_EQ(s(list.panelText(2)), "50");
    const Ledger::CheckResult check = Ledger::check(db.connection());
    ASSERT_TRUE(check.ok);
    EXPECT_TRUE(check.mismatches.empty());
}

TEST_F(TopUpWindows, BadInputIsRefusedWithAMessageAndWritesNothing)
{
    // 1002 has password 123; 1003 starts with a balance so large that topping it up by 1 is
    // refused; 1004 is marked unusable below.
    member("1002", "李四", "0", QStringLiteral("123"));
    member("1003", "王五", "922337203685477");
    member("1004", "赵六", "0");
    ASSERT_TRUE(db.connection().exec(QStringLiteral("update kh set ztbj = '不可用' where bm = '1004'")));
    TFczfx1 list;
    list.show();
    const QStringList before = everything();
    // Amounts "-", "." and "0" all give the zero refusal; for passwords, 1002 refuses none and a
    // partial one, and 1001, which has none, refuses any given.
    const struct
    {
        const char *card;
        const char *je;
        const char *password;
        const char *message;
    } cases[] = {
        {"1001", "-", "", "本次充款不可为零！"},
        {"1001", ".", "", "本次充款不可为零！"},
        {"1001", "0", "", "本次充款不可为零！"},
        {"1001", "1.2.3", "", "不是有效的数值！"},
        {"1001", "99999999999999999", "", "数值超出范围！"},
        {"1003", "1", "", "会员金额超出范围！"},
        {"9999", "10", "", "会员不可为空！"},
        {"0", "10", "", "默认顾客（卡号0）不可充款！"},
        {"1002", "10", "", "卡密码不正确，请重新录入！"},
        {"1002", "10", "12", "卡密码不正确，请重新录入！"},
        {"1001", "10", "x", "卡密码不正确，请重新录入！"},
    };
    // All cases go through the same open dialog; after each the last message must match and the
    // snapshot must equal the one taken before.
    add(list, [&](TFtjcz1 &d) {
        for (const auto &k : cases) {
            msgs.clear();
            enter(d, QString::fromLatin1(k.card), k.je, nullptr, QString::fromLatin1(k.password));
            EXPECT_EQ(s(msgs.lastText()), k.message) << k.card << " " << k.je;
            EXPECT_EQ(everything(), before) << k.card << " " << k.je;
        }
        // Without a handler.
        msgs.clear();
        // jsr is cleared and save clicked directly, past enter's SpeedButton2 step, to reach the
        // missing-handler refusal.
        d.jsr->clear();
        d.hybm->setText(QStringLiteral("1001"));
        d.mm->clear();
        d.je->setText(QStringLiteral("10"));
        d.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "经办人不可为空！");
        // The right password passes.
        enter(d, QStringLiteral("1002"), "12.345", nullptr, QStringLiteral("123"));
        // A card marked unusable is topped up all the same.
        enter(d, QStringLiteral("1004"), "8");
    });
    // 0 + 12.345 reads 12.34, so the third decimal is dropped rather than rounded up; 1004 goes
    // from 0 to 8 although unusable.
    EXPECT_EQ(s(balance("1002")), "12.34");
    EXPECT_EQ(s(balance("1004")), "8");
}

TEST_F(TopUpWindows, TheBonusOfTheTiersIsOfferedKeptApartAndTakenBackWithThePayment)
{
    TFczfx1 list;
    list.show();
    // The tiers are set from the list.
    dialogs.on(QStringLiteral("TFczzs1"), [&](QDialog &dlg) {
        auto &d = static_cast<TFczzs1 &>(dlg);
        EXPECT_EQ(d.Grid1->rowCount(), 0);
        for (const auto &[je, zs] : {std::pair{"1000", "150"}, std::pair{"500", "50"}}) {
            d.addTier->click();
            const int row = d.Grid1->rowCount() - 1;
            d.Grid1->item(row, 0)->setText(QString::fromLatin1(je));
            d.Grid1->item(row, 1)->setText(QString::fromLatin1(zs));
        }
        d.BitBtn1->click();
        EXPECT_EQ(s(msgs.lastText()), "充值赠送已保存！");
        return int(QDialog::Accepted);
    });
    click(&list, "zengsong");
    EXPECT_EQ(column(QStringLiteral("select je || '/' || zs from czzs order by je")),
              (QStringList{raw("500") + "/" + raw("50"), raw("1000") + "/" + raw("150")}));

    add(list, [&](TFtjcz1 &d) {
        const struct
        {
            const char *je;
            const char *offered;
        } offers[] = {{"499.99", "0"}, {"500", "50"}, {"999", "50"}, {"1000", "150"}, {"2000", "150"}, {"-600", "0"}};
        for (const auto &o : offers) {
            d.je->setText(QString::fromLatin1(o.je));
            EXPECT_EQ(s(d.zs->text()), o.offered) << o.je;
        }
        // Below a tier; at a tier with the bonus changed by the operator; above.
        enter(d, QStringLiteral("1001"), "499.99");
        // The operator's 60 replaces the offered 50 and is stored as such.
        enter(d, QStringLiteral("1001"), "500", "60");
        enter(d, QStringLiteral("1001"), "1200");
        // A withdrawal has no bonus.
        msgs.clear();
        // A bonus on a withdrawal is refused; with 0 it is saved.
        enter(d, QStringLiteral("1001"), "-100", "5");
        EXPECT_EQ(s(msgs.lastText()), "提款没有赠送！");
        enter(d, QStringLiteral("1001"), "-100", "0");
    });
    EXPECT_EQ(column(QStringLiteral("select je || '/' || zs from czfx order by id")),
              (QStringList{raw("499.99") + "/0", raw("500") + "/" + raw("60"), raw("1200") + "/" + raw("150"),
                           raw("-100") + "/0"}));
    // 50 + 499.99 + 560 + 1350 - 100
    EXPECT_EQ(s(balance("1001")), "2359.99");
    // Panel 2 sums only what was paid, 499.99 + 500 + 1200 - 100 = 2099.99; panel 4 sums the
    // bonuses, 0 + 60 + 150 + 0 = 210.
    EXPECT_EQ(s(list.panelText(2)), "2099.99");
    EXPECT_EQ(s(list.panelText(4)), "210");
    // The print shows paid and bonus apart, each with its total.
    QStringList printed;
    // The preview driver gathers the text of every report page and rejects.
    dialogs.on(QStringLiteral("TFdyPreview1"), [&](QDialog &d) {
        for (const Rpt::Page &p : static_cast<TFdyPreview1 &>(d).report().pages)
            printed << p.texts();
        return int(QDialog::Rejected);
    });
    click(&list, "SB88");
    // Each text must end some printed string, so a cell with a prefix still matches.
    for (const char *text : {"会员充款明细", "充款金额", "赠送金额", "1200", "150", "60", "2099.99", "210"})
        EXPECT_TRUE(std::any_of(printed.begin(), printed.end(),
                                [&](const QString &t) { return t.endsWith(QString::fromUtf8(text)); }))
            << text << ": " << s(printed.join(u','));

    // Un-auditing the top-up with a bonus takes both back.
    list.dataset()->locate(QStringLiteral("id"), 3);
    click(&list, "SB33");
    EXPECT_EQ(s(balance("1001")), "1009.99");
    const Ledger::CheckResult check = Ledger::check(db.connection());
    ASSERT_TRUE(check.ok);
    EXPECT_TRUE(check.mismatches.empty());
}

TEST_F(TopUpWindows, TheReceiptShowsPaidAndBonusApartAndIsPrintedOnlyWhenAsked)
{
    QTemporaryDir dir;
    // The receipt port is a path in the temporary directory watched by a FifoPrinter, whose take
    // gives back what reached it.
    const QString port = dir.filePath(QStringLiteral("lp0"));
    TestPorts::FifoPrinter printer(port);
    ReceiptText::setPortPath(port);
    // dy is set and ATdanwei1 refreshed so the windows see the receipt setting.
    ASSERT_TRUE(dm->ADOC1.exec(QStringLiteral("update danwei set dy = '并口小票'")));
    dm->ATdanwei1.refresh();
    // One tier: 500 earns 50.
    ASSERT_TRUE(TopUp::setTiers(db.connection(), {{m("500"), m("50")}}).ok());
    TFczfx1 list;
    list.show();
    QByteArray unasked;
    add(list, [&](TFtjcz1 &d) {
        enter(d, QStringLiteral("1001"), "500");
        // With CheckBox1 unchecked nothing reaches the port; the box is then checked for the
        // second 500.
        unasked = printer.take(300);
        d.CheckBox1->setChecked(true);
        enter(d, QStringLiteral("1001"), "500");
    });
    const QByteArray bytes = printer.take();
    EXPECT_TRUE(unasked.isEmpty());
    EXPECT_TRUE(bytes.startsWith("\x1b\x40"));

    // The receipt prints after the top-up is saved: a port that is not there
    // leaves the top-up booked and says so.
    ReceiptText::setPortPath(dir.filePath(QStringLiteral("missing")));
    const QString before = balance("1001");
    add(list, [&](TFtjcz1 &d) {
        d.CheckBox1->setChecked(true);
        enter(d, QStringLiteral("1001"), "100");
    });
    // The balance rose by the 100 although the receipt did not print.
    EXPECT_EQ(s(Money::parse(balance("1001")).toShort()), s((Money::parse(before) + m("100")).toShort()));
    EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("充款已保存，但小票没有打印：找不到小票打印机")))
        << s(msgs.lastText());
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("补打小票")));

    // Printed again from the list, marked, with the balance it left.
    ReceiptText::setPortPath(port);
    // last() moves to the 100 top-up and popup action 2 prints its receipt again.
    ASSERT_TRUE(list.dataset()->last());
    list.popupMenu()->actions().at(2)->trigger();
    ReceiptText::setPortPath({});
    EXPECT_EQ(s(msgs.lastText()), "充款小票已补打。");
    const QByteArray again = printer.take();
    // Receipt text is compared after ReceiptText::toGbk, the form it takes on the port.
    EXPECT_TRUE(again.contains(ReceiptText::toGbk(QStringLiteral("（补打）"))));
    EXPECT_TRUE(again.contains(ReceiptText::toGbk(QStringLiteral("本次充款：人民币100.0"))));
    EXPECT_TRUE(again.contains(ReceiptText::toGbk(QStringLiteral("卡内余额：人民币")
                                                  + (Money::parse(before) + m("100")).toFixed1())));
    // The first printed receipt shows the 500 paid and the 50 bonus on separate lines.
    EXPECT_TRUE(bytes.contains(ReceiptText::toGbk(QStringLiteral("本次充款：人民币500.0"))));
    EXPECT_TRUE(bytes.contains(ReceiptText::toGbk(QStringLiteral("赠送金额：人民币50.0"))));
    // The balance after: 50 + 550 before it, 550 with it.
    EXPECT_TRUE(bytes.contains(ReceiptText::toGbk(QStringLiteral("卡内余额：人民币1150.0"))));
}

TEST_F(TopUpWindows, EnterMovesOnOrOpensThePickerOfAnEmptyField)
{
    // The member picker driver types 1001 into Edit1 and picks it with xuan.
    dialogs.on(QStringLiteral("TFkh2"), [](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("1001"));
        click(&d, "xuan");
        return int(QDialog::Accepted);
    });
    TFczfx1 list;
    list.show();
    add(list, [&](TFtjcz1 &d) {
        d.show();
        // The dialog opens with focus on hybm.
        EXPECT_EQ(d.focusWidget(), d.hybm);
        const auto enter = [&](QWidget *w) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
        };
        enter(d.hymc); // no member: the member picker fills the card
        EXPECT_EQ(dialogs.seen.last(), QStringLiteral("TFkh2"));
        EXPECT_EQ(s(d.hymc->text()), "张三");
        enter(d.hymc);
        // With a member filled, Return in hymc moves to mm; from hybm it also goes to mm, past
        // hymc.
        EXPECT_EQ(d.focusWidget(), d.mm);
        enter(d.hybm);
        EXPECT_EQ(d.focusWidget(), d.mm);
        enter(d.mm);
        // From mm focus moves to ye.
        EXPECT_EQ(d.focusWidget(), d.ye);
        d.je->setText(QStringLiteral("25"));
        enter(d.jsr); // no handler: the employee picker
        EXPECT_EQ(s(d.jsr->text()), "小王");
        enter(d.jsr);
        // With jsr filled, Return moves to bz; Return in bz saves: 50 + 25 = 75.
        EXPECT_EQ(d.focusWidget(), d.bz);
        enter(d.bz); // saves
        EXPECT_TRUE(d.hybm->text().isEmpty());
    });
    EXPECT_EQ(s(balance("1001")), "75");
}

TEST_F(TopUpWindows, NamesWithQuotesAndPercentAreStoredAndFoundExactly)
{
    // A quote and a percent sign in card and name, next to a near twin without them, check that
    // they are stored and matched as typed.
    member("A'1", "O'Neil 100%", "0");
    member("A1", "ONeil 1000", "0");
    TFczfx1 list;
    list.show();
    add(list, [&](TFtjcz1 &d) {
        enter(d, QStringLiteral("A'1"), "10");
        enter(d, QStringLiteral("A1"), "20");
        d.bz->setText(QStringLiteral("it's 5%_off"));
        enter(d, QStringLiteral("1001"), "30");
    });
    EXPECT_EQ(column(QStringLiteral("select hymc from czfx order by id")),
              (QStringList{"O'Neil 100%", "ONeil 1000", "张三"}));
    // bz keeps its quote, percent and underscore as typed.
    EXPECT_EQ(one(QStringLiteral("select bz from czfx where hybm = '1001'")), QStringLiteral("it's 5%_off"));
    // Runs TFcxcz1 from SB77 with card, name and ComboBox1 index, then returns the hybm of every
    // row the list holds.
    const auto query = [&](const QString &card, const QString &name, int kind) {
        dialogs.on(QStringLiteral("TFcxcz1"), [&](QDialog &dlg) {
            auto &d = static_cast<TFcxcz1 &>(dlg);
            d.show();
            d.Edit1->setText(card);
            d.Edit2->setText(name);
            d.ComboBox1->setCurrentIndex(kind);
            d.queryButton()->click();
            return dlg.result();
        });
        click(&list, "SB77");
        QStringList out;
        for (int r = 0; r < list.dataset()->recordCount(); ++r)
            out << list.dataset()->valueAt(r, list.dataset()->columnIndex(QStringLiteral("hybm"))).toText();
        return out;
    };
    // "100%" finds only A'1, so % matches itself, not any text, which would also find "ONeil
    // 1000"; "_" finds nothing though every name has a character.
    EXPECT_EQ(query({}, QStringLiteral("100%"), 0), QStringList{"A'1"});
    EXPECT_EQ(query(QStringLiteral("A'"), {}, 0), QStringList{"A'1"});
    EXPECT_EQ(query({}, QStringLiteral("_"), 0), QStringList{});
    // Index 1 lists all three top-ups, index 2 none, and panel 2 then reads 0.
    EXPECT_EQ(query({}, {}, 1), (QStringList{"A'1", "A1", "1001"}));
    EXPECT_EQ(query({}, {}, 2), QStringList{});
    EXPECT_EQ(s(list.panelText(2)), "0");

    // A top-up of another day is found by the date range.
    add(list, [&](TFtjcz1 &d) {
        // DateTimePicker1 back-dates the withdrawal before it is saved.
        d.DateTimePicker1->setDate(QDate(2026, 3, 1));
        enter(d, QStringLiteral("1001"), "-5");
    });
    dialogs.on(QStringLiteral("TFcxcz1"), [&](QDialog &dlg) {
        auto &d = static_cast<TFcxcz1 &>(dlg);
        d.show();
        // The query opens with a one-month range; enabled, with its end a day earlier, it finds
        // only the back-dated withdrawal, and panel 2 shows its -5.
        EXPECT_EQ(d.dateRange()->from(), QDate(2026, 2, 14));
        EXPECT_EQ(d.dateRange()->to(), QDate(2026, 3, 14));
        d.dateRange()->checkBox()->setChecked(true);
        d.dateRange()->toEdit()->setDate(QDate(2026, 3, 13));
        d.queryButton()->click();
        return dlg.result();
    });
    click(&list, "SB77");
    ASSERT_EQ(list.dataset()->recordCount(), 1);
    EXPECT_EQ(s(list.dataset()->text(QStringLiteral("rq"))), "2026-03-01");
    EXPECT_EQ(s(list.panelText(2)), "-5");
}

} // namespace
