// The member dialog's rule: a member added or edited in one transaction, an
// edit writing only what the operator changed, amounts through the ledger.
#include "memberfixture.h"
#include "support/faultharness.h"

#include "members/Ukh1.h"
#include "members/Utjkh1.h"
#include "members/memberrecord.h"
#include "members/topup.h"
#include "widgets/moneyedit.h"

#include <QPushButton>
#include <QToolButton>

namespace {

Money m(const char *text)
{
    return Money::parse(QString::fromLatin1(text));
}

class MemberRecordTest : public MemberTest
{
protected:
    Connection &c() { return db.connection(); }
    MemberRecord::Fields member(const char *bm, const char *ye)
    {
        return {QString::fromLatin1(bm), QString(), QStringLiteral("张三"), QStringLiteral("女"), QString(),
                QStringLiteral("无卡顾客"), Money::fromInt(1), QString(), QString(), QString(), {m(ye), {}, {}}};
    }
    // The member as stored: card, name, phone, balance, points, total, opening date.
    QString stored(const QString &bm)
    {
        return one(QStringLiteral("select bm || '|' || mc || '|' || coalesce(lxdh, '') || '|' || ye || '|' || zjf "
                                  "|| '|' || zxf || '|' || kkrq from kh where bm = :bm"),
                   {{":bm", bm}});
    }
    QStringList ledger(const QString &bm)
    {
        return column(QStringLiteral("select lx || '|' || bdye || '|' || ye from khls "
                                     "where hyid = (select id from kh where bm = :bm) order by id"),
                      {{":bm", bm}});
    }
    static QString raw(const char *amount) { return QString::number(m(amount).raw()); }
    void topUp(const char *bm, const char *je)
    {
        const TopUp::Result r =
            TopUp::save(c(), {QStringLiteral("2026-03-14"), QString::fromLatin1(bm), m(je), {}, {}, {}}, {});
        ASSERT_TRUE(r.ok()) << s(r.error);
    }
};

// A balance of 50 shown in the dialog; a top-up of 100 made elsewhere. An
// edit that leaves the balance as shown keeps the top-up's 150; an amount
// the operator changes moves the stored one by the difference; an amount or
// a field changed while it moved elsewhere is refused and nothing changes.
TEST_F(MemberRecordTest, AnEditWritesOnlyWhatTheOperatorChanged)
{
    const MemberRecord::Result added = MemberRecord::add(c(), member("1001", "50"), "2026-01-01", "收银员");
    ASSERT_TRUE(added.ok()) << s(added.error);
    const MemberRecord::Fields shown = member("1001", "50");
    topUp("1001", "100");

    MemberRecord::Fields typed = shown;
    typed.mc = QStringLiteral("张三丰");
    ASSERT_TRUE(MemberRecord::change(c(), Ledger::MemberRef::row(added.id), shown, typed, "2026-03-14", "店长").ok());
    EXPECT_EQ(s(stored("1001")), "1001|张三丰||" + s(raw("150")) + "|0|0|2026-03-14");

    // Shown stale (50, the file holds 150): a typed balance is refused.
    const QStringList before = FaultHarness::snapshot(c());
    MemberRecord::Fields stale = typed;
    stale.money.ye = m("60");
    MemberRecord::Result r = MemberRecord::change(c(), Ledger::MemberRef::card("1001"), typed, stale, "2026-03-15", "店长");
    EXPECT_EQ(r.status, MemberRecord::Status::Conflict);
    EXPECT_EQ(s(r.error), "此记录已被修改，请重新查询后再改！");
    EXPECT_EQ(FaultHarness::snapshot(c()), before);
    EXPECT_FALSE(c().inTransaction());

    // Shown as stored (150): typed 170 and points 6 are written relative,
    // with one line "修改".
    MemberRecord::Fields current = typed;
    current.money.ye = m("150");
    MemberRecord::Fields raised = current;
    raised.money = {m("170"), m("6"), {}};
    ASSERT_TRUE(MemberRecord::change(c(), Ledger::MemberRef::card("1001"), current, raised, "2026-03-14", "店长").ok());
    EXPECT_EQ(s(stored("1001")), "1001|张三丰||" + s(raw("170")) + "|" + s(raw("6")) + "|0|2026-03-14");
    EXPECT_EQ(ledger("1001"), (QStringList{"开户|" + raw("50") + "|" + raw("50"), "充值|" + raw("100") + "|" + raw("150"),
                                           "修改|" + raw("20") + "|" + raw("170")}));

    // Another window changed the phone: a phone typed over it is refused,
    // a name typed with the phone left as shown is saved and keeps it.
    ASSERT_TRUE(c().exec(QStringLiteral("update kh set lxdh = '138' where bm = '1001'")));
    MemberRecord::Fields phone = raised;
    phone.lxdh = QStringLiteral("139");
    EXPECT_EQ(MemberRecord::change(c(), Ledger::MemberRef::row(added.id), raised, phone, "2026-03-14", "店长").status,
              MemberRecord::Status::Conflict);
    MemberRecord::Fields name = raised;
    name.mc = QStringLiteral("张三");
    ASSERT_TRUE(MemberRecord::change(c(), Ledger::MemberRef::row(added.id), raised, name, "2026-03-14", "店长").ok());
    EXPECT_EQ(s(stored("1001")), "1001|张三|138|" + s(raw("170")) + "|" + s(raw("6")) + "|0|2026-03-14");
    const Ledger::CheckResult check = Ledger::check(c());
    ASSERT_TRUE(check.ok);
    EXPECT_TRUE(check.mismatches.empty());

    // A card taken, a member gone.
    EXPECT_EQ(MemberRecord::add(c(), member("1001", "0"), "2026-03-14", {}).status, MemberRecord::Status::CardTaken);
    EXPECT_EQ(MemberRecord::change(c(), Ledger::MemberRef::row(4711), name, raised, "2026-03-14", {}).status,
              MemberRecord::Status::NoMember);
}

TEST_F(MemberRecordTest, EveryWriteOfTheMemberRuleFailsWhole)
{
    // The rule alone on the file: no data module (its own connection
    // announces the program) between the harness's runs.
    DM1 = nullptr;
    dm.reset();
    const MemberRecord::Result added = MemberRecord::add(c(), member("1001", "50"), "2026-01-01", {});
    ASSERT_TRUE(added.ok());
    const MemberRecord::Fields shown = member("1001", "50");
    MemberRecord::Fields typed = shown;
    typed.mc = QStringLiteral("改名");
    typed.money = {m("80"), m("3"), m("1")};
    const struct
    {
        const char *what;
        std::function<bool()> run;
        const char *firstWrite;
    } postings[] = {
        {"add", [&] { return MemberRecord::add(c(), member("2002", "10"), "2026-03-14", {}).ok(); }, "insert kh"},
        {"edit", [&] { return MemberRecord::change(c(), Ledger::MemberRef::row(added.id), shown, typed, "2026-03-14", {}).ok(); },
         "update kh"},
    };
    for (const auto &p : postings) {
        SCOPED_TRACE(p.what);
        const QStringList writes = FaultHarness::check(c(), p.run);
        ASSERT_FALSE(writes.isEmpty());
        EXPECT_EQ(s(writes.first()), p.firstWrite);
        EXPECT_TRUE(writes.contains(QStringLiteral("insert khls")));
    }
}

// The member list is open on a member with 50; a top-up of 100 is made at
// the till. Edited in the dialog from the list's row, the member keeps the
// top-up's balance. A balance typed over in a dialog filled before another
// top-up is refused with the warning, nothing changes, and the list re-reads.
TEST_F(MemberRecordTest, TheMemberDialogKeepsATopUpMadeElsewhere)
{
    logInAs(QStringLiteral("系统管理员"));
    addMember(QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("无卡顾客"), QStringLiteral("可用"), {}, "50");
    TFkh1 w;
    ASSERT_TRUE(w.dataset()->locate(QStringLiteral("bm"), QStringLiteral("1001")));
    topUp("1001", "100");

    dialogs.on("TFtjkh1", [&](QDialog &d) {
        auto &f = static_cast<TFtjkh1 &>(d);
        EXPECT_EQ(s(f.ye->text()), "50");
        f.lxdh->setText(QStringLiteral("138"));
        f.saveButton()->click();
        return int(QDialog::Accepted);
    });
    w.button(QStringLiteral("SB55"))->click();
    ASSERT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
    EXPECT_EQ(s(stored("1001")), "1001|张三|138|" + s(raw("150")) + "|0|0|2026-03-14");
    EXPECT_EQ(s(w.dataset()->text(QStringLiteral("ye"))), "150");

    topUp("1001", "100");
    const QStringList before = FaultHarness::snapshot(c());
    dialogs.on("TFtjkh1", [&](QDialog &d) {
        auto &f = static_cast<TFtjkh1 &>(d);
        EXPECT_EQ(s(f.ye->text()), "150");
        f.ye->setText(QStringLiteral("200"));
        f.saveButton()->click();
        EXPECT_FALSE(f.isVisible());
        return f.result();
    });
    w.button(QStringLiteral("SB55"))->click();
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(s(msgs.messages[0].text), "此记录已被修改，请重新查询后再改！");
    EXPECT_EQ(msgs.messages[0].icon, Msg::Icon::Warning);
    EXPECT_EQ(FaultHarness::snapshot(c()), before);
    EXPECT_EQ(s(w.dataset()->text(QStringLiteral("bm"))), "1001");
    EXPECT_EQ(s(w.dataset()->text(QStringLiteral("ye"))), "250");
}

} // namespace
