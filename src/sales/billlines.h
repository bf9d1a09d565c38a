#pragma once

#include "core/money.h"

#include <QString>

// The prices, amounts and points of consumption bill lines. Every product is
// rounded to four decimals and then written with "0.00" (half to even).
namespace BillLines {

inline const QString NoCardLevel = QStringLiteral("无卡顾客");
inline const QString Discounted = QStringLiteral("打折");
inline const QString ServiceCategory = QStringLiteral("服务类");

// What a line needs of its goods row.
struct Goods
{
    QString lb, txm, ppgg, dw;
    QString zkbj;  // the goods' ztbj: "打折" lets the member discount apply
    Money yjg;     // list price (xj)
    Money cbjg;    // cost price (kcjg)
    Money jfjs;    // points base
};

struct Priced
{
    Money jg, je, bcjf, cbje, maoli;
    bool isValid() const { return jg.isValid() && je.isValid() && bcjf.isValid() && cbje.isValid() && maoli.isValid(); }
};

// The price charged: the list price times the discount for discountable goods.
Money price(Money yjg, Money zk, const QString &zkbj);
// The points of an amount; none for a member of the level "无卡顾客".
Money points(Money je, Money jfjs, const QString &level);

// A new line of quantity 1 (cost amount = cost price).
Priced newLine(const Goods &goods, Money zk, const QString &level);
// A line priced again for another member: the cost amount stays.
Priced reprice(Money yjg, const QString &zkbj, Money sl, Money jfjs, Money cbje, Money zk, const QString &level);
// A line after the quantity or price was changed by hand.
Priced edited(Money jg, Money sl, Money cbjg, Money jfjs, const QString &level);

} // namespace BillLines
