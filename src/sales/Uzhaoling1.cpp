/*
 * Checkout dialog of the till: it shows the bill's points, the amount due and the card balance,
 * takes a card payment and a cash payment, and keeps the change up to date as they are typed. fill
 * loads the figures; a text change on the due amount or the balance resets the card payment to the
 * smaller of the two and recomputes the change. confirm reads and judges the payments, builds the
 * receipt from the stored lines, checks the bill out through Bill::checkout with the header given
 * at construction, prints after the save, and opens the next bill number, setting m_billMustClose
 * when it cannot. m_done and m_busy keep confirm from posting twice.
 */
#include "Uzhaoling1.h"

#include "bill.h"

#include "core/clock.h"
#include "db/docnumbers.h"

#include "db/datamodule.h"
#include "reports/receiptprint.h"
#include "sales/linerules.h"
#include "sales/posting.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Payment and due fields accept negatives because a negative amount due means a refund.
MoneyEdit *paymentField(QWidget *parent, const char *name, const QString &hint)
{
    auto *e = new MoneyEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAllowNegative(true);
    e->setToolTip(hint);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Display-only fields are read-only and take no focus.
QLineEdit *shownField(QWidget *parent, const char *name, const QString &hint = {})
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setToolTip(hint);
    e->setAlignment(Qt::AlignRight);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

TFzhaoling1::TFzhaoling1(QWidget *parent, Bill &bill, const Posting::BillHeader &header, const QString &memberLevel)
    : QDialog(parent), m_bill(bill), m_header(header), m_level(memberLevel)
{
    setObjectName(QStringLiteral("TFzhaoling1"));
    setWindowTitle(QStringLiteral("结帐收款"));
    QFont big = font();
    big.setPointSize(14);
    setFont(big);

    const QString sameSign = QStringLiteral("正负方向必须跟应收金额一致");
    bcjf = shownField(this, "bcjf");
    yse = paymentField(this, "yse", QStringLiteral("应收金额＜0：表示应退款"));
    ye = shownField(this, "ye");
    zhifu = paymentField(this, "zhifu", sameSign);
    zhifu2 = paymentField(this, "zhifu2", sameSign);
    zhaoling = shownField(this, "zhaoling", QStringLiteral("找零＜0：顾客欠款"));
    zhaoling->setText(QStringLiteral("0"));
    zjf = new QLabel(this);
    zjf->setObjectName(QStringLiteral("zjf"));
    // zjf stays hidden; it carries the points after the sale into the receipt.
    zjf->hide();
    CheckBox1 = new QCheckBox(QStringLiteral("收款后立即打印"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("付清"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("本次积分"), bcjf);
    form->addRow(QStringLiteral("应收金额"), yse);
    form->addRow(QStringLiteral("卡内余额"), ye);
    form->addRow(QStringLiteral("刷卡支付"), zhifu);
    auto *cash = new QHBoxLayout;
    cash->addWidget(zhifu2, 1);
    cash->addWidget(SpeedButton1);
    form->addRow(QStringLiteral("现金支付"), cash);
    form->addRow(QStringLiteral("本店找零"), zhaoling);

    BitBtn1 = new QPushButton(QStringLiteral("确定收款"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("预览大单"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("只可预览单据241mm"));
    BitBtn3 = new QPushButton(QStringLiteral("返回"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        // The buttons take no focus and are never default, so Enter in a payment field reaches
        // eventFilter and confirm rather than pressing one of them.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }

    auto *root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(CheckBox1);
    root->addLayout(buttons);

    // defaultCardPayment runs first so that the change reflects the refilled card payment.
    connect(yse, &QLineEdit::textChanged, this, [this] {
        defaultCardPayment();
        updateChange();
    });
    connect(ye, &QLineEdit::textChanged, this, [this] {
        defaultCardPayment();
        updateChange();
    });
    connect(zhifu, &QLineEdit::textChanged, this, &TFzhaoling1::updateChange);
    connect(zhifu2, &QLineEdit::textChanged, this, &TFzhaoling1::updateChange);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFzhaoling1::payRest);
    connect(BitBtn1, &QPushButton::clicked, this, &TFzhaoling1::confirm);
    connect(BitBtn2, &QPushButton::clicked, this, &TFzhaoling1::preview);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    zhifu->installEventFilter(this);
    zhifu2->installEventFilter(this);
    // Cash starts at 0, so the change can be computed as soon as the card payment parses.
    zhifu2->setText(QStringLiteral("0"));
}

void TFzhaoling1::fill(Money points, Money pointsAfter, Money billTotal, Money balance)
{
    // The due amount is written with toFixed1, and its textChanged sets the default card payment
    // and the change.
    bcjf->setText(points.toShort());
    zjf->setText(pointsAfter.toShort());
    ye->setText(balance.toShort());
    yse->setText(billTotal.toFixed1());
    // Cash goes back to 0 on every fill, and focus goes to the card payment.
    zhifu2->setText(QStringLiteral("0"));
    zhifu->setFocus();
}

void TFzhaoling1::defaultCardPayment()
{
    const auto due = Money::tryParse(yse->text());
    const auto balance = Money::tryParse(ye->text());
    if (!due || !balance)
        return;
    // The card pays the whole due when the balance covers it, otherwise the whole balance: a due
    // of 80 with a balance of 50 sets the card to 50, leaving 30 for cash. The text is copied as
    // written, and if either field does not parse, the card payment is left alone.
    zhifu->setText(*due <= *balance ? yse->text() : ye->text());
}

void TFzhaoling1::updateChange()
{
    const QString a = zhifu->text().trimmed(), b = zhifu2->text().trimmed();
    Money change;
    const auto due = Money::tryParse(yse->text());
    const auto card = Money::tryParse(a);
    const auto cash = Money::tryParse(b);
    // A lone minus sign counts as unfinished input; in that case, or when any field does not
    // parse, the change stays default. For example, card 50 plus cash 40 against a due of 80 gives
    // 10, and card 50 plus cash 20 gives -10.
    if (a != QStringLiteral("-") && b != QStringLiteral("-") && due && card && cash)
        change = *card + *cash - *due;
    // An invalid sum is replaced by a default Money before it is compared or shown.
    if (!change.isValid())
        change = Money();
    m_changeNegative = change < Money();
    // When the change is zero and either field is a lone minus, the text is a plain 0; otherwise
    // the change is shown with one decimal.
    zhaoling->setText(change.isZero() && (a == QStringLiteral("-") || b == QStringLiteral("-"))
                          ? QStringLiteral("0")
                          : change.toFixed1());
    QPalette p = zhaoling->palette();
    // Negative change, meaning the customer owes, is shown red; otherwise the dialog's own text
    // colour is restored.
    p.setColor(QPalette::Text, m_changeNegative ? QColor(Qt::red) : palette().color(QPalette::Text));
    zhaoling->setPalette(p);
}

void TFzhaoling1::payRest()
{
    const auto due = Money::tryParse(yse->text());
    const auto card = Money::tryParse(zhifu->text());
    // An invalid difference is rejected along with fields that do not parse.
    if (!due || !card || !(*due - *card).isValid()) {
        Msg::info(this, QStringLiteral("应收金额或刷卡支付不是有效的数值！"));
        return;
    }
    // Cash is set to the due minus the card, so a due of 80 with a card of 50 gives 30.0; zhaoling
    // is then written as 0.
    zhifu2->setText((*due - *card).toFixed1());
    zhaoling->setText(QStringLiteral("0"));
}

bool TFzhaoling1::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<MoneyEdit *>(watched);
    // Only the two payment fields are handled; the filter is not installed on any other widget.
    if (field && (field == zhifu || field == zhifu2)) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter in either payment field confirms, and the key is consumed.
                confirm();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field writes it with one decimal.
            const QString t = field->text().trimmed();
            // An empty field or a lone minus becomes 0; text that does not parse is left as typed
            // for read to reject later.
            if (t == QStringLiteral("-") || t.isEmpty())
                field->setText(QStringLiteral("0"));
            else if (const auto m = Money::tryParse(t))
                field->setText(m->toFixed1());
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<Money> TFzhaoling1::read(MoneyEdit *field, const QString &name)
{
    Money::ParseError error = Money::ParseError::None;
    const QString t = field->text().trimmed();
    // Text the field does not accept is taken as invalid without parsing; an invalid result with
    // no error named is reported as NotANumber.
    const Money m = field->acceptable(t) ? Money::parse(t, &error) : Money::invalid();
    if (m.isValid() && error == Money::ParseError::None)
        return m;
    if (error == Money::ParseError::None)
        error = Money::ParseError::NotANumber;
    // Focus goes back to the bad field before the message appears.
    field->setFocus();
    Msg::info(this, name + Money::errorText(error));
    return std::nullopt;
}

void TFzhaoling1::confirm()
{
    // One confirm posts once, however often the button or Enter comes.
    if (m_done || m_busy)
        return;
    m_busy = true;
    // Release clears m_busy on every return below, including the early ones; m_done, set only
    // after a successful checkout, keeps later calls out for good.
    struct Release
    {
        bool &flag;
        ~Release() { flag = false; }
    } release{m_busy};

    // 1. The card payment: "-" is nothing; more than two decimals are written
    // with one, half to even.
    const QString card = zhifu->text().trimmed();
    if (card == QStringLiteral("-")) {
        zhifu->setText(QStringLiteral("0"));
    } else if (const qsizetype dot = card.indexOf(u'.'); dot >= 0 && card.size() - dot - 1 > 2) {
        if (const auto m = Money::tryParse(card))
            zhifu->setText(m->toFixed1Even());
    }
    // The due, the card and the cash are read in that order; the first bad one takes focus and
    // stops the checkout.
    const auto due = read(yse, QStringLiteral("应收金额"));
    if (!due)
        return;
    const auto byCard = read(zhifu, QStringLiteral("刷卡支付"));
    if (!byCard)
        return;
    const auto byCash = read(zhifu2, QStringLiteral("现金支付"));
    if (!byCash)
        return;
    // 2.-4. Signs and sums.
    const QString twice = QStringLiteral("\r\r");
    const QString again = twice + QStringLiteral("　　［是］：重新填写支付") + twice;
    // judgePayment decides from the three amounts; only Accept, or a short case answered No, goes
    // on to the checkout.
    switch (Posting::judgePayment(*due, *byCard, *byCash)) {
    case Posting::Verdict::Accept:
        break;
    case Posting::Verdict::OutOfRange:
        zhifu->setFocus();
        Msg::info(this, QStringLiteral("支付金额超出范围！"));
        return;
    case Posting::Verdict::ZeroDuePaid:
        Msg::info(this, QStringLiteral("应收金额为0，顾客无须支付！"));
        return;
    case Posting::Verdict::SaleNegative:
        Msg::info(this, QStringLiteral("收款单据，顾客支付不可为负数！"));
        return;
    case Posting::Verdict::RefundPositive:
        Msg::info(this, QStringLiteral("退款单据，顾客支付不可为正数！"));
        return;
    case Posting::Verdict::SaleShort:
        // Yes returns to the card field to pay again; No books the shortfall as the customer's
        // debt and continues.
        if (Msg::ask(this,
                     QStringLiteral("收款单据，顾客支付＜应收金额，是否重新支付？") + again
                         + QStringLiteral("　　［否］：计入顾客欠款"),
                     Msg::Buttons::YesNo)) {
            zhifu->setFocus();
            return;
        }
        break;
    case Posting::Verdict::RefundShort:
        // For a refund paid beyond the amount due, No books the difference as the shop's debt.
        if (Msg::ask(this,
                     QStringLiteral("退款单据，顾客支付＞应收金额，是否重新支付？") + again
                         + QStringLiteral("　　［否］：计入本店欠款"),
                     Msg::Buttons::YesNo)) {
            zhifu->setFocus();
            return;
        }
        break;
    }

    // The receipt as the bill stands now; it prints once the bill is saved.
    const bool print = CheckBox1->isChecked();
    // The receipt is built before checkout from the stored lines and the dialog's fields, and is
    // printed only if the save succeeds.
    const BillReceipt slip = print ? receipt() : BillReceipt();

    // 6.-8. Header, posting and line marks in one transaction.
    const Posting::Result r = m_bill.checkout(m_header, {*due, *byCard, *byCash});
    // On failure nothing is marked done, so the operator can confirm again.
    if (!r.ok()) {
        if (r.status == Posting::Status::Failed)
            Msg::error(this, QStringLiteral("结帐失败，单据未保存：") + r.error);
        else
            Msg::warn(this, r.error);
        return;
    }
    // From here on, confirm returns at once, even if printing or opening the next number fails.
    m_done = true;

    // 5. The receipt, after the bill is saved: a receipt never stands for a
    // bill that failed to save, and a printer without paper never stops the
    // sale. A failed print leaves the bill booked and says so.
    if (print)
        tellPrinted(ReceiptPrint::printBill(this, slip), slip.billNumber);

    // 9. The next bill's number; at the daily limit the till closes too, so
    // that nothing more is entered under the number just saved. 10. close.
    const Bill::Result next = m_bill.openNew(Clock::today());
    // The dialog still accepts; m_billMustClose records that the till has to close.
    if (!next.ok()) {
        if (next.status == Bill::Status::Limit)
            Msg::warn(this, DocNumbers::LimitMessage);
        else
            Msg::error(this, next.error);
        m_billMustClose = true;
    }
    accept();
}

void TFzhaoling1::tellPrinted(const ReceiptPrint::Printed &printed, const QString &billNumber)
{
    // A failed print only warns, naming the saved bill and how to reprint it; a successful print
    // that carries a note reports the note.
    if (!printed.ok)
        Msg::warn(this, QStringLiteral("单据 %1 已保存，但小票没有打印：%2。\r\r"
                                       "排除故障后，可在“消费单据”中查到这张单据，点“查单”后按“打印”补打小票。")
                            .arg(billNumber, printed.error));
    else if (!printed.note.isEmpty())
        Msg::info(this, QStringLiteral("单据 %1 已保存。%2。").arg(billNumber, printed.note));
}

BillReceipt TFzhaoling1::receipt() const
{
    BillReceipt b;
    const Posting::BillHeader &h = m_header;
    b.billNumber = h.dh;
    b.billDate = h.rq;
    b.cardNumber = h.hybm;
    b.memberName = h.hymc;
    b.memberLevel = m_level;
    b.remark = h.bz;
    b.salesperson = h.jsr;
    b.operatorName = h.zhidan;
    // The bill's own lines as stored, whatever the grid shows.
    const auto lines = LineRules::lines(m_bill.connection(), h.dh).value_or(std::vector<LineRules::Line>{});
    for (const LineRules::Line &l : lines)
        b.lines.append({l.ppgg, l.dw, l.sl, l.jg, l.je});
    // The totals come from those same stored lines, not from the dialog's fields.
    const LineRules::Totals t = LineRules::sum(lines);
    b.totalQty = t.sl;
    b.total = t.je;
    // Dialog texts that do not parse become a default Money on the receipt.
    b.amountDue = Money::tryParse(yse->text()).value_or(Money());
    b.cardPayment = Money::tryParse(zhifu->text()).value_or(Money());
    b.cashPayment = Money::tryParse(zhifu2->text()).value_or(Money());
    b.change = Money::tryParse(zhaoling->text()).value_or(Money());
    b.points = Money::tryParse(bcjf->text()).value_or(Money());
    b.pointsAfter = Money::tryParse(zjf->text()).value_or(Money());
    return b;
}

void TFzhaoling1::preview()
{
    // The preview copy gets the shop heading and the four footers from shopSettings before
    // previewBillForm.
    BillReceipt b = receipt();
    const ReceiptPrint::ShopSettings shop = ReceiptPrint::shopSettings();
    b.heading = shop.heading;
    b.billFooter1 = shop.billFooter1;
    b.billFooter2 = shop.billFooter2;
    b.receiptFooter1 = shop.receiptFooter1;
    b.receiptFooter2 = shop.receiptFooter2;
    previewBillForm(b, this);
}
