/*
 * Browses one member bill on the current row of the bill list's header query. showCurrent fills
 * the read-only fields from that row and looks up the member's card details. It also sets the
 * quantity and amount panels, reopens the window's own line query for the bill number and updates
 * the paging buttons. The paging buttons step the header cursor through move and then call
 * showCurrent again. print rebuilds a BillReceipt from the shown fields, the lines, the panel
 * totals and the stored settlement, then either reprints the receipt or previews the full-size
 * bill. Every header access goes through requireHeaders, which closes the window once the list's
 * query is gone.
 */
#include "Ullxsd1.h"

#include "Usalesview.h"
#include "core/session.h"
#include "db/datamodule.h"
#include "reports/receiptforms.h"
#include "reports/receiptprint.h"
#include "sales/posting.h"
#include "sales/readrows.h"
#include "sales/salesqueries.h"
#include "widgets/datagrid.h"
#include "widgets/msg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Shown by requireHeaders when the header query is missing, closed, empty or has no current row.
const QString Closed = QStringLiteral("数据表未打开，关闭窗口后重新打开！");

} // namespace

// m_lines is a Dataset of this window on the shared connection, so browsing never repositions the
// till's line query.
TFllxsd1::TFllxsd1(Dataset *headers, QWidget *parent)
    : QWidget(parent), m_headers(headers), m_lines(DM1->ADOC1, QStringLiteral("xsglc"))
{
    setObjectName(QStringLiteral("TFllxsd1"));
    setWindowTitle(QStringLiteral("浏览会员消费单"));

    ST1 = new QLabel(QStringLiteral("浏览"), this);
    ST1->setObjectName(QStringLiteral("ST1"));
    Label1 = new QLabel(QStringLiteral("会员消费单"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPixelSize(20);
    big.setBold(true);
    Label1->setFont(big);
    shbj = new QLabel(this);
    shbj->setObjectName(QStringLiteral("shbj"));
    auto *top = new QHBoxLayout;
    top->addWidget(ST1);
    top->addStretch(1);
    top->addWidget(Label1);
    top->addStretch(1);
    top->addWidget(shbj);

    struct Field
    {
        QLineEdit **edit;
        const char *name;
        const char *caption;
    };
    // The order of this table is the layout order: three fields per row, each taking a label
    // column and an edit column.
    const Field fields[] = {
        {&dh, "dh", "单号"},       {&rq, "rq", "日期"},         {&jsr, "jsr", "员工姓名"},
        {&hybm, "hybm", "会员卡号"}, {&hymc, "hymc", "会员姓名"}, {&ztbj, "ztbj", "状态"},
        {&dj, "dj", "会员等级"},     {&zk, "zk", "折扣"},         {&ye, "ye", "余额"},
        {&zjf, "zjf", "总积分"},     {&bcjf, "bcjf", "本次积分"}, {&bz, "bz", "备注"},
    };
    auto *form = new QGridLayout;
    int i = 0;
    for (const Field &f : fields) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(f.name));
        e->setReadOnly(true);
        e->setToolTip(QString::fromUtf8(f.caption));
        *f.edit = e;
        // For example, field 4 (hymc) gives row 1 and column 2, so its label goes in column 2 and
        // its edit in column 3; the twelve fields fill four rows.
        const int row = i / 3, col = (i % 3) * 2;
        form->addWidget(new QLabel(QString::fromUtf8(f.caption), this), row, col);
        form->addWidget(e, row, col + 1);
        ++i;
    }

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(&m_lines);
    auto col = [](const char *field, const char *title) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title)};
    };
    DBGrid1->setColumns({col("txm", "编码"), col("ppgg", "消费项目"), col("dw", "单位"), col("sl", "数量"),
                         col("jg", "单价"), col("je", "金额")});
    // A line is painted red when its quantity is negative.
    DBGrid1->setRowStyle(RowStyles::redWhen(
        [](const Dataset &ds, int row) { return RowStyles::anyNegative(ds, row, {QStringLiteral("sl")}); }));

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // Six status panels are built. Those wider than 60 stretch: panels 2 and 4 hold the total
    // quantity and amount, and panel 0 holds the totals caption.
    const int widths[] = {60, 20, 120, 20, 120, 20};
    for (int w : widths) {
        auto *p = new QLabel(this);
        p->setMinimumWidth(w);
        status->addWidget(p, w > 60 ? 1 : 0);
        m_panels << p;
    }
    // showCurrent writes panels 2 and 4, and print reads them back through panelText.
    m_panels[0]->setText(QStringLiteral("合计"));

    auto *buttons = new QHBoxLayout;
    const std::pair<QPushButton **, const char *> made[] = {{&BB1, "首单"}, {&BB2, "前单"}, {&BB3, "后单"},
                                                            {&BB4, "尾单"}, {&BB5, "打印"}, {&BB6, "关闭"}};
    // The object names BB1 to BB6 follow the table order; the connections below use the pointers,
    // not the names.
    int n = 1;
    buttons->addStretch(1);
    for (const auto &[button, caption] : made) {
        *button = new QPushButton(QString::fromUtf8(caption), this);
        (*button)->setObjectName(QStringLiteral("BB%1").arg(n++));
        (*button)->setAutoDefault(false);
        // setAutoDefault(false) is applied to each button above, so none of them becomes a default
        // button that Enter would press.
        buttons->addWidget(*button);
    }
    connect(BB1, &QPushButton::clicked, this, &TFllxsd1::firstBill);
    connect(BB2, &QPushButton::clicked, this, &TFllxsd1::priorBill);
    connect(BB3, &QPushButton::clicked, this, &TFllxsd1::nextBill);
    connect(BB4, &QPushButton::clicked, this, &TFllxsd1::lastBill);
    connect(BB5, &QPushButton::clicked, this, &TFllxsd1::print);
    // Close goes through QWidget::close, which is also what requireHeaders and the Escape key use.
    connect(BB6, &QPushButton::clicked, this, &QWidget::close);

    auto *root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(form);
    root->addWidget(DBGrid1, 1);
    root->addLayout(buttons);
    root->addWidget(status);
}

QString TFllxsd1::panelText(int panel) const
{
    // QList::value returns nullptr for an index out of range, so a bad panel number gives an empty
    // text instead of an out-of-bounds access.
    return m_panels.value(panel) ? m_panels[panel]->text() : QString();
}

void TFllxsd1::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TFllxsd1::requireHeaders()
{
    // m_headers is a QPointer, so it reads as null once the list's dataset is destroyed. current()
    // >= 0 requires that a row is selected.
    if (m_headers && m_headers->isOpen() && !m_headers->isEmpty() && m_headers->current() >= 0)
        return true;
    // The window warns and closes itself, and every caller must return as soon as this gives
    // false.
    Msg::warn(this, Closed);
    close();
    return false;
}

void TFllxsd1::loadMember(const QString &card)
{
    struct Member
    {
        QString ztbj, dj;
        Money zk, ye, zjf;
    };
    // The member's terms are built for the card number, and each row they return is mapped to a
    // Member.
    const auto terms = SalesQueries::memberTerms(card);
    const auto found = SalesRows::read(DM1->ADOC1, terms.sql(), terms.bindings, [](const Dataset &q) {
                                           return Member{q.text(QStringLiteral("ztbj")), q.text(QStringLiteral("dj")),
                                                         q.money(QStringLiteral("zk")), q.money(QStringLiteral("ye")),
                                                         q.money(QStringLiteral("zjf"))};
                                       });
    // These fallbacks are empty texts, a discount of 1 and zero balance and points. They are used
    // when the read fails or when the card matches zero rows or more than one row.
    Member m{QString(), QString(), Money::fromInt(1), Money(), Money()};
    if (found && found->size() == 1)
        m = found->front();
    ztbj->setText(m.ztbj);
    dj->setText(m.dj);
    zk->setText(m.zk.toShort());
    ye->setText(m.ye.toShort());
    zjf->setText(m.zjf.toShort());
}

void TFllxsd1::showCurrent()
{
    if (!requireHeaders())
        return;
    const Dataset &h = *m_headers;
    const QString mark = h.text(QStringLiteral("shbj"));
    shbj->setText(mark);
    // Only a bill whose mark equals Posting::Held is painted red; any other mark clears the style.
    shbj->setStyleSheet(mark == Posting::Held ? QStringLiteral("color: red") : QString());
    dh->setText(h.text(QStringLiteral("dh")));
    jsr->setText(h.text(QStringLiteral("jsr")));
    rq->setText(h.text(QStringLiteral("rq")));
    hybm->setText(h.text(QStringLiteral("hybm")));
    // The card details come from the member lookup, while the name comes from the bill header
    // itself.
    loadMember(hybm->text());
    hymc->setText(h.text(QStringLiteral("hymc")));
    bcjf->setText(h.money(QStringLiteral("bcjf")).toShort());
    bz->setText(h.text(QStringLiteral("bz")));
    // The totals come from the header's stored hjsl and hjje, not from a sum over the grid's
    // lines.
    m_panels[2]->setText(h.money(QStringLiteral("hjsl")).toShort());
    m_panels[4]->setText(h.money(QStringLiteral("hjje")).toShort());
    // The bill's lines are reloaded into the window's own query for the number just shown.
    SalesView::show(m_lines, SalesQueries::billLines(dh->text()));
    setButtons();
}

void TFllxsd1::setButtons()
{
    const Dataset &h = *m_headers;
    // Row 0 counts as the first row. With three bills on row 2, BB3 and BB4 are disabled; with a
    // single bill, all four paging buttons are disabled.
    const bool atFirst = h.current() <= 0;
    const bool atLast = h.current() >= h.recordCount() - 1;
    BB1->setEnabled(!atFirst);
    BB2->setEnabled(!atFirst);
    BB3->setEnabled(!atLast);
    BB4->setEnabled(!atLast);
}

// step is a Dataset member function such as next. Its bool result is ignored, and showCurrent
// checks the headers again after the move.
void TFllxsd1::move(bool (Dataset::*step)())
{
    if (!requireHeaders())
        return;
    (m_headers->*step)();
    // Each move repaints every field and reopens the lines for the row the cursor landed on.
    showCurrent();
}

void TFllxsd1::firstBill() { move(&Dataset::first); }
void TFllxsd1::priorBill() { move(&Dataset::prior); }
void TFllxsd1::nextBill() { move(&Dataset::next); }
void TFllxsd1::lastBill() { move(&Dataset::last); }

void TFllxsd1::print()
{
    // Printing needs the bill's lines; without them the window warns and closes, as it does for
    // the headers.
    if (!m_lines.isOpen()) {
        Msg::warn(this, QStringLiteral("销售数据未打开，关闭窗口后重新打开！"));
        close();
        return;
    }
    const ReceiptPrint::ShopSettings shop = ReceiptPrint::shopSettings();
    BillReceipt b;
    b.heading = shop.heading;
    b.billFooter1 = shop.billFooter1;
    b.billFooter2 = shop.billFooter2;
    b.billNumber = dh->text();
    b.billDate = rq->text();
    b.cardNumber = hybm->text();
    b.memberName = hymc->text();
    b.memberLevel = dj->text();
    b.remark = bz->text();
    b.salesperson = jsr->text();
    b.operatorName = Session::current().operatorName();
    // Each grid row becomes one receipt line of item, unit, quantity, price and amount, with each
    // column looked up by name.
    for (int r = 0; r < m_lines.recordCount(); ++r) {
        auto v = [&](const char *field) { return m_lines.valueAt(r, m_lines.columnIndex(QString::fromLatin1(field))); };
        b.lines.append({v("ppgg").toText(), v("dw").toText(), v("sl").toMoney(), v("jg").toMoney(), v("je").toMoney()});
    }
    // The totals are parsed back from the panel texts, and text that does not parse counts as
    // zero.
    b.totalQty = Money::tryParse(panelText(2)).value_or(Money());
    b.total = Money::tryParse(panelText(4)).value_or(Money());
    // The payments as the checkout settled them.
    if (const auto paid = Posting::settled(DM1->ADOC1, b.billNumber)) {
        // These fields are set only when Posting::settled finds the bill's settlement; otherwise
        // they keep BillReceipt's defaults.
        b.amountDue = paid->due;
        b.cardPayment = paid->card;
        b.cashPayment = paid->cash;
        b.change = paid->change;
        b.points = paid->points;
        b.pointsAfter = paid->pointsAfter;
    }
    // A shop that prints receipts (or bills) gets the bill's receipt again,
    // as it prints it, marked as printed again; otherwise the full-size
    // bill is previewed.
    if (shop.mode == QStringLiteral("并口小票") || ReceiptPrint::formOf(shop.mode)) {
        // The mark is set only on this path, so the full-size preview never shows it.
        b.reprintMark = QStringLiteral("（补打）");
        const ReceiptPrint::Printed printed = ReceiptPrint::printBill(this, b, shop);
        // The success message appends the printer's note only when one was returned.
        if (!printed.ok)
            Msg::warn(this, QStringLiteral("单据 %1 没有补打：%2。").arg(b.billNumber, printed.error));
        else
            Msg::info(this, QStringLiteral("单据 %1 已补打。").arg(b.billNumber)
                                + (printed.note.isEmpty() ? QString() : printed.note + QStringLiteral("。")));
        return;
    }
    // Any other shop mode previews the full-size bill form.
    previewBillForm(b, this);
}
