// Every list form and receipt form with sample rows, written as PDF files: into
// the folder named by REPORT_SAMPLES when set (to look at them), else into a
// temporary folder.
#include "reports/receiptforms.h"
#include "reports/reportforms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using ReportForms::Caller;

// Gives a sample text for a field and 0-based row: dates, bill numbers, codes, names and other
// text fields have fixed patterns, and any other field is treated as an amount, row number times
// 12.5 plus the field name's length modulo 3, e.g. row 0 of je gives 12.5 + 2 = 14.5.
QString sample(const QString &field, int row)
{
    // n is the 1-based row number used in numbers and codes.
    const int n = row + 1;
    static const QStringList names{"张三", "李四", "王五", "赵六", "孙七", "周八"};
    // The day cycles through 1 to 28, so every row gets a valid date in any month.
    if (field == "rq")
        return QStringLiteral("2026-12-%1").arg(1 + row % 28, 2, 10, QLatin1Char('0'));
    if (field == "dh")
        return QStringLiteral("XS20261212%1").arg(n, 4, 10, QLatin1Char('0'));
    if (field == "txm" || field == "bm" || field == "hybm")
        return QStringLiteral("%1").arg(6900000 + n);
    // Only mc gets the company suffix; the other person fields take the plain name, cycling
    // through six names.
    if (field == "mc" || field == "hymc" || field == "yuangong" || field == "lxr" || field == "jsr")
        return names[row % names.size()] + (field == "mc" ? QStringLiteral("美发用品有限公司") : QString());
    if (field == "ppgg")
        return QStringLiteral("洗发水 清爽型 %1ml").arg(100 * n);
    if (field == "dw")
        return QStringLiteral("瓶");
    if (field == "lb" || field == "fenzu")
        return row % 2 ? QStringLiteral("护发类") : QStringLiteral("服务类");
    if (field == "xm")
        return QStringLiteral("房租水电");
    if (field == "xb")
        return row % 2 ? QStringLiteral("男") : QStringLiteral("女");
    if (field == "dj")
        return QStringLiteral("金卡");
    if (field == "zk")
        return QStringLiteral("0.85");
    if (field == "lxdh")
        return QStringLiteral("1380013%1").arg(n, 4, 10, QLatin1Char('0'));
    if (field == "lxdz")
        return QStringLiteral("北京市朝阳区建国路%1号").arg(n);
    if (field == "se")
        return row % 2 ? QStringLiteral("0") : QStringLiteral("120.5");
    if (field == "ze")
        return row % 2 ? QStringLiteral("35") : QStringLiteral("0");
    // Amounts, quantities and prices.
    return (Money::fromInt(n) * Money::parse(u"12.5") + Money::fromInt(field.size() % 3)).toShort();
}

// Builds a bill of `lines` goods lines whose totals are summed from the lines themselves, so the
// receipt's figures agree; e.g. two lines give 1 × 12.5 + 2 × 25 = 62.5 in total and a quantity of
// 3.
BillReceipt bill(int lines)
{
    BillReceipt b;
    b.heading = QStringLiteral("丽人坊美容美发");
    b.billNumber = QStringLiteral("XS202612120001");
    b.billDate = QStringLiteral("2026-12-12");
    b.printedAt = QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7));
    b.cardNumber = QStringLiteral("8001");
    b.memberName = QStringLiteral("张三");
    b.memberLevel = QStringLiteral("金卡");
    b.remark = QStringLiteral("老顾客介绍");
    b.salesperson = QStringLiteral("小李");
    b.operatorName = QStringLiteral("系统管理员");
    Money total, qty;
    for (int i = 0; i < lines; ++i) {
        // The quantity cycles 1, 2, 3 and the price grows by 12.5 per line.
        const Money q = Money::fromInt(i % 3 + 1), p = Money::parse(u"12.5") * Money::fromInt(i + 1);
        b.lines.append({QStringLiteral("洗剪吹造型%1").arg(i + 1), QStringLiteral("次"), q, p, q * p});
        total += q * p;
        qty += q;
    }
    b.totalQty = qty;
    b.total = total;
    // The amount due equals the total, and the card payment and change are fixed values not
    // derived from it.
    b.amountDue = total;
    b.cardPayment = Money::parse(u"20");
    b.change = Money::parse(u"4.65");
    b.points = total;
    b.pointsAfter = total + Money::fromInt(1000);
    b.billFooter1 = QStringLiteral("谢谢惠顾，欢迎再次光临！");
    b.billFooter2 = QStringLiteral("地址：北京市朝阳区建国路1号  电话：010-12345678");
    b.receiptFooter1 = QStringLiteral("欢迎再次光临");
    b.receiptFooter2 = QStringLiteral("电话：010-12345678");
    return b;
}

// A top-up receipt with fixed sample values for every field shown.
TopUpReceipt topUp()
{
    TopUpReceipt t;
    t.heading = QStringLiteral("丽人坊美容美发");
    t.date = QStringLiteral("2026-12-12");
    t.printedAt = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0));
    t.cardNumber = QStringLiteral("8001");
    t.memberName = QStringLiteral("张三");
    t.amount = Money::parse(u"1234.56");
    t.balanceBefore = Money::parse(u"100");
    t.handler = QStringLiteral("小李");
    t.remark = QStringLiteral("周年庆活动充值");
    t.billFooter1 = QStringLiteral("谢谢惠顾，欢迎再次光临！");
    t.billFooter2 = QStringLiteral("地址：北京市朝阳区建国路1号");
    t.receiptFooter1 = QStringLiteral("欢迎再次光临");
    t.receiptFooter2 = QStringLiteral("电话：010-12345678");
    return t;
}

// The temporary folder is removed at the end of the test; files land in REPORT_SAMPLES when it is
// set, and stay there.
TEST(ReportSamples, EveryFormWritesAPdf)
{
    QTemporaryDir temp;
    const QString folder = qEnvironmentVariableIsSet("REPORT_SAMPLES") ? qEnvironmentVariable("REPORT_SAMPLES")
                                                                        : temp.path();
    QDir().mkpath(folder);
    // Each PDF must be written without error and be larger than 1000 bytes, which catches a file
    // left empty or holding no page.
    auto write = [&](const Rpt::Rendered &r, const QString &name) {
        QString error;
        const QString path = folder + "/" + name + ".pdf";
        EXPECT_TRUE(Rpt::writePdf(r, path, &error)) << name.toStdString() << ": " << error.toStdString();
        EXPECT_GT(QFile(path).size(), 1000) << name.toStdString();
    };

    // Only callers from 0 through TFxstj2 are printed here.
    for (int c = 0; c <= int(Caller::TFxstj2); ++c) {
        ReportForms::Request req = ReportForms::request(Caller(c));
        req.shopHeading = QStringLiteral("丽人坊美容美发");
        // These two forms get a group title, so their grouping column is shown in the sample.
        if (Caller(c) == Caller::TFxstj1 || Caller(c) == Caller::TFcgtj1)
            req.groupTitle = QStringLiteral("类别");
        const Rpt::Report rep = ReportForms::build(req);
        const QStringList fields = rep.fields();
        Rpt::ListSource rows(fields);
        // 60 supplier rows make two pages at 41 rows each; every other form gets 12 rows and one
        // page.
        const int count = Caller(c) == Caller::TFghs1 ? 60 : 12;
        for (int r = 0; r < count; ++r) {
            QStringList texts;
            for (const QString &f : fields)
                texts << sample(f, r);
            rows.addRow(texts);
        }
        const Rpt::Rendered out = rep.layOut(rows);
        EXPECT_EQ(out.pageCount(), Caller(c) == Caller::TFghs1 ? 2 : 1);
        // Names are the caller index padded to two digits and the layout name, so the files sort
        // in caller order.
        write(out, QStringLiteral("%1_%2").arg(c, 2, 10, QLatin1Char('0')).arg(ReportForms::layout(req.form).name));
    }

    // The bills are printed in all three receipt forms, and a nine-line bill tests a longer
    // full-size receipt.
    write(ReceiptForms::layOutBill(bill(2), ReceiptForm::Narrow), "TFdyxsd2");
    write(ReceiptForms::layOutBill(bill(2), ReceiptForm::NarrowNoMargins), "TFdyxsd3");
    write(ReceiptForms::layOutBill(bill(3), ReceiptForm::FullSize), "TFdyxsd1");
    write(ReceiptForms::layOutBill(bill(9), ReceiptForm::FullSize), "TFdyxsd1_long");
    write(ReceiptForms::layOutTopUp(topUp(), ReceiptForm::Narrow), "TFdycz2");
    write(ReceiptForms::layOutTopUp(topUp(), ReceiptForm::NarrowNoMargins), "TFdycz3");
    write(ReceiptForms::layOutTopUp(topUp(), ReceiptForm::FullSize), "TFdycz1");
}

} // namespace
