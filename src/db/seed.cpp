/*
 * Fills a new database with its built-in rows in one transaction: the administrator with a hashed
 * initial password, one right per permission name, a default member grade and a default customer
 * '0' with discount factor 1 plus that customer's opening ledger line, the service category, and
 * the shop's details. Each step runs only while the previous ones succeeded. On any failure
 * nothing is committed, and errorText gets the connection's error.
 */
#include "seed.h"

#include "connection.h"
#include "core/password.h"
#include "memberledger.h"
#include "schema.h"

bool Seed::builtInRows(Connection &c, QString *errorText)
{
    Transaction tx(c);
    auto run = [&](const QString &sql, const Bindings &b = {}) { return c.exec(sql, b); };
    bool ok = tx.isActive();
    ok = ok && run("insert into yhsz (yhmc, yhmm) values (:n, :p)",
                   {{":n", Schema::AdminName}, {":p", Password::hash(Schema::AdminInitialPassword)}});
    for (const QString &qx : Schema::permissionNames())
        ok = ok && run("insert into quanxian (yh, qx) values (:n, :q)", {{":n", Schema::AdminName}, {":q", qx}});
    ok = ok && run("insert into dj (dj, zk) values ('无卡顾客', :zk)", {{":zk", Money::fromInt(1)}});
    // This must stay directly before the ledger call: lastInsertId() there has to be this
    // customer's id.
    ok = ok && run("insert into kh (bm, mm, mc, xb, dj, zk, csrq, kkrq, ztbj) "
                   "values ('0', '', '默认顾客', '', '无卡顾客', :zk, '', '', '可用')",
                   {{":zk", Money::fromInt(1)}});
    // The default customer's opening line: the ledger explains it too.
    ok = ok && MemberLedger::writeOpeningLine(c, c.lastInsertId(), MemberLedger::Opening, QString());
    ok = ok && run("insert into lb (lb) values ('服务类')");
    ok = ok && run("insert into danwei (mczc, mcdy, lxr, dh, cz, dz, bz1, bz2, dybz1, dybz2, dybz3, dybz4, dy) "
                   "values ('示例美容美发店', '示例美容美发店', '', '', '', '', '', '', "
                   "'谢谢惠顾，欢迎再次光临！', '', '谢谢惠顾，欢迎再次光临！', '', '不打印')");
    ok = ok && tx.commit();
    if (!ok && errorText)
        *errorText = c.errorText();
    return ok;
}
