/*
 * Builds, without running it, the query and bindings for the takings statement of a date range.
 * Five CTEs aggregate the bills, top-ups, receipts, payments and other income and expense rows. A
 * chain of union all selects then turns each aggregate into one row numbered by xh, and row 15
 * derives the drawer's cash from the same aggregates. The caller runs s.lines with s.bindings and
 * treats je as the number column.
 */
#include "takings.h"

namespace Takings {

// Worked example for one bill: 100 due, 30 by card and 50 cash handed over leaves 20 unpaid, so it
// adds 50 to cash kept and 20 to unpaid; with 100 cash handed over the rest is -30, so cash kept
// is 70 and unpaid is 0.
Statement figures(const QString &from, const QString &to)
{
    // Top-ups and withdrawals are split by the sign of je: positives sum to ss and negatives to
    // qk, so ss + qk in the drawer row takes the withdrawals off. szfx rows are summed per kind
    // and item without the shbj condition, and they appear under xh 13 and 14, sorted by item
    // within each.
    Statement s;
    // Cash kept of a bill: the cash handed over less the change; a bill left
    // partly unpaid kept all its cash. A bill's unpaid rest is what the card
    // and the cash left of the amount due.
    s.lines = {
        QStringLiteral("with xs as (select count(*) as n, coalesce(sum(ysje), 0) as ysje, "
                       "coalesce(sum(skzf), 0) as skzf, "
                       "coalesce(sum(case when ysje - skzf - xjzf > 0 then xjzf else ysje - skzf end), 0) as xj, "
                       "coalesce(sum(case when ysje - skzf - xjzf > 0 then ysje - skzf - xjzf else 0 end), 0) as qk, "
                       "coalesce(sum(case when ysje < 0 then 1 else 0 end), 0) as thn, "
                       "coalesce(sum(case when ysje < 0 then ysje else 0 end), 0) as th "
                       "from xsglz where shbj = :audited and rq >= :from and rq <= :to),"),
        QStringLiteral("cz as (select coalesce(sum(case when je > 0 then je else 0 end), 0) as ss, "
                       "coalesce(sum(zs), 0) as zs, coalesce(sum(case when je < 0 then je else 0 end), 0) as qk "
                       "from czfx where shbj = :audited and rq >= :from and rq <= :to),"),
        QStringLiteral("sk as (select coalesce(sum(je), 0) as je from skfx "
                       "where shbj = :audited and rq >= :from and rq <= :to),"),
        QStringLiteral("fk as (select coalesce(sum(je), 0) as je from fkfx "
                       "where shbj = :audited and rq >= :from and rq <= :to),"),
        QStringLiteral("sz as (select lb, xm, coalesce(sum(se), 0) as se, coalesce(sum(ze), 0) as ze from szfx "
                       "where rq >= :from and rq <= :to group by lb, xm)"),
        QStringLiteral("select 1 as xh, 'xsglz' as ly, '会员消费' as lb, '消费单数' as xm, n * 10000 as je from xs"),
        QStringLiteral("union all select 2, 'xsglz', '会员消费', '应收金额', ysje from xs"),
        QStringLiteral("union all select 3, 'xsglz', '会员消费', '刷卡支付', skzf from xs"),
        QStringLiteral("union all select 4, 'xsglz', '会员消费', '现金实收', xj from xs"),
        QStringLiteral("union all select 5, 'xsglz', '会员消费', '欠款未付', qk from xs"),
        QStringLiteral("union all select 6, 'xsglz', '会员消费', '退货单数', thn * 10000 from xs"),
        QStringLiteral("union all select 7, 'xsglz', '会员消费', '退货金额', th from xs"),
        QStringLiteral("union all select 8, 'czfx', '会员充款', '充值实收', ss from cz"),
        QStringLiteral("union all select 9, 'czfx', '会员充款', '充值赠送', zs from cz"),
        QStringLiteral("union all select 10, 'czfx', '会员充款', '会员取款', qk from cz"),
        QStringLiteral("union all select 11, 'skfx', '往来款', '收回顾客欠款', je from sk"),
        QStringLiteral("union all select 12, 'fkfx', '往来款', '支付厂商货款', je from fk"),
        QStringLiteral("union all select 13, 'szfx', '其他收入', xm, se from sz where lb = '收入'"),
        QStringLiteral("union all select 14, 'szfx', '其他支出', xm, ze from sz where lb = '支出'"),
        // The drawer: cash kept, top-ups paid in, withdrawals paid out,
        // receipts in, payments out, other income in and expenses out.
        QStringLiteral("union all select 15, '', '钱箱', '应有现金', "
                       "(select xj from xs) + (select ss + qk from cz) + (select je from sk) - (select je from fk) "
                       "+ (select coalesce(sum(se), 0) - coalesce(sum(ze), 0) from sz)"),
        QStringLiteral("order by xh, xm"),
    };
    // Only rows whose shbj equals this value count in the xsglz, czfx, skfx and fkfx figures; rq
    // is compared with >= and <=, so both dates are included.
    s.bindings = {{QStringLiteral(":audited"), QStringLiteral("已审核")},
                  {QStringLiteral(":from"), from},
                  {QStringLiteral(":to"), to}};
    s.numberColumns = {QStringLiteral("je")};
    return s;
}

} // namespace Takings
