// The member ledger: every change of a member's balance, points or total
// consumption is a line, and the check finds a member changed without one.
#include "memberfixture.h"

#include "members/Ukh1.h"
#include "members/Utjkh1.h"
#include "members/ledger.h"
#include "widgets/moneyedit.h"

#include <QPushButton>
#include <QToolButton>

namespace {

// Exercises the Ledger functions that change a member row in kh and add a matching line to khls.
// openingLine writes a member's first line from its stored values, post applies changes, setValues
// writes only the differences to target values, and check compares each member with its lines.
// Each test sets up members through the MemberTest fixture, then reads rows back as joined
// strings, with amounts as Money's scaled integers. Refused and failing calls must leave both
// tables unchanged and no transaction open. The dialog tests drive TFkh1 and TFtjkh1 and expect
// their saves to go through the same ledger.
Money m(const char *text)
{
    // Turns a literal such as "-30.5" into Money, so the cases can write amounts as text.
    return Money::parse(QString::fromLatin1(text));
}

// Adds helpers that read khls and kh back as single strings, so one expectation can compare a
// whole line or table.
class LedgerTest : public MemberTest
{
protected:
    // Every Ledger call gets this connection, and the raw SQL that plants faults and triggers also
    // runs on it.
    Connection &c() { return db.connection(); }
    // The member's lines: kind, operator, document, changes, values after.
    QStringList lines(const QString &bm)
    {
        // The line is matched through the member's kh row id and ordered by id, so the opening
        // line always comes first.
        return column(QStringLiteral("select lx || '|' || czy || '|' || dh || '|' || bdye || '|' || bdzjf || '|' "
                                     "|| bdzxf || '|' || ye || '|' || zjf || '|' || zxf || '|' || sj || '|' || hybm "
                                     "from khls where hyid = (select id from kh where bm = :bm) order by id"),
                      {{":bm", bm}});
    }
    // A snapshot of every kh row and every khls line. If the snapshot taken before a call equals
    // the one taken after, the call changed neither table.
    QStringList everything()
    {
        return column(QStringLiteral("select bm || ye || '/' || zjf || '/' || zxf from kh order by id"))
               + column(QStringLiteral("select hyid || lx || bdye || '/' || ye from khls order by id"));
    }
    // Raw scaled integers in the concatenations above.
    static QString raw(const char *amount) { return QString::number(m(amount).raw()); }
    // The sj value that every expected line in these tests carries, compared verbatim.
    static const QString &now()
    {
        static const QString t = QStringLiteral("2026-03-14 10:00:00");
        return t;
    }
};

TEST_F(LedgerTest, AChangeIsAppliedToTheMemberAndWrittenAsOneLine)
{
    addMember("1001", "张三", "无卡顾客", "可用", {}, "100");
    // The opening line takes the stored 100 as both its change and its value after, so the lines
    // alone can explain the member.
    ASSERT_TRUE(Ledger::openingLine(c(), Ledger::MemberRef::card("1001"), {MemberLedger::Opening, {}, {}}).ok());

    const Ledger::Result r = Ledger::post(c(), Ledger::MemberRef::card("1001"), {m("-30.5"), m("5"), m("30.5")},
                                          {MemberLedger::Consumption, QStringLiteral("收银员"),
                                           QStringLiteral("XS202603140001")});
    ASSERT_TRUE(r.ok()) << s(r.error);
    // before holds the values read from kh ahead of the change, and after holds the values written
    // back.
    EXPECT_EQ(r.before, (Ledger::Values{m("100"), Money(), Money()}));
    EXPECT_EQ(r.after, (Ledger::Values{m("69.5"), m("5"), m("30.5")}));
    EXPECT_EQ(one(QStringLiteral("select ye || '/' || zjf || '/' || zxf from kh where bm = '1001'")),
              raw("69.5") + u'/' + raw("5") + u'/' + raw("30.5"));
    EXPECT_EQ(lines("1001"),
              (QStringList{"期初|||" + raw("100") + "|0|0|" + raw("100") + "|0|0|" + now() + "|1001",
                           "消费|收银员|XS202603140001|" + raw("-30.5") + u'|' + raw("5") + u'|' + raw("30.5") + u'|'
                               + raw("69.5") + u'|' + raw("5") + u'|' + raw("30.5") + u'|' + now() + "|1001"}));

    // By the row's id as well; a card number held twice is the first member's.
    addMember("1001", "同号");
    // The card now matches two rows, so the second member is reached through its id.
    const qint64 second = one(QStringLiteral("select max(id) from kh")).toLongLong();
    ASSERT_TRUE(Ledger::openingLine(c(), Ledger::MemberRef::row(second), {MemberLedger::Opened, {}, {}}).ok());
    // Posting by row reaches only the second member: its 0 plus 7 gives 7.
    EXPECT_EQ(Ledger::post(c(), Ledger::MemberRef::row(second), {m("7"), {}, {}}, {MemberLedger::TopUp, {}, {}})
                  .after.ye,
              m("7"));
    // Posting by card reaches the first row with that card: 69.5 plus 1 gives 70.5.
    EXPECT_EQ(Ledger::post(c(), Ledger::MemberRef::card("1001"), {m("1"), {}, {}}, {MemberLedger::TopUp, {}, {}})
                  .after.ye,
              m("70.5"));
    // Both members have lines that explain them, so the check reports no mismatch.
    const Ledger::CheckResult check = Ledger::check(c());
    ASSERT_TRUE(check.ok) << s(check.error);
    EXPECT_TRUE(check.mismatches.empty());
}

// Each case must be refused before anything is written. The loop checks the status, a non-empty
// error, an unchanged snapshot, and that no transaction is left open.
TEST_F(LedgerTest, WhatCannotBePostedWritesNothing)
{
    addMember("1001", "张三", "无卡顾客", "可用", {}, "100");
    ASSERT_TRUE(Ledger::openingLine(c(), Ledger::MemberRef::card("1001"), {MemberLedger::Opening, {}, {}}).ok());
    // This is 10 below int64's maximum. Added to the stored 100, whose raw value is far larger
    // than 10, the sum leaves the range, so post must refuse it as Invalid.
    const Money huge = Money::fromRaw(std::numeric_limits<int64_t>::max() - 10);
    const struct
    {
        const char *what;
        std::function<Ledger::Result()> run;
        Ledger::Status status;
    } cases[] = {
        {"unknown card",
         [&] { return Ledger::post(c(), Ledger::MemberRef::card("9999"), {m("1"), {}, {}}, {}); },
         Ledger::Status::NoMember},
        {"unknown id", [&] { return Ledger::post(c(), Ledger::MemberRef::row(4711), {m("1"), {}, {}}, {}); },
         Ledger::Status::NoMember},
        {"balance beyond the range",
         [&] { return Ledger::post(c(), Ledger::MemberRef::card("1001"), {huge, {}, {}}, {}); },
         Ledger::Status::Invalid},
        {"an invalid change",
         [&] { return Ledger::post(c(), Ledger::MemberRef::card("1001"), {{}, Money::invalid(), {}}, {}); },
         Ledger::Status::Invalid},
        {"values beyond the range",
         [&] { return Ledger::setValues(c(), Ledger::MemberRef::card("1001"), {{}, {}, Money::invalid()}, {}); },
         Ledger::Status::Invalid},
        {"a second opening",
         [&] { return Ledger::openingLine(c(), Ledger::MemberRef::card("1001"), {MemberLedger::Opened, {}, {}}); },
         Ledger::Status::HasLines},
        {"opening an unknown card",
         [&] { return Ledger::openingLine(c(), Ledger::MemberRef::card("9999"), {MemberLedger::Opened, {}, {}}); },
         Ledger::Status::NoMember},
    };
    // One snapshot serves every case, because a refused case must change nothing.
    const QStringList before = everything();
    for (const auto &k : cases) {
        const Ledger::Result r = k.run();
        EXPECT_EQ(r.status, k.status) << k.what;
        EXPECT_FALSE(r.error.isEmpty()) << k.what;
        EXPECT_EQ(everything(), before) << k.what;
        // A transaction left open by a refused call would swallow whatever the next step writes.
        EXPECT_FALSE(c().inTransaction()) << k.what;
    }
    // A failing write takes the member's change back with it.
    ASSERT_TRUE(c().exec(QStringLiteral("create trigger no_lines before insert on khls "
                                        "begin select raise(abort, 'disk gone'); end")));
    const Ledger::Result r =
        Ledger::post(c(), Ledger::MemberRef::card("1001"), {m("1"), {}, {}}, {MemberLedger::TopUp, {}, {}});
    // A database failure is reported as Failed rather than Invalid, and it carries SQLite's
    // message.
    EXPECT_EQ(r.status, Ledger::Status::Failed);
    EXPECT_TRUE(r.error.contains(QStringLiteral("disk gone"))) << s(r.error);
    // The snapshot still matches, so the member's balance was not raised by 1.
    EXPECT_EQ(everything(), before);
}

// The first setValues writes one line taking the member from 100/0/0 to 80/3/0. The second finds
// no difference and writes nothing, so only the opening line and that one line exist.
TEST_F(LedgerTest, SettingValuesWritesTheDifferencesAndNothingWhenNoneDiffers)
{
    addMember("1001", "张三", "无卡顾客", "可用", {}, "100");
    ASSERT_TRUE(Ledger::openingLine(c(), Ledger::MemberRef::card("1001"), {MemberLedger::Opening, {}, {}}).ok());
    const Ledger::Entry edit{MemberLedger::Edited, QStringLiteral("系统管理员"), {}};
    ASSERT_TRUE(Ledger::setValues(c(), Ledger::MemberRef::card("1001"), {m("80"), m("3"), Money()}, edit).ok());
    ASSERT_TRUE(Ledger::setValues(c(), Ledger::MemberRef::card("1001"), {m("80"), m("3"), Money()}, edit).ok());
    EXPECT_EQ(lines("1001").size(), 2);
    // The changes are 80 minus 100 = -20 and 3 minus 0 = 3, while the total stays 0.
    EXPECT_EQ(lines("1001").value(1), "修改|系统管理员||" + raw("-20") + u'|' + raw("3") + "|0|" + raw("80") + u'|'
                                          + raw("3") + "|0|" + now() + "|1001");
}

TEST_F(LedgerTest, TheCheckFindsEveryMemberTheLedgerDoesNotExplain)
{
    // A new file: the default customer's opening line explains it.
    Ledger::CheckResult check = Ledger::check(c());
    // An empty check on a new file is the baseline for the mismatches found below.
    ASSERT_TRUE(check.ok) << s(check.error);
    EXPECT_TRUE(check.mismatches.empty());

    addMember("1001", "张三", "无卡顾客", "可用", {}, "10"); // written without a line
    addMember("1002", "李四");                              // nothing to explain
    addMember("1003", "王五", "无卡顾客", "可用", {}, "50");
    // 1003 is opened from its 50 and then posted to, so its lines explain it.
    ASSERT_TRUE(Ledger::openingLine(c(), Ledger::MemberRef::card("1003"), {MemberLedger::Opened, {}, {}}).ok());
    ASSERT_TRUE(Ledger::post(c(), Ledger::MemberRef::card("1003"), {m("-5"), m("2"), m("5")},
                             {MemberLedger::Consumption, {}, {}}).ok());
    check = Ledger::check(c());
    // Only 1001 is reported.
    ASSERT_EQ(check.mismatches.size(), 1u);
    EXPECT_EQ(s(check.mismatches[0].hybm), "1001");
    // 1001 has no lines at all, so its whole stored 10 is the difference.
    EXPECT_EQ(check.mismatches[0].lines, 0);
    EXPECT_EQ(check.mismatches[0].difference(), (Ledger::Values{m("10"), {}, {}}));

    // Points changed behind the ledger's back.
    ASSERT_TRUE(Ledger::openingLine(c(), Ledger::MemberRef::card("1001"), {MemberLedger::Opening, {}, {}}).ok());
    // 70000 raw is 7 at the scale of 12.34 = 123400, so zjf goes from 2 to 9 without a line.
    ASSERT_TRUE(c().exec(QStringLiteral("update kh set zjf = zjf + 70000 where bm = '1003'")));
    check = Ledger::check(c());
    // 1001 now has its opening line, which leaves 1003 as the only mismatch.
    ASSERT_EQ(check.mismatches.size(), 1u);
    EXPECT_EQ(s(check.mismatches[0].hybm), "1003");
    EXPECT_EQ(check.mismatches[0].difference(), (Ledger::Values{{}, m("7"), {}}));
    // stored is read from kh, and last is the values after on 1003's newest line. Those are 50 - 5
    // = 45, 0 + 2 = 2 and 0 + 5 = 5.
    EXPECT_EQ(check.mismatches[0].stored, (Ledger::Values{m("45"), m("9"), m("5")}));
    EXPECT_EQ(check.mismatches[0].last, (Ledger::Values{m("45"), m("2"), m("5")}));

    // A line whose values after were altered: the sums agree, the last line does not.
    ASSERT_TRUE(c().exec(QStringLiteral("update kh set zjf = zjf - 70000 where bm = '1003'")));
    // This leaves every change column alone, so only the comparison of the stored values with the
    // last line can catch it.
    ASSERT_TRUE(c().exec(QStringLiteral("update khls set ye = 0 where id = (select max(id) from khls where hybm = '1003')")));
    check = Ledger::check(c());
    ASSERT_EQ(check.mismatches.size(), 1u);
    EXPECT_EQ(s(check.mismatches[0].hybm), "1003");
    // The difference is empty even though last.ye is 0. difference() therefore compares kh with
    // the summed changes, not with the last line.
    EXPECT_EQ(check.mismatches[0].difference(), Ledger::Values{});
    EXPECT_EQ(check.mismatches[0].last.ye, Money());
}

// Adding 2001 through the dialog must write a 开户 line that carries the entered values both as
// changes and as values after.
TEST_F(LedgerTest, TheMemberDialogOpensAndEditsThroughTheLedger)
{
    logInAs(QStringLiteral("系统管理员"));
    TFkh1 w;
    dialogs.on("TFtjkh1", [&](QDialog &d) {
        // The handler fills the form and saves. Returning Rejected only ends the modal run,
        // because the save has already happened.
        auto &f = static_cast<TFtjkh1 &>(d);
        f.bm->setText(QStringLiteral("2001"));
        f.ye->setText(QStringLiteral("88.5"));
        f.zjf->setText(QStringLiteral("6"));
        f.zxf->setText(QStringLiteral("100"));
        f.saveButton()->click();
        return int(QDialog::Rejected);
    });
    // SB44 opens the dialog for adding and SB55 opens it for editing the current row.
    w.button(QStringLiteral("SB44"))->click();
    ASSERT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
    EXPECT_EQ(lines("2001"), QStringList{"开户|系统管理员||" + raw("88.5") + u'|' + raw("6") + u'|' + raw("100") + u'|'
                                         + raw("88.5") + u'|' + raw("6") + u'|' + raw("100") + u'|' + now() + "|2001"});

    // An edit of the balance and the total: one line with the differences.
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("bm"), QStringLiteral("2001")));
    dialogs.on("TFtjkh1", [&](QDialog &d) {
        auto &f = static_cast<TFtjkh1 &>(d);
        f.ye->setText(QStringLiteral("100"));
        f.zxf->setText(QStringLiteral("90"));
        f.mc->setText(QStringLiteral("改名"));
        f.saveButton()->click();
        return int(QDialog::Rejected);
    });
    w.button(QStringLiteral("SB55"))->click();
    ASSERT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
    // The differences are 88.5 to 100 = +11.5, points unchanged at 6 = 0, and total 100 to 90 =
    // -10.
    EXPECT_EQ(lines("2001").value(1), "修改|系统管理员||" + raw("11.5") + "|0|" + raw("-10") + u'|' + raw("100") + u'|'
                                          + raw("6") + u'|' + raw("90") + u'|' + now() + "|2001");
    // The list shows the saved row, including the name changed in the same save.
    EXPECT_EQ(s(w.dataset()->text(QStringLiteral("ye"))), "100");
    EXPECT_EQ(s(w.dataset()->text(QStringLiteral("mc"))), "改名");

    // An edit of other fields only writes no line.
    dialogs.on("TFtjkh1", [&](QDialog &d) {
        auto &f = static_cast<TFtjkh1 &>(d);
        f.lxdh->setText(QStringLiteral("138"));
        f.saveButton()->click();
        return int(QDialog::Rejected);
    });
    w.button(QStringLiteral("SB55"))->click();
    // There are still only the opening line and the one edit line.
    EXPECT_EQ(lines("2001").size(), 2);
    const Ledger::CheckResult check = Ledger::check(c());
    ASSERT_TRUE(check.ok);
    EXPECT_TRUE(check.mismatches.empty());
}

// With every khls insert aborted, neither an add nor an edit that changes ye may leave its kh
// change behind.
TEST_F(LedgerTest, TheMemberDialogWritesNeitherRowNorLineWhenTheLineFails)
{
    logInAs(QStringLiteral("系统管理员"));
    addMember("1001", "张三", "无卡顾客", "可用", {}, "10");
    ASSERT_TRUE(Ledger::openingLine(c(), Ledger::MemberRef::card("1001"), {MemberLedger::Opening, {}, {}}).ok());
    ASSERT_TRUE(c().exec(QStringLiteral("create trigger no_lines before insert on khls "
                                        "begin select raise(abort, 'disk gone'); end")));
    TFkh1 w;
    // The snapshot is taken after the trigger exists, so any kh change would show.
    const QStringList before = everything();
    dialogs.on("TFtjkh1", [&](QDialog &d) {
        auto &f = static_cast<TFtjkh1 &>(d);
        f.bm->setText(QStringLiteral("2001"));
        f.ye->setText(QStringLiteral("5"));
        f.saveButton()->click();
        return int(QDialog::Rejected);
    });
    w.button(QStringLiteral("SB44"))->click();
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("disk gone"))) << s(msgs.lastText());
    EXPECT_EQ(everything(), before);
    // The list still holds only the default customer and 1001, without 2001.
    EXPECT_EQ(shownCards(), (QStringList{"0", "1001"}));

    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("bm"), QStringLiteral("1001")));
    msgs.clear();
    dialogs.on("TFtjkh1", [&](QDialog &d) {
        auto &f = static_cast<TFtjkh1 &>(d);
        f.ye->setText(QStringLiteral("20"));
        // The name changes together with ye. The name surviving below shows that the whole row
        // update was rolled back, not only the amount.
        f.mc->setText(QStringLiteral("改名"));
        f.saveButton()->click();
        return int(QDialog::Rejected);
    });
    w.button(QStringLiteral("SB55"))->click();
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("disk gone"))) << s(msgs.lastText());
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(one(QStringLiteral("select mc from kh where bm = '1001'")), QStringLiteral("张三"));
}

} // namespace
