#pragma once

#include "reports/receiptforms.h"

#include <QByteArray>
#include <QString>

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

// A short receipt that shows the printer works and prints Chinese.
QByteArray testPage(const QString &heading);

// The first parallel port, used when the shop has set no device.
QString defaultPort();
// The receipt port: the device or network address the shop set
// (`danwei`.`xpdk`), else the first parallel port.
QString portPath(const QString &configured = {});
// Test seam: another device or file that wins over every setting; an empty
// path ends it.
void setPortPath(const QString &path);
// The printer devices this machine has: the first parallel port always,
// then every /dev/lp* and /dev/usb/lp* present.
QStringList knownPorts();

} // namespace ReceiptText
