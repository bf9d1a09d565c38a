#pragma once

#include <QString>

class Connection;

// The member ledger `khls`: one line for every change of a member's balance
// `ye`, points `zjf` or total consumption `zxf`, with the change of each and
// the values after it, so that a member's values are explained from the
// start. The rules that change a member go through members/ledger.h; this is
// what the schema, the delivered file and the batch import need of it.
namespace MemberLedger {

// The kinds of line (`lx`).
inline const QString Consumption = QStringLiteral("消费"); // checkout of a bill
inline const QString Reversal = QStringLiteral("反审");    // un-audit of a posting
inline const QString TopUp = QStringLiteral("充值");
inline const QString Exchange = QStringLiteral("兑换");
inline const QString Edited = QStringLiteral("修改");      // typed over in the member dialog
inline const QString Opened = QStringLiteral("开户");      // added in the member dialog
inline const QString Imported = QStringLiteral("导入");    // added by the batch import
inline const QString Opening = QStringLiteral("期初");     // there before the ledger was

// The time of a line: the program's clock as "yyyy-MM-dd HH:mm:ss".
QString timestamp();

// Writes the opening line of the member with `id`: its stored values, as the
// change from nothing and as the values after. For a member without lines
// (a new one); false with `error` when the member is not there or the
// statement fails.
bool writeOpeningLine(Connection &c, qint64 memberId, const QString &kind, const QString &czy,
                      QString *error = nullptr);

} // namespace MemberLedger
