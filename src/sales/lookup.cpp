#include "lookup.h"

bool Lookup::byKey(Dataset &q, const QString &sql, const QString &name, const QString &value)
{
    q.setStatement(sql, {{name, value}});
    const bool read = q.open();
    m_failedAgain = !read && m_failed == &q;
    m_failed = read ? nullptr : &q;
    return read && q.recordCount() == 1;
}

Lookup::Lookup(Connection &c) : m_kh(c, QString()), m_sp(c, QString()) {}

std::optional<Lookup::Member> Lookup::member(const QString &cardNumber)
{
    static const QString sql = QStringLiteral("select mc, dj, ztbj, mm, ye, zk, zjf from kh where bm = :bm limit 2");
    if (!byKey(m_kh, sql, QStringLiteral(":bm"), cardNumber))
        return std::nullopt;
    const Dataset &q = m_kh;
    return Member{q.text(QStringLiteral("mc")), q.text(QStringLiteral("dj")),  q.text(QStringLiteral("ztbj")),
                  q.text(QStringLiteral("mm")), q.money(QStringLiteral("ye")), q.money(QStringLiteral("zk")),
                  q.money(QStringLiteral("zjf"))};
}

std::optional<BillLines::Goods> Lookup::goods(const QString &code)
{
    static const QString sql =
        QStringLiteral("select lb, txm, ppgg, dw, ztbj, xj, kcjg, jfjs from sp where txm = :txm limit 2");
    if (!byKey(m_sp, sql, QStringLiteral(":txm"), code))
        return std::nullopt;
    const Dataset &q = m_sp;
    return BillLines::Goods{q.text(QStringLiteral("lb")),    q.text(QStringLiteral("txm")),
                            q.text(QStringLiteral("ppgg")),  q.text(QStringLiteral("dw")),
                            q.text(QStringLiteral("ztbj")),  q.money(QStringLiteral("xj")),
                            q.money(QStringLiteral("kcjg")), q.money(QStringLiteral("jfjs"))};
}
