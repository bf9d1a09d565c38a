#pragma once

#include "reports/receiptforms.h"

#include <QString>
#include <optional>

class Dataset;
class QWidget;

// The receipt of a checkout or a top-up in the print mode of the shop
// settings (`danwei`.`dy`): "并口小票" the text receipt on the receipt port,
// "USB口小票1"/"USB口小票2" the 57 mm forms on the receipt printer,
// "普通单据" the full-size form on the printer for bills; any other mode
// prints nothing. Nothing is shown here: the caller says what happened, after
// what the receipt stands for is saved.
namespace ReceiptPrint {

// The print service's printer for bills and reports that means "the print
// dialog chooses each time".
inline const QString AskEachTime = QStringLiteral("每次询问");

struct ShopSettings
{
    QString mode;                           // dy
    QString heading;                        // mcdy
    QString billFooter1, billFooter2;       // dybz1, dybz2
    QString receiptFooter1, receiptFooter2; // dybz3, dybz4
    QString port;                           // xpdk: the text receipt's device or IP:port
    QString receiptPrinter;                 // xpdyj: empty for the default printer
    QString documentPrinter;                // djdyj: empty for the default, AskEachTime
    int rollWidthMm = 0;                    // xpkd: 0 for the common 58 mm roll
    bool cut = false;                       // qzbj: the text receipt ends with a cut
};

// The settings as they stand in the open settings row (ATdanwei1 of the data
// module); empty when it is not open.
ShopSettings shopSettings();
ShopSettings shopSettings(const Dataset &danwei);

// The form a mode prints, or nothing for the text receipt and for no printing.
std::optional<ReceiptForm> formOf(const QString &mode);
// Where the forms of that purpose go: the receipt printer for the 57 mm
// forms, the printer for bills and reports for the full-size forms.
Rpt::Printers::Destination receiptDestination(const ShopSettings &shop);
Rpt::Printers::Destination documentDestination(const ShopSettings &shop);

// What became of a receipt.
struct Printed
{
    bool ok = true;   // false: printing was asked for and failed
    bool sent = false; // something went to a printer
    QString error;    // why not, naming the printer or port
    QString note;     // printed, but worth saying
    int job = 0;      // the print service's job number, when it took one
    explicit operator bool() const { return ok; }
};

// Prints in the given settings' mode, heading and footers. Printing nothing
// ("不打印") is no failure.
Printed printBill(QWidget *parent, BillReceipt bill, const ShopSettings &shop);
Printed printTopUp(QWidget *parent, TopUpReceipt topUp, const ShopSettings &shop);

// The same in the mode of the shop settings at this moment.
Printed printBill(QWidget *parent, const BillReceipt &bill);
Printed printTopUp(QWidget *parent, const TopUpReceipt &topUp);

// A short test receipt in the given mode: the text on the port, the 57 mm
// form on the receipt printer, the full-size form on the printer for bills.
Printed printTest(QWidget *parent, const ShopSettings &shop);

} // namespace ReceiptPrint
