#include "receiptprint.h"

#include "db/datamodule.h"
#include "receipttext.h"

namespace ReceiptPrint {
namespace {

const QString TextReceipt = QStringLiteral("并口小票");

template <class R>
void applyShop(R &receipt, const ShopSettings &shop)
{
    receipt.heading = shop.heading;
    receipt.billFooter1 = shop.billFooter1;
    receipt.billFooter2 = shop.billFooter2;
    receipt.receiptFooter1 = shop.receiptFooter1;
    receipt.receiptFooter2 = shop.receiptFooter2;
}

} // namespace

ShopSettings shopSettings(const Dataset &danwei)
{
    if (!danwei.isOpen() || danwei.isEmpty())
        return {};
    return {danwei.text(QStringLiteral("dy")),     danwei.text(QStringLiteral("mcdy")),
            danwei.text(QStringLiteral("dybz1")),  danwei.text(QStringLiteral("dybz2")),
            danwei.text(QStringLiteral("dybz3")),  danwei.text(QStringLiteral("dybz4")),
            danwei.text(QStringLiteral("xpdk"))};
}

ShopSettings shopSettings()
{
    return DM1 ? shopSettings(DM1->ATdanwei1) : ShopSettings{};
}

std::optional<ReceiptForm> formOf(const QString &mode)
{
    if (mode == QStringLiteral("USB口小票1"))
        return ReceiptForm::Narrow;
    if (mode == QStringLiteral("USB口小票2"))
        return ReceiptForm::NarrowNoMargins;
    if (mode == QStringLiteral("普通单据"))
        return ReceiptForm::FullSize;
    return std::nullopt;
}

bool printBill(QWidget *parent, BillReceipt bill, const ShopSettings &shop)
{
    applyShop(bill, shop);
    if (shop.mode == TextReceipt)
        return ReceiptText::writeToPort(parent, ReceiptText::bill(bill), shop.port);
    if (const auto form = formOf(shop.mode))
        return printBillForm(bill, *form, parent);
    return true;
}

bool printTopUp(QWidget *parent, TopUpReceipt topUp, const ShopSettings &shop)
{
    applyShop(topUp, shop);
    if (shop.mode == TextReceipt)
        return ReceiptText::writeToPort(parent, ReceiptText::topUp(topUp), shop.port);
    if (const auto form = formOf(shop.mode))
        return printTopUpForm(topUp, *form, parent);
    return true;
}

bool printBill(QWidget *parent, const BillReceipt &bill)
{
    return printBill(parent, bill, shopSettings());
}

bool printTopUp(QWidget *parent, const TopUpReceipt &topUp)
{
    return printTopUp(parent, topUp, shopSettings());
}

} // namespace ReceiptPrint
