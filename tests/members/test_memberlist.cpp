// The member list and the member dialog, driven as the operator drives them.
#include "memberfixture.h"

#include "members/Ukh1.h"
#include "members/Utjkh1.h"
#include "reports/Udypreview1.h"
#include "widgets/moneyedit.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>
#include <xlsxwriter.h>

namespace {

// Drives the member list TFkh1 and the member dialog TFtjkh1 as an operator would. Buttons and
// popup items are reached by object name, modal dialogs are answered through the fixture's
// dialogs.on hooks, and message boxes are captured in msgs. Saved rows are read back from kh as
// joined strings, with amounts as scaled integers. The tests cover the list's columns, count and
// balance panels, adding and its checks, edit rights, deleting, the usable mark, printing,
// importing an xlsx file written with libxlsxwriter, and the menu opening a single list.
const QString Admin = QStringLiteral("系统管理员");


class MemberListTest : public MemberTest
{
protected:
    // Joins every column of the member in a fixed order, so one expectation covers the whole saved
    // row.
    QString row(const QString &bm)
    {
        return one(QStringLiteral("select bm || '|' || mm || '|' || mc || '|' || xb || '|' || dj || '|' || zk || '|' "
                                  "|| ye || '|' || zjf || '|' || zxf || '|' || csrq || '|' || lxdh || '|' || lxdz "
                                  "|| '|' || bz || '|' || kkrq || '|' || ztbj from kh where bm = :bm"),
                   {{":bm", bm}});
    }
    static void click(TFkh1 &w, const char *name) { w.button(QString::fromLatin1(name))->click(); }
    // Triggers each popup action with that name, and an unknown name triggers nothing.
    static void popup(TFkh1 &w, const char *name)
    {
        for (QAction *a : w.popupMenu()->actions())
            if (a->objectName() == QLatin1String(name))
                a->trigger();
    }
    // Stands the list on the member with this card.
    static void standOn(TFkh1 &w, const QString &bm)
    {
        // A fatal assertion in a helper returns only from the helper, so the calling test goes on
        // after a failed locate.
        ASSERT_TRUE(w.dataset()->locate(QStringLiteral("bm"), bm)) << s(bm);
    }
};

// Amounts are stored as the scaled integer: 12.34 is 123400.
QString raw(const char *amount)
{
    return QString::number(Money::parse(QString::fromLatin1(amount)).raw());
}

// The default customer 0 makes three rows, and the balance panel sums 100.5 + 20.25 = 120.75.
TEST_F(MemberListTest, OpensOnEveryMemberWithCountBalanceAndColours)
{
    addMember("1001", "张三", "无卡顾客", "可用", {}, "100.5");
    addMember("1002", "李四", "无卡顾客", "不可用", {}, "20.25");
    TFkh1 w;
    EXPECT_EQ(s(w.windowTitle()), "会员资料");
    EXPECT_EQ(s(w.panelText(0)), "客户数：");
    EXPECT_EQ(s(w.panelText(1)), "3");
    EXPECT_EQ(s(w.panelText(3)), "120.75");
    EXPECT_EQ(shownCards(), (QStringList{"0", "1001", "1002"}));

    const DatasetModel &m = *w.grid()->gridModel();
    QStringList titles;
    for (int c = 0; c < m.columnCount(); ++c)
        titles << m.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles.join(u','), QStringLiteral("会员卡号,会员姓名,性别,会员等级,会员折扣,卡内余额,总消费,总积分,"
                                                "出生日期,联系方式,联系地址,备注,开卡日期,可用标记"));
    const int ye = m.columnOf(QStringLiteral("ye"));
    // Row 1 is 1001 (可用) with no colour, row 2 is 1002 (不可用) in red, and the ye column gets the
    // balance background.
    EXPECT_EQ(m.data(m.index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor());
    EXPECT_EQ(m.data(m.index(2, 0), Qt::ForegroundRole).value<QColor>(), RowStyles::Red);
    EXPECT_EQ(m.data(m.index(1, ye), Qt::BackgroundRole).value<QColor>(), RowStyles::Balance);
}

TEST_F(MemberListTest, AddStaysOpenWithTheKeptFieldsAndRefusesADuplicateCard)
{
    TFkh1 w;
    bool stayedOpen = false;
    dialogs.on("TFtjkh1", [&](QDialog &d) {
        auto &f = static_cast<TFtjkh1 &>(d);
        EXPECT_EQ(s(f.windowTitle()), "新增会员资料");
        EXPECT_EQ(s(f.modeText()), "新增");
        EXPECT_EQ(s(f.dj->text()), "无卡顾客");
        EXPECT_EQ(s(f.zk->text()), "1");
        EXPECT_EQ(s(f.xb->currentText()), "女");
        EXPECT_EQ(s(f.mc->text()), "未知");

        // The spaces are trimmed, so the row is saved under 2001.
        f.bm->setText(QStringLiteral(" 2001 "));
        f.mm->setText(QStringLiteral("8888"));
        f.mc->clear(); // an empty name is "未知"
        f.xb->setEditText(QStringLiteral("男"));
        // As the expected row shows, 12.345 is saved as 12.34 and 123.456 as 123.46.
        f.ye->setText(QStringLiteral("12.345"));
        f.csrq->setText(QStringLiteral("19810205"));
        f.lxdh->setText(QStringLiteral("138"));
        f.zjf->setText(QStringLiteral("5"));
        f.zxf->setText(QStringLiteral("123.456"));
        f.saveButton()->click();

        // After a save the dialog stays open. Card, name, date and amounts reset, while sex, level
        // and factor are kept for the next member and focus returns to the card.
        stayedOpen = f.isVisible();
        EXPECT_EQ(s(f.bm->text()), "");
        EXPECT_EQ(s(f.mc->text()), "未知");
        EXPECT_EQ(s(f.csrq->text()), "");
        EXPECT_EQ(s(f.ye->text()), "0");
        EXPECT_EQ(s(f.zxf->text()), "0");
        EXPECT_EQ(s(f.xb->currentText()), "男");
        EXPECT_EQ(s(f.dj->text()), "无卡顾客");
        EXPECT_EQ(s(f.zk->text()), "1");
        EXPECT_EQ(f.focusWidget(), f.bm);

        f.bm->setText(QStringLiteral("2001"));
        f.mc->setText(QStringLiteral("重复"));
        f.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "会员卡号不可重复！");
        EXPECT_EQ(msgs.messages.back().caption, QStringLiteral("警告"));
        return int(QDialog::Rejected);
    });
    w.button(QStringLiteral("SB44"))->click();
    EXPECT_TRUE(stayedOpen);
    // Only the default customer and 2001 exist, so the duplicate was not saved.
    EXPECT_EQ(count("kh"), 2);
    EXPECT_EQ(s(row("2001")), s(QStringList{"2001", "8888", "未知", "男", "无卡顾客", raw("1"), raw("12.34"), raw("5"),
                                            raw("123.46"), "19810205", "138", "", "", "2026-03-14", "可用"}
                                     .join(u'|')));
    EXPECT_EQ(s(w.panelText(1)), "2");
    EXPECT_EQ(s(w.panelText(3)), "12.34");
}

TEST_F(MemberListTest, SaveRefusesMissingFieldsAndNumbersThatAreNotAmounts)
{
    struct Case
    {
        const char *what;
        std::function<void(TFtjkh1 &)> spoil;
        const char *message;
    };
    // Each case starts from a valid add with card 3001 and spoils one field. Nothing may be saved.
    // 922337203685478 at a scale of 10000 exceeds int64's maximum, so the total is refused even
    // though it is written as plain digits.
    const Case cases[] = {
        {"no card", [](TFtjkh1 &f) { f.bm->setText(QStringLiteral("  ")); }, "会员卡号不可为空！"},
        {"no sex", [](TFtjkh1 &f) { f.xb->setEditText(QString()); }, "会员性别不可为空！"},
        {"no level", [](TFtjkh1 &f) { f.dj->clear(); }, "会员等级不可为空！"},
        {"a lone point", [](TFtjkh1 &f) { f.ye->setText(QStringLiteral(".")); }, "不是有效的数值！"},
        {"points too large", [](TFtjkh1 &f) { f.zjf->setText(QStringLiteral("99999999999999999999")); },
         "数值超出范围！"},
        {"total too large", [](TFtjkh1 &f) { f.zxf->setText(QStringLiteral("922337203685478")); }, "数值超出范围！"},
    };
    TFkh1 w;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        msgs.clear();
        TFtjkh1 f(&w);
        f.prepareAdd();
        f.bm->setText(QStringLiteral("3001"));
        c.spoil(f);
        f.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), c.message);
        EXPECT_EQ(count("kh"), 1);
    }
}

TEST_F(MemberListTest, AwkwardCardsAndNamesAreSavedFoundAndRefusedAgainExactly)
{
    // Quotes, %, _ and a 200-character text must each be saved and found exactly as given, then
    // refused again as a duplicate.
    const QString longText(200, QChar(u'长'));
    const QString texts[] = {QStringLiteral("O'Brien \"x\""), QStringLiteral("100%"), QStringLiteral("a_b"), longText};
    TFkh1 w;
    for (const QString &t : texts) {
        SCOPED_TRACE(s(t.left(12)));
        TFtjkh1 f(&w);
        f.prepareAdd();
        f.bm->setText(t);
        f.mc->setText(t);
        f.saveButton()->click();
        EXPECT_EQ(s(one(QStringLiteral("select mc from kh where bm = :bm"), {{":bm", t}})), s(t));
        msgs.clear();
        f.bm->setText(t);
        f.saveButton()->click();
        EXPECT_EQ(s(msgs.lastText()), "会员卡号不可重复！");
    }
    // The default customer plus the four texts.
    EXPECT_EQ(count("kh"), 5);
    // A card that only looks like a pattern is not a duplicate of another.
    TFtjkh1 f(&w);
    f.prepareAdd();
    // 100x would match the saved 100% if cards were compared as patterns, but it saves as a new
    // member.
    f.bm->setText(QStringLiteral("100x"));
    msgs.clear();
    f.saveButton()->click();
    EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
    EXPECT_EQ(count("kh"), 6);
}

TEST_F(MemberListTest, TheBalanceFieldTakesSixCharactersButAnEditKeepsALongerBalance)
{
    addMember("1001", "张三", "无卡顾客", "可用", {}, "12345.67");
    logInAs(Admin);
    TFkh1 w;
    standOn(w, QStringLiteral("1001"));
    dialogs.on("TFtjkh1", [&](QDialog &d) {
        auto &f = static_cast<TFtjkh1 &>(d);
        // The edit shows all eight characters of 12345.67 and saves it unchanged.
        EXPECT_EQ(s(f.ye->text()), "12345.67");
        f.saveButton()->click();
        return int(QDialog::Accepted);
    });
    w.button(QStringLiteral("SB55"))->click();
    EXPECT_EQ(s(one(QStringLiteral("select ye from kh where bm = '1001'"))), "12345.67");

    TFtjkh1 f;
    f.prepareAdd();
    f.ye->clear();
    // Typed input stops at six characters.
    QTest::keyClicks(f.ye, QStringLiteral("1234567"));
    EXPECT_EQ(s(f.ye->text()), "123456");
}

TEST_F(MemberListTest, EditIsForTheAdministratorOnlyAndNeverForTheDefaultCustomer)
{
    addMember("1001", "张三");
    struct Case
    {
        const char *op;
        const char *bm;
        const char *message;
    };
    // A cashier and an empty operator are refused outright, while the administrator is refused
    // only on the default customer 0.
    const Case cases[] = {
        {"收银员", "1001", "对不起，你无权修改会员资料！"},
        {"", "1001", "对不起，你无权修改会员资料！"},
        {"系统管理员", "0", "不可修改默认顾客！"},
    };
    TFkh1 w;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op);
        logInAs(QString::fromUtf8(c.op));
        standOn(w, QString::fromLatin1(c.bm));
        msgs.clear();
        // A double-click on the row asks for the edit, the same as SB55.
        w.grid()->rowDoubleClicked(w.dataset()->current());
        EXPECT_EQ(s(msgs.lastText()), c.message);
        EXPECT_EQ(msgs.messages.back().caption, QStringLiteral("警告"));
    }
    // No case got as far as the dialog.
    EXPECT_TRUE(dialogs.seen.isEmpty());
}

// Editing 1001 to take the existing card 1002 is accepted. kkrq gets the new date while ztbj keeps
// 不可用.
TEST_F(MemberListTest, EditClosesDatesTheCardTodayKeepsTheMarkAndMayTakeAnExistingCard)
{
    addMember("1001", "张三", "无卡顾客", "不可用", "19800101", "10", "2020-05-06");
    addMember("1002", "李四");
    logInAs(Admin);
    TFkh1 w;
    standOn(w, QStringLiteral("1001"));
    bool closed = false;
    dialogs.on("TFtjkh1", [&](QDialog &d) {
        auto &f = static_cast<TFtjkh1 &>(d);
        EXPECT_EQ(s(f.windowTitle()), "修改会员资料");
        EXPECT_EQ(s(f.modeText()), "修改");
        EXPECT_EQ(s(f.mc->text()), "张三");
        EXPECT_EQ(s(f.csrq->text()), "19800101");
        EXPECT_EQ(s(f.ye->text()), "10");
        f.bm->setText(QStringLiteral("1002"));
        f.ye->setText(QStringLiteral("20.5"));
        f.saveButton()->click();
        closed = !f.isVisible();
        return int(QDialog::Rejected);
    });
    w.button(QStringLiteral("SB55"))->click();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
    EXPECT_EQ(column(QStringLiteral("select kkrq || '|' || ztbj || '|' || ye from kh where bm = '1002' order by id")),
              (QStringList{"2026-03-14|不可用|" + raw("20.5"), "2026-01-01|可用|0"}));
}

TEST_F(MemberListTest, DeleteAsksFirstAndNeverDeletesTheDefaultCustomer)
{
    addMember("1001", "张三");
    TFkh1 w;
    standOn(w, QStringLiteral("0"));
    w.button(QStringLiteral("SB66"))->click();
    EXPECT_EQ(s(msgs.lastText()), "不可删除默认顾客！");

    standOn(w, QStringLiteral("1001"));
    // The confirmation answered Cancel leaves both rows in place.
    msgs.answers.push_back(Msg::Answer::Cancel);
    popup(w, "N2");
    EXPECT_EQ(s(msgs.lastText()), "确定要删除此会员么？");
    EXPECT_EQ(count("kh"), 2);

    // This delete is not cancelled, so 1001 goes and the count panel drops to 1.
    w.button(QStringLiteral("SB66"))->click();
    EXPECT_EQ(count("kh"), 1);
    EXPECT_EQ(s(w.panelText(1)), "1");

    // Nothing listed: nothing to delete.
    TFkh1::query({QStringLiteral("where bm = 'none'")});
    msgs.clear();
    w.button(QStringLiteral("SB66"))->click();
    EXPECT_EQ(s(msgs.lastText()), "没有数据可删除，请先查询！");
}

TEST_F(MemberListTest, MarkChangesWriteOnlyWhatChangesAndAllowTheDefaultCustomer)
{
    addMember("1001", "张三", "无卡顾客", "不可用");
    struct Case
    {
        const char *bm;
        const char *item;
        const char *message; // "" when the mark changes
        const char *after;
    };
    // N3 sets 不可用 and N4 sets 可用. Each writes only when the mark actually changes, and the default
    // customer may be marked too.
    const Case cases[] = {
        {"1001", "N3", "“不可用”标记，无须修改！", "不可用"},
        {"1001", "N4", "", "可用"},
        {"1001", "N4", "“可用”标记，无须修改！", "可用"},
        {"0", "N3", "", "不可用"},
    };
    TFkh1 w;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.bm) + c.item);
        standOn(w, QString::fromLatin1(c.bm));
        msgs.clear();
        popup(w, c.item);
        EXPECT_EQ(s(msgs.lastText()), c.message);
        EXPECT_EQ(s(one(QStringLiteral("select ztbj from kh where bm = :bm"), {{":bm", QString::fromLatin1(c.bm)}})),
                  c.after);
        // The listed row follows the table without a new query.
        EXPECT_EQ(s(w.dataset()->text(QStringLiteral("ztbj"))), c.after);
    }

    TFkh1::query({QStringLiteral("where bm = 'none'")});
    msgs.clear();
    popup(w, "N4");
    EXPECT_EQ(s(msgs.lastText()), "没有会员可修改！");
    // A closed dataset gets a different message from an empty one.
    w.dataset()->close();
    popup(w, "N3");
    EXPECT_EQ(s(msgs.lastText()), "数据表未打开，请先查询！");
}

TEST_F(MemberListTest, PrintImportAndExportGoThroughTheReportServices)
{
    addMember("1001", "张三");
    TFkh1 w;
    QStringList printed;
    dialogs.on("TFdyPreview1", [&](QDialog &d) {
        // The first page's texts must contain the report title and the member's card and name.
        const Rpt::Rendered &r = static_cast<TFdyPreview1 &>(d).report();
        if (r.pageCount() > 0)
            printed = r.pages.first().texts();
        return int(QDialog::Rejected);
    });
    w.button(QStringLiteral("SB88"))->click();
    EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [](const QString &t) { return t.endsWith(QStringLiteral("会员信息表")); }))
        << s(printed.join(u','));
    EXPECT_TRUE(printed.contains(QStringLiteral("张三")));
    EXPECT_TRUE(printed.contains(QStringLiteral("1001")));

    // SB33 opens the import dialog TFdr1.
    w.button(QStringLiteral("SB33"))->click();
    EXPECT_EQ(dialogs.seen.last(), QStringLiteral("TFdr1"));
    EXPECT_EQ(s(dialogs.titles.last()), "导入会员资料");

    TFkh1::query({QStringLiteral("where bm = 'none'")});
    msgs.clear();
    w.button(QStringLiteral("SB88"))->click();
    EXPECT_EQ(s(msgs.lastText()), "没有数据可打印，请先查询！");
    w.dataset()->close();
    // Import and SB99 both need an open dataset.
    for (const char *b : {"SB33", "SB99"}) {
        msgs.clear();
        w.button(QString::fromLatin1(b))->click();
        EXPECT_EQ(s(msgs.lastText()), "数据表未打开，请先查询！") << b;
    }
}

TEST_F(MemberListTest, AnImportRefreshesTheCountAndTheBalance)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("会员.xlsx"));
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    const char *header[] = {"会员卡号", "会员姓名", "性别", "会员等级", "会员折扣", "卡内余额", "总消费",
                            "总积分", "出生日期", "联系方式", "联系地址", "备注", "开卡日期", "可用标记"};
    // The header row uses the list's fourteen column titles.
    for (int c = 0; c < 14; ++c)
        worksheet_write_string(sheet, 0, c, header[c], nullptr);
    worksheet_write_string(sheet, 1, 0, "7001", nullptr);
    worksheet_write_string(sheet, 1, 1, "导入甲", nullptr);
    // Only the card, the name and column 5 (卡内余额) are filled in, and the rest stay empty.
    worksheet_write_number(sheet, 1, 5, 50.5, nullptr);
    worksheet_write_string(sheet, 2, 0, "7002", nullptr);
    worksheet_write_string(sheet, 2, 1, "导入乙", nullptr);
    worksheet_write_number(sheet, 2, 5, 10, nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    TFkh1 w;
    // The list starts empty, so the panels below can only come from the refresh after the import.
    TFkh1::query({QStringLiteral("where bm = 'none'")});
    dialogs.on("TFdr1", [&](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(file);
        d.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        return int(QDialog::Accepted);
    });
    w.button(QStringLiteral("SB33"))->click();
    EXPECT_EQ(s(msgs.lastText()), "批量导入成功!\n新增 2 条，已有而跳过 0 条。");
    EXPECT_EQ(shownCards(), (QStringList{"0", "7001", "7002"}));
    EXPECT_EQ(s(w.panelText(1)), "3");
    // Balance 50.5 + 10 = 60.5, and the count is 3 with the default customer.
    EXPECT_EQ(s(w.panelText(3)), "60.5");
}

TEST_F(MemberListTest, TheMenuOpensOneMemberList)
{
    logInAs(Admin);
    // The operator's permissions open the records group.
    main->action(QStringLiteral("N203"))->setEnabled(true);
    main->choose(QStringLiteral("N203"));
    // Choosing the item twice must bring up the existing list rather than a second one.
    main->choose(QStringLiteral("N203"));
    int lists = 0;
    for (QMdiSubWindow *sw : main->mdiArea()->subWindowList())
        lists += qobject_cast<TFkh1 *>(sw->widget()) != nullptr;
    EXPECT_EQ(lists, 1);
}

} // namespace
