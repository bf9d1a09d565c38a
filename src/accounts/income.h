#pragma once

#include "core/money.h"

#include <QString>
#include <QStringList>

class Connection;

// The shop's other income and expenses (`szfx`) and their items (`szxm`).
// A row of kind "收入" holds its amount in `se`, one of kind "支出" in `ze`;
// the other column is 0.
namespace Income {

inline const QString In = QStringLiteral("收入");
inline const QString Out = QStringLiteral("支出");
// The kinds a row or an item may have.
inline QStringList kinds() { return {In, Out}; }

struct Entry
{
    QString rq;
    QString lb; // kind
    QString xm; // item
    Money amount;
    QString jsr;
    QString bz;
};

enum class Verdict { Ok, NoHandler, NoKind, NoItem, ZeroAmount, BadKind };
// The dialog's checks in its order.
Verdict check(const Entry &e);
QString message(Verdict verdict);

enum class Status { Ok, Invalid, NotFound, Duplicate, Failed };
struct Result
{
    Status status = Status::Failed;
    QString error;
    qint64 id = 0;
    bool ok() const { return status == Status::Ok; }
};

// Saves a new row (`id` 0) or changes the row `id`, with the amount in the
// column of its kind. A kind other than "收入" or "支出" is refused.
Result save(Connection &c, const Entry &e, qint64 id = 0);

// Adds the item `xm` of kind `lb` (both trimmed); the pair must be new.
Result addItem(Connection &c, const QString &lb, const QString &xm);

} // namespace Income
