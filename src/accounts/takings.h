#pragma once

#include "db/querystatement.h"

#include <QString>
#include <QStringList>

// The day's takings ("营业日报"): what a date range brought in and paid out,
// counting only audited rows, each figure one aggregate over the posted rows:
// the checked-out bills (`xsglz`: `ysje` due, `skzf` by card, `xjzf` cash
// handed over), top-ups and withdrawals (`czfx`, paid `je` and bonus `zs`
// apart), receipts from members (`skfx`), payments to suppliers (`fkfx`),
// other income and expenses by item (`szfx`), and the cash the drawer should
// hold from them.
namespace Takings {

// Where a figure comes from: the list an operator opens from it.
inline const QString Bills = QStringLiteral("xsglz");
inline const QString TopUps = QStringLiteral("czfx");
inline const QString Receipts = QStringLiteral("skfx");
inline const QString Payments = QStringLiteral("fkfx");
inline const QString Other = QStringLiteral("szfx");

// The figures as rows "xh, ly, lb, xm, je": order, source list (empty for the
// drawer), section, figure and amount; counts are whole numbers in `je`.
// Dates are "yyyy-mm-dd", both ends included.
using Statement = QueryStatement;
Statement figures(const QString &from, const QString &to);

} // namespace Takings
