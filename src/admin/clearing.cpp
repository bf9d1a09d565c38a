/*
 * Holds the fixed table of clearing groups and runs one group's statements inside a single
 * transaction. Each group pairs a check-box name with its statements and the shared queries to
 * reopen. group finds a group by box name, and clear executes it, stopping at the first statement
 * that fails.
 */
#include "clearing.h"

#include "db/connection.h"

namespace Clearing {

const std::vector<Group> &groups()
{
    // Built once on first call, so the returned reference and the pointers from group stay valid
    // for the program's life. In CB0 the ledger delete runs before the member delete, so its
    // subquery still sees every member.
    static const std::vector<Group> all{
        {"CB1",
         "清除所有基本数据（厂商、商品、员工）",
         {"delete from ghs", "delete from yg", "delete from sp", "delete from lb", "delete from dw",
          "delete from yhsz where yhmc<>'系统管理员'", "delete from quanxian where yh<>'系统管理员'"},
         {"AQghs1", "AQyg1", "AQsp1", "AQlb1", "AQdw1", "AQyhsz1", "AQquanxian1"}},
        {"CB0",
         "清除所有会员数据（会员、赠品、兑换）",
         // The ledger lines of the members that go, go with them.
         {"delete from khls where hyid not in (select id from kh where bm='0')", "delete from kh where bm<>'0'",
          "delete from dj where dj<>'无卡顾客'", "delete from czfx", "delete from zp", "delete from duihuan"},
         {"AQkh1", "AQdj1", "AQczfx1", "AQzp1", "AQduihuan1"}},
        {"CB2", "清除所有采购数据（采购、退货、统计）", {"delete from cgfx", "delete from cgtj1"}, {"AQcgfx1", "AQcgtj1"}},
        {"CB3",
         "清除所有销售数据（销售、退货、统计）",
         {"delete from xsglz", "delete from xsglc", "delete from xsfx", "delete from xstj1", "delete from xstj2"},
         {"AQxsz1", "AQxsc1", "AQxsfx1", "AQxstj1", "AQxstj2"}},
        {"CB4",
         "清除所有库存数据（库存、异动明细等）",
         {"delete from rklx", "delete from rkfx", "update sp set kcsl=0, kcje=0"},
         {"AQrklx1", "AQrkfx1", "AQkcfx1"}},
        {"CB5",
         "清除所有财务数据（欠款、还款、收支）",
         {"delete from yffx", "delete from ysfx", "delete from fkfx", "delete from skfx", "delete from szxm",
          "delete from szfx"},
         {"AQyffx1", "AQysfx1", "AQfkfx1", "AQskfx1", "AQszxm1", "AQszfx1"}},
    };
    return all;
}

const Group *group(const QString &box)
{
    for (const Group &g : groups())
        if (g.box == box)
            return &g;
    // An unknown box name gives nullptr.
    return nullptr;
}

bool clear(Connection &c, const Group &group, QString *error)
{
    Transaction t(c);
    // A transaction that did not start fails the whole call before any statement runs.
    bool ok = t.isActive();
    for (const QString &s : group.statements)
        ok = ok && c.exec(s);
    ok = ok && t.commit();
    // The error is the connection's last error text, whichever step failed.
    if (!ok && error)
        *error = c.errorText();
    return ok;
}

} // namespace Clearing
