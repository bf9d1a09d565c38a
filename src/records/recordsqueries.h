#pragma once

#include "db/querystatement.h"

#include <QString>
#include <QStringList>

// The statements of the record lists: suppliers, employees, goods, gifts and
// the small look-up lists. Every typed value is bound; a text condition finds
// what contains the text literally ("%", "_" and quotes included).
namespace RecordsQueries {

using Statement = QueryStatement;

// Every supplier `ghs`, in the order entered.
Statement suppliers();

// The supplier query: the name always (empty matches every supplier); the
// contact, telephone and address only when they hold more than spaces.
struct SupplierFilter
{
    QString mc, lxr, lxdh, lxdz; // contained
};
Statement supplierSearch(const SupplierFilter &f);

// Every employee `yg`, in the order entered.
Statement employees();

// Every entry of a small look-up list (`lb` categories, `dw` units), in the
// order entered; `table` is the list's own table, never typed text.
Statement lookupEntries(const QString &table);

// Every goods row `sp`, in the order entered.
Statement goods();
// The goods of one category ("" every category), in the engine's order.
Statement goodsOfCategory(const QString &category);
// The goods pickers' search: name and code contain what is typed.
Statement goodsSearch(const QString &name, const QString &code);

// The stock drop-down of the goods and gift queries, in its order: "全部",
// "库存＞0", "库存＝0", "库存＜0".
enum class Level { All, Positive, Zero, Negative };
// The level of the drop-down's entry `index` (All for no entry).
Level levelAt(int index);

// The goods query of the goods and stock lists: code, name and category
// contain what is typed (empty matches everything); the level limits the
// stock on hand `kcsl`.
struct GoodsFilter
{
    QString txm, ppgg, lb;
    Level level = Level::All;
};
// "zsl" = sum(kcsl), "zje" = sum(kcje) over the goods found.
Statement goodsQuerySums(const GoodsFilter &f);
Statement goodsQueryRows(const GoodsFilter &f);

// The gift query's conditions (lines after "FROM zp"), their values added to
// `bindings`: name and code contained, the level limits the quantity `sl`.
struct GiftFilter
{
    QString txm, ppgg;
    Level level = Level::All;
};
QStringList giftConditions(const GiftFilter &f, Bindings &bindings);
// "sl" = sum(sl), "je" = sum(je) of the gifts the conditions keep (all
// without conditions), then those gifts in the order entered.
Statement giftSums(const QStringList &conditions, const Bindings &bindings);
Statement giftRows(const QStringList &conditions, const Bindings &bindings);

} // namespace RecordsQueries
