#pragma once

#include "linerules.h"
#include "posting.h"

#include <QDate>
#include <QString>
#include <optional>

class Connection;

// A held bill as the held-bill picker shows it.
struct HeldBill
{
    QString dh, rq, jsr, hybm, bz;
    Money bcjf, hjsl, hjje;
};

// The consumption bill being entered at one till: its number, whether it is
// new or a held bill taken back, its pending lines and their totals, and
// saving it. The till window and its dialogs work through this object only;
// every change goes through the line and posting rules by the bill's number.
//
// A new bill takes its number from the day's counter when it opens, so no
// other till can use it; a held bill taken back is claimed for this till
// (another till is refused while it is open here). Leaving a bill unsaved
// takes its pending lines away, brings back the lines it marked deleted, lets
// a claimed bill go and gives an unused number back when no later one of the
// day was taken.
class Bill
{
public:
    enum class Status {
        Ok,
        Limit,   // the day's 9999 numbers are taken (DocNumbers::LimitMessage)
        Claimed, // the held bill is open on another running till
        NotHeld, // no held bill of that number (checked out or deleted since)
        Failed,  // the database failed; nothing was written
    };
    struct Result
    {
        Status status = Status::Failed;
        QString error;
        bool ok() const { return status == Status::Ok; }
    };

    // `till`: this till's id (Tills::currentId() in the program).
    Bill(Connection &c, qint64 till);
    ~Bill() = default;
    Bill(const Bill &) = delete;
    Bill &operator=(const Bill &) = delete;

    Connection &connection() const { return m_c; }
    qint64 till() const { return m_till; }
    // Empty until a bill is open.
    QString number() const { return m_number; }
    Posting::Mode mode() const { return m_mode; }
    bool isNew() const { return m_mode == Posting::Mode::New; }
    bool isOpen() const { return !m_number.isEmpty(); }

    // Leaves the bill open now and opens a new one of `today` (the new bill
    // waiting, when there is one).
    Result openNew(const QDate &today);
    // Takes back the held bill `dh`. A new bill open now waits with its lines
    // and its number, and is open again with the next openNew(); a held bill
    // open now is left.
    Result takeBack(const QString &dh);
    // Leaves the bill open now without saving it (another bill opens).
    Result leave();
    // Leaves the bill open now and a new bill waiting (the till closes).
    Result leaveAll();
    // Once, when the till opens: what tills that are no longer running left.
    LineRules::Result mendLeftovers();

    // The lines.
    LineRules::Result add(const BillLines::Goods &goods, Money zk, const QString &level);
    LineRules::Result remove(qint64 id);
    LineRules::Result edit(qint64 id, Money sl, Money jg, const QString &level);
    LineRules::Result reprice(Money zk, const QString &level);
    std::optional<std::vector<LineRules::Line>> lines() const;
    std::optional<LineRules::Totals> totals() const;

    // Saving. `header`'s number and till are the bill's own. After a save the
    // bill is closed (number() empty): the caller opens the next one.
    Posting::Result hold(Posting::BillHeader header);
    Posting::Result checkout(Posting::BillHeader header, const Posting::Payment &pay);

private:
    // One run of takeBack() and leave(), which run again when the server
    // broke them off for another till's posting.
    Result takeBackOnce(const QString &dh);
    Result leaveOnce();
    Posting::Result saved(const Posting::Result &r);

    Connection &m_c;
    qint64 m_till;
    QString m_number;
    Posting::Mode m_mode = Posting::Mode::New;
    // A new bill put aside while a held bill is open.
    QString m_waiting;
};
