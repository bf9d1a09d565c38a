#pragma once

#include "ledger.h"

#include "core/money.h"

#include <QString>

class Connection;

// A member's record as the member dialog adds and edits it. Each operation is
// one transaction; the balance `ye`, the points `zjf` and the total
// consumption `zxf` change only through the member ledger (ledger.h).
//
// An edit writes only what the operator changed: every field is compared
// with the value the dialog was filled with (`shown`), and a field left as
// shown is not written, whatever happened to it meanwhile (a top-up made at
// the till keeps its balance). A changed field is refused with
// Dataset::ConflictMessage when its stored value is no longer the value
// shown; a changed amount moves the stored one by what was typed over the
// one shown (stored + typed - shown) and writes the ledger line "修改".
namespace MemberRecord {

inline const QString Available = QStringLiteral("可用");

// The fields of the member dialog.
struct Fields
{
    QString bm;
    QString mm;
    QString mc;
    QString xb;
    QString csrq;
    QString dj;
    Money zk;
    QString lxdh;
    QString lxdz;
    QString bz;
    Ledger::Values money; // ye, zjf, zxf
};

enum class Status {
    Ok,
    CardTaken, // a new member whose card number is held already
    NoMember,  // no member of that card number or id
    Conflict,  // a changed field that changed meanwhile (Dataset::ConflictMessage)
    Invalid,   // an amount that does not fit
    Failed,    // the database refused; nothing was written
};

struct Result
{
    Status status = Status::Failed;
    QString error;
    qint64 id = 0; // the member's row
    bool ok() const { return status == Status::Ok; }
};

// A new member "可用", its card opened on `kkrq` ("yyyy-mm-dd"), with the
// ledger's opening line; refused when the card number is held already.
Result add(Connection &c, const Fields &fields, const QString &kkrq, const QString &czy);

// The edit of `member` (by card number or id): see above. The card's
// opening date becomes `kkrq` on every edit; `ztbj` stays.
Result change(Connection &c, const Ledger::MemberRef &member, const Fields &shown, const Fields &typed,
              const QString &kkrq, const QString &czy);

} // namespace MemberRecord
