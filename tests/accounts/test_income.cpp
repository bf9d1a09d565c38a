// Other income and expenses and their items through the rules.
#include "accountsfixture.h"

#include "accounts/income.h"

namespace accounts {
namespace {

using IncomeTest = AccountsTest;

// Every entry is dated 2024-03-08 and handled by 张师傅, with the remark " 三月 " padded by spaces; the
// expected rows show it stored as "三月", and the kind " 收入 " stored as "收入", so both are trimmed on
// save.
Income::Entry entry(const char *lb, const char *amount, const char *xm = "房租")
{
    return {"2024-03-08", QString::fromUtf8(lb), QString::fromUtf8(xm), m(amount), "张师傅", " 三月 "};
}

TEST_F(IncomeTest, TheAmountGoesIntoTheColumnOfItsKind)
{
    // out keeps the new row's id so that a later save can pass it back and edit that row.
    const auto out = Income::save(c(), entry("支出", "25.5"));
    ASSERT_TRUE(out.ok()) << s(out.error);
    // The amount 3.456 is stored as 3.46, and the item text with % and a quote is stored as given.
    ASSERT_TRUE(Income::save(c(), entry(" 收入 ", "3.456", "50%'杂项")).ok());
    EXPECT_EQ(rows("select rq, lb, xm, se, ze, jsr, bz from szfx order by id"),
              (QStringList{"2024-03-08|支出|房租|0|25.5|张师傅|三月", "2024-03-08|收入|50%'杂项|3.46|0|张师傅|三月"}));
    // Switching the kind moves the amount to the other column.
    ASSERT_TRUE(Income::save(c(), entry("收入", "25.5"), out.id).ok());
    // Row out.id was saved as 支出 with 25.5 in ze; after the edit it reads 收入 with 25.5 in se and
    // ze back to 0, so both columns are rewritten.
    EXPECT_EQ(rows("select lb, se, ze from szfx where id = :id", {{":id", out.id}}), QStringList{"收入|25.5|0"});
    // Income minus expense over all rows: 25.5 + 3.46 = 28.96. The raw integer sum is turned back
    // into Money by fromRaw before it is formatted.
    const auto balance = c().scalar("select sum(se - ze) from szfx");
    ASSERT_TRUE(balance);
    EXPECT_EQ(s(Money::fromRaw(balance->toInteger()).toShort()), "28.96");
}

TEST_F(IncomeTest, ChecksAndRefusals)
{
    using V = Income::Verdict;
    // Each case feeds a handler, kind, item and amount to check and compares the verdict and its
    // message; only the last case passes.
    struct Case
    {
        const char *jsr, *lb, *xm, *amount;
        V verdict;
        const char *text;
    } cases[] = {
        {" ", "支出", "房租", "5", V::NoHandler, "经办人不可为空！"},
        {"张", "", "房租", "5", V::NoKind, "类别不可为空！"},
        {"张", "支出", " ", "5", V::NoItem, "项目不可为空！"},
        {"张", "支出", "房租", "0", V::ZeroAmount, "金额不可为零！"},
        {"张", "其他", "房租", "5", V::BadKind, "类别只能是“收入”或“支出”！"},
        {"张", "收入", "房租", "5", V::Ok, ""},
    };
    for (const Case &k : cases) {
        Income::Entry e = entry(k.lb, k.amount, k.xm);
        // entry always sets 张师傅, so the handler is overwritten afterwards.
        e.jsr = QString::fromUtf8(k.jsr);
        EXPECT_EQ(Income::check(e), k.verdict) << k.lb << k.xm;
        EXPECT_EQ(s(Income::message(Income::check(e))), k.text);
    }
    // The rule itself refuses a kind without a column and an amount of 0.
    EXPECT_EQ(Income::save(c(), entry("其他", "5")).status, Income::Status::Invalid);
    // An amount that comes to 0 at two decimals is refused like 0.
    EXPECT_EQ(Income::save(c(), entry("支出", "0.004")).status, Income::Status::Invalid);
    EXPECT_EQ(Income::save(c(), entry("支出", "-5")).status, Income::Status::Invalid);
    // An id with no row gives NotFound instead of inserting a new row.
    EXPECT_EQ(Income::save(c(), entry("支出", "5"), 999).status, Income::Status::NotFound);
    // None of the refused saves wrote a row.
    EXPECT_EQ(rows("select count(*) from szfx"), QStringList{"0"});
}

TEST_F(IncomeTest, AnItemIsUniquePerKind)
{
    EXPECT_TRUE(Income::addItem(c(), "支出", " 水电 ").ok());
    const auto twice = Income::addItem(c(), "支出", "水电");
    EXPECT_EQ(twice.status, Income::Status::Duplicate);
    EXPECT_EQ(s(twice.error), "项目不可重复！");
    // The same item under the other kind is accepted, because items are unique per kind.
    EXPECT_TRUE(Income::addItem(c(), "收入", "水电").ok());
    EXPECT_EQ(s(Income::addItem(c(), "收入", " ").error), "项目不可为空！");
    EXPECT_EQ(s(Income::addItem(c(), "", "x").error), "类别不可为空！");
    EXPECT_EQ(rows("select lb, xm from szxm order by id"), (QStringList{"支出|水电", "收入|水电"}));
}

} // namespace
} // namespace accounts
