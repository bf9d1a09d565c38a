/*
 * Stamps ledger lines with the program's clock and writes a member's opening line, copying the
 * stored `ye`, `zjf` and `zxf` from `kh` as both change and result.
 */
#include "memberledger.h"

#include "connection.h"
#include "core/clock.h"

namespace MemberLedger {

QString timestamp()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool writeOpeningLine(Connection &c, qint64 memberId, const QString &kind, const QString &czy, QString *error)
{
    const bool ok = c.exec(QStringLiteral("insert into khls (hyid, hybm, sj, czy, dh, lx, bdye, bdzjf, bdzxf, ye, zjf, "
                                          "zxf) select id, bm, :sj, :czy, '', :lx, ye, zjf, zxf, ye, zjf, zxf "
                                          "from kh where id = :id"),
                           {{":sj", timestamp()}, {":czy", czy}, {":lx", kind}, {":id", memberId}});
    // A missing member makes the insert select nothing while the statement still succeeds, so
    // exactly one changed row is what proves the member was found.
    if (ok && c.changes() == 1)
        return true;
    if (error)
        *error = ok ? QStringLiteral("找不到会员（编号 %1）").arg(memberId) : c.errorText();
    return false;
}

} // namespace MemberLedger
