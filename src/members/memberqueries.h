#pragma once

#include "db/querystatement.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The statements of the member windows: the member list and its query, the
// levels, the top-up and exchange lists and queries, a member's account
// history and the dialogs' look-ups. Every typed value is bound; a text
// condition finds what contains the text literally ("%", "_" and quotes
// included).
namespace MemberQueries {

using Statement = QueryStatement;

// The member query's conditions as typed.
struct MemberFilter
{
    QString bm, mc, lxdh, lxdz;
    int birthday = 0;   // 0 全部, 1 今天, 2 明天, 3 后天
    int state = 0;      // 0 全部, 1 可用, 2 不可用
    bool dates = false; // "日期从": the card opened from `from` to `to`
    QDate from, to;
};
// The conditions as lines after "FROM kh", their values added to `bindings`:
// card number and name always (empty ones match every member), phone and
// address when they hold more than spaces, the birthday ("yyyymmdd") of the
// day `birthday - 1` days after `today`.
QStringList memberConditions(const MemberFilter &f, const QDate &today, Bindings &bindings);
// "ye" = sum(ye) over the members the conditions keep (all without
// conditions), then those members in the order entered.
Statement balanceSum(const QStringList &conditions, const Bindings &bindings);
Statement memberRows(const QStringList &conditions, const Bindings &bindings);
// No member at all: the member query standing open for a dialog to add to.
Statement noMembers();

// Every member level `dj`, in the order entered.
Statement levels();

// The top-ups (`czfx`) and exchanges (`duihuan`) of one day
// ("yyyy-mm-dd"), in the order entered.
Statement topUpsOf(const QString &date);
Statement exchangesOf(const QString &date);

// The top-up query: card number, name and handler contained (empty matches
// everything), top-ups or withdrawals, the dates both included.
struct TopUpFilter
{
    QString hybm, hymc, jsr;
    enum class Kind { All, TopUps, Withdrawals } kind = Kind::All; // je > 0, je < 0
    bool dates = false;
    QString from, to;
};
Statement topUpSearch(const TopUpFilter &f);

// The exchange query: card number, gift code and name, handler contained;
// `shbj` "" for every mark, else that mark; the dates both included.
struct ExchangeFilter
{
    QString hybm, txm, ppgg, jsr;
    QString shbj;
    bool dates = false;
    QString from, to;
};
Statement exchangeSearch(const ExchangeFilter &f);

// The account history `khls` of the member `hyid`, newest first; with dates,
// only the lines timed on or after the day `from` and before the day
// `before` (times are "yyyy-MM-dd HH:mm:ss").
Statement ledgerOf(qint64 hyid);
Statement ledgerOf(qint64 hyid, const QString &from, const QString &before);

// The member of a card number as the top-up dialog needs it (name,
// password, balance) and as the exchange dialog needs it (name, points):
// at most two rows, so that a card number held twice is seen.
Statement topUpMember(const QString &card);
Statement exchangeMember(const QString &card);
// The gift of a code for the exchange dialog (name, unit, points per piece),
// at most two rows.
Statement exchangeGift(const QString &txm);

} // namespace MemberQueries
