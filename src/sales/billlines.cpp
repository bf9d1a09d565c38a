/*
 * Pure arithmetic for bill lines. Each function fills a Priced from the price, quantity, discount
 * and points base, rounding every product with rounded2(). The margin is always the amount minus
 * the cost amount.
 */
#include "billlines.h"

namespace BillLines {

Money price(Money yjg, Money zk, const QString &zkbj)
{
    // Example: list price 12.50 with discount 0.85 gives 10.625, which rounds half to even to
    // 10.62. Goods that are not discountable keep the list price.
    return zkbj == Discounted ? (yjg * zk).rounded2() : yjg;
}

Money points(Money je, Money jfjs, const QString &level)
{
    // The no-card level gets a default Money and not a computed value.
    return level == NoCardLevel ? Money() : (je * jfjs).rounded2();
}

Priced newLine(const Goods &goods, Money zk, const QString &level)
{
    Priced p;
    p.jg = price(goods.yjg, zk, goods.zkbj);
    // A new line has quantity 1, so its amount is its price.
    p.je = p.jg;
    p.bcjf = points(p.je, goods.jfjs, level);
    p.cbje = goods.cbjg;
    p.maoli = p.je - p.cbje;
    return p;
}

Priced reprice(Money yjg, const QString &zkbj, Money sl, Money jfjs, Money cbje, Money zk, const QString &level)
{
    Priced p;
    p.jg = price(yjg, zk, zkbj);
    // reprice() keeps the cost amount passed in and does not compute it from the quantity.
    p.je = (p.jg * sl).rounded2();
    p.bcjf = points(p.je, jfjs, level);
    p.cbje = cbje;
    p.maoli = p.je - p.cbje;
    return p;
}

Priced edited(Money jg, Money sl, Money cbjg, Money jfjs, const QString &level)
{
    Priced p;
    p.jg = jg;
    p.je = (jg * sl).rounded2();
    // Unlike reprice(), a hand edit computes the cost amount again from the cost price times the
    // new quantity.
    p.cbje = (cbjg * sl).rounded2();
    p.maoli = p.je - p.cbje;
    p.bcjf = points(p.je, jfjs, level);
    return p;
}

} // namespace BillLines
