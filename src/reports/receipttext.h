#pragma once

#include "reports/receiptforms.h"

#include <QByteArray>
#include <QString>

class QWidget;

namespace ReceiptText {

inline constexpr int Width = 32;
inline const QString NoCardLevel = QStringLiteral("无卡顾客");

// Text in the receipt printer's code page (GBK); a character GBK lacks
// becomes "?".
QByteArray toGbk(const QString &text);
// The header preceded by (32 - its length in bytes) / 2 spaces.
QByteArray centred(const QString &header);

// The 32-column text receipts of the parallel-port printer, GBK bytes, every
// line ended by CR LF. An invalid printedAt prints the clock's time.
QByteArray bill(const BillReceipt &bill);
QByteArray topUp(const TopUpReceipt &topUp);

// The receipt port: "LPT1", the parallel port device of this system.
QString portPath();
// Test seam: another device or file; an empty path restores the port.
void setPortPath(const QString &path);

// Writes the bytes to the receipt port. When the port cannot be opened or
// written the error is shown and false returned.
bool writeToPort(QWidget *parent, const QByteArray &bytes);

} // namespace ReceiptText
