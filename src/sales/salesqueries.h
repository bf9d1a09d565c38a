#pragma once

#include "db/querystatement.h"

#include <QString>
#include <QStringList>

// The statements of the consumption records: the bill list, the consumption
// detail, the statistics and the employees' commission. Every typed value is
// bound; a text condition finds what contains the text literally ("%", "_"
// and quotes included) and an empty text sets no condition.
namespace SalesQueries {

using Statement = QueryStatement;

// Dates are "yyyy-mm-dd"; both empty for no range. A range whose start lies
// after its end is taken the other way round.
struct Range
{
    QString from, to;
};

// The bill list's conditions.
struct BillFilter
{
    QString dh, hybm, hymc, jsr; // contained
    QString shbj;                // "" every bill, "未审核" or "已审核"
    Range dates;
};

// The bills of one day.
BillFilter billsOf(const QString &date);
// "zsl" = Σ hjsl, "zje" = Σ hjje (0 without rows).
Statement billSums(const BillFilter &f);
// The headers "order by id", or "order by dh" (the list's opening).
Statement billRows(const BillFilter &f, bool byNumber = false);

// The consumption detail's conditions.
struct LineFilter
{
    QString hybm, txm, ppgg, jsr; // contained
    enum class Sign { All, Sales, Returns } sign = Sign::All; // 销货 sl>0, 退货 sl<0
    Range dates;
};
LineFilter linesOf(const QString &date);
// "zsl", "zje", "zcb", "zml": Σ sl, je, cbje, maoli (0 without rows).
Statement lineSums(const LineFilter &f);
Statement lineRows(const LineFilter &f);

enum class Group { None, Member, Employee };

// The lines behind one statistics row: exactly its goods triple, its group
// value, and the statistics' date range.
struct Details
{
    QString txm, ppgg, dw;
    Group group = Group::None;
    QString fenzu;
    Range dates;
};
Statement detailSums(const Details &d);
Statement detailRows(const Details &d);

// Statistics per goods triple, over all or per member or employee.
struct Statistics
{
    Group group = Group::None;
    QString hybm, txm, ppgg, jsr; // contained
    LineFilter::Sign sign = LineFilter::Sign::All;
    Range dates;
};
Statement statistics(const Statistics &s);

// Each employee's commission: Σ quantity × the goods' `slt` ("sltc"),
// Σ amount × the goods' `jet` ("jetc") and their sum ("ztc"), lines matched
// to their goods by code, name and unit. The products are summed exactly and
// rounded once to four decimals, half to even.
struct Commission
{
    QString jsr; // contained
    Range dates;
};
Statement commission(const Commission &c);

// The terms of the member on a bill (state, level, discount, balance,
// points) by card number; a card number held twice gives two rows.
Statement memberTerms(const QString &card);

// The saved lines of the bill `dh`, in the order entered.
Statement billLines(const QString &dh);
// The till's view of the bill `dh`: a new bill's pending lines, or a held
// bill's lines that were not deleted (saved and new), in the order entered.
Statement pendingLines(const QString &dh);
Statement linesKept(const QString &dh);

// The held bills: unaudited, card number and name contained, the dates both
// included when `dates`.
struct HeldFilter
{
    QString hybm, hymc;
    bool dates = false;
    QString from, to;
};
Statement heldBills(const HeldFilter &f);

} // namespace SalesQueries
