#pragma once

#include "reports/receiptforms.h"

#include <QString>
#include <optional>

class Dataset;
class QWidget;

// The receipt of a checkout or a top-up in the print mode of the shop
// settings (`danwei`.`dy`): "并口小票" the text receipt on the parallel port,
// "USB口小票1"/"USB口小票2" the 57 mm forms, "普通单据" the full-size form;
// any other mode prints nothing.
namespace ReceiptPrint {

struct ShopSettings
{
    QString mode;                           // dy
    QString heading;                        // mcdy
    QString billFooter1, billFooter2;       // dybz1, dybz2
    QString receiptFooter1, receiptFooter2; // dybz3, dybz4
    QString port;                           // xpdk: the text receipt's device
};

// The settings as they stand in the open settings row (ATdanwei1 of the data
// module); empty when it is not open.
ShopSettings shopSettings();
ShopSettings shopSettings(const Dataset &danwei);

// The form a mode prints, or nothing for the text receipt and for no printing.
std::optional<ReceiptForm> formOf(const QString &mode);

// Prints in the given settings' mode, heading and footers. False only when
// printing was asked for and failed (the error was shown); printing nothing
// is no failure.
bool printBill(QWidget *parent, BillReceipt bill, const ShopSettings &shop);
bool printTopUp(QWidget *parent, TopUpReceipt topUp, const ShopSettings &shop);

// The same in the mode of the shop settings at this moment.
bool printBill(QWidget *parent, const BillReceipt &bill);
bool printTopUp(QWidget *parent, const TopUpReceipt &topUp);

} // namespace ReceiptPrint
