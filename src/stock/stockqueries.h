#pragma once

#include "db/querystatement.h"

#include <QString>
#include <QStringList>

// The statements of the stock windows' lists and queries. Every typed value
// is bound; a text condition finds what contains the text literally.
namespace StockQueries {

using Statement = QueryStatement;

// Conditions of the purchase records and the movement list. Empty texts match
// everything; dates are "yyyy-mm-dd", both empty for no range.
struct LineFilter
{
    QString who;   // supplier `ghs` (purchases) or reason `lx` (movements), contained
    QString txm, ppgg, jsr; // contained
    enum class Sign { All, In, Out } sign = Sign::All; // purchases: 进货 sl>0, 退货 sl<0
    QString shbj;  // movements: "" all, "已审核" or "未审核"
    QString from, to;
};

// Exact conditions of a purchase statistics row's details.
struct Details
{
    QString txm, ppgg, dw;
    enum class Group { None, Supplier, Handler } group = Group::None;
    QString fenzu;
    QString from, to; // both filled: the statistics' date range
};

// The lines of one day ("where rq = today").
LineFilter today(const QString &date);

// "select sum(sl) as zsl, sum(je) as zje" (0 without rows) and the rows
// "order by id", on `cgfx` or `rkfx`.
Statement purchaseSums(const LineFilter &f);
Statement purchaseRows(const LineFilter &f);
Statement movementSums(const LineFilter &f);
Statement movementRows(const LineFilter &f);
Statement detailSums(const Details &d);
Statement detailRows(const Details &d);

// The stock list: all goods, one category, or the stock query.
struct StockFilter
{
    QString txm, ppgg, lb; // contained
    enum class Level { All, Positive, Zero, Negative } level = Level::All;
};
Statement stockSums();
Statement stockRows();
Statement categoryRows(const QString &category); // "" for every category
Statement stockSums(const StockFilter &f);
// The goods rows of one triple.
Statement tripleRows(const QString &txm, const QString &ppgg, const QString &dw);
Statement stockRows(const StockFilter &f);

// Purchase statistics grouped by goods, and by supplier or handler.
struct Statistics
{
    Details::Group group = Details::Group::None;
    QString ghs, txm, ppgg, jsr; // contained
    LineFilter::Sign sign = LineFilter::Sign::All;
    QString from, to;
};
Statement statistics(const Statistics &s);

// Every reason for a stock movement `rklx`, in the order entered.
Statement reasons();
// The reason `lx` if it exists (for the check that a new one is new).
Statement reasonNamed(const QString &lx);

} // namespace StockQueries
