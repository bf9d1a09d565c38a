#pragma once

#include "accounts/debts.h"
#include "db/querystatement.h"

#include <QString>
#include <QStringList>

// The statements of the account windows: payables and receivables, payments
// and receipts, the other income and expenses, and the lists the day's
// takings open. Every typed value is bound; a text condition finds what
// contains the text literally ("%", "_" and quotes included). Dates are
// "yyyy-mm-dd".
namespace AccountsQueries {

using Statement = QueryStatement;

// Every debt of a side, in the order entered.
Statement debts(Debts::Side side);
// The debts of a side entered on `date` (their `kdrq`), by number: what the
// numbering of that day reads.
Statement debtsEnteredOn(Debts::Side side, const QString &date);
// The debt query "按条件查询": the counterparty contains `party` (for a
// receivable the member's card number or name).
Statement debtSearch(Debts::Side side, const QString &party);
// The debt picker's search, every text contained: for a payable `party` is
// the supplier and `name` unused; for a receivable they are the member's card
// number and name.
struct DebtPick
{
    QString party, name, dh;
};
Statement debtPick(Debts::Side side, const DebtPick &p);
// The name of the member of a card number, at most two rows (so that a card
// number held twice is seen).
Statement memberName(const QString &card);

// The payments or receipts of a side made on `date`, in the order entered.
Statement settlementsOf(Debts::Side side, const QString &date);
// The payment and receipt query: counterparty (for a receipt the member's
// card number or name) and handler contained; `shbj` "" for every mark, else
// that mark; the dates both included when `dates`.
struct SettlementFilter
{
    QString party, jsr, shbj;
    bool dates = false;
    QString from, to;
};
Statement settlementSearch(Debts::Side side, const SettlementFilter &f);

// The other income and expenses `szfx` of `date`, in the order entered.
Statement incomeOf(const QString &date);
// Their query: item and handler contained; `lb` "" for both kinds, else that
// kind; the dates both included when `dates`.
struct IncomeFilter
{
    QString xm, jsr, lb;
    bool dates = false;
    QString from, to;
};
Statement incomeSearch(const IncomeFilter &f);
// Every income and expense item `szxm`, in the order entered.
Statement incomeItems();

// The rows of a figure's source list (one of the Takings tables) dated from
// `from` to `to`, both included, in the order entered.
Statement sourceRows(const QString &table, const QString &from, const QString &to);

} // namespace AccountsQueries
