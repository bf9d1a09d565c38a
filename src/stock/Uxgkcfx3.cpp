/*
 * Builds the replenishment dialog for the list's current goods. The supplier comes from the
 * supplier picker, the goods fields are copied from the current row, and the operator types only
 * the quantity. save normalises the quantity, runs StockChecks::replenishment and posts through
 * StockPosting::replenish with today's date and the session operator, closing only on success.
 */
#include "Uxgkcfx3.h"

#include "widgets/look.h"
#include "core/clock.h"
#include "db/datamodule.h"
#include "records/Ughs2.h"
#include "stock/stockchecks.h"
#include "stock/stockposting.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QLineEdit *readOnly(QWidget *parent, const QString &name, const QString &text = {})
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setMinimumWidth(200);
    return e;
}

} // namespace

TFxgkcfx3::TFxgkcfx3(const Dataset &current, const QString &operatorName, QWidget *parent)
    : FormDialog(parent), m_operator(operatorName)
{
    setObjectName(QStringLiteral("TFxgkcfx3"));
    setWindowTitle(QStringLiteral("补货"));
    okButton()->setText(QStringLiteral("确定"));
    closeButton()->setText(QStringLiteral("取消"));

    // The supplier field is read-only, so the operator cannot type a supplier and it comes from
    // the picker.
    ghs = readOnly(this, QStringLiteral("ghs"));
    Look::pickerFilled(ghs);
    txm = readOnly(this, QStringLiteral("txm"), current.text(QStringLiteral("txm")));
    ppgg = readOnly(this, QStringLiteral("ppgg"), current.text(QStringLiteral("ppgg")));
    dw = readOnly(this, QStringLiteral("dw"), current.text(QStringLiteral("dw")));
    kcsl = readOnly(this, QStringLiteral("kcsl"), current.money(QStringLiteral("kcsl")).toShort());
    cgsl = new MoneyEdit(this);
    cgsl->setObjectName(QStringLiteral("cgsl"));
    cgsl->setText(QStringLiteral("0"));
    // lb, cgjg and cgje are hidden. The price in cgjg, taken from the row's jj, feeds the check
    // and the amount, but the posting reads the price and the category from the goods row itself.
    lb = readOnly(this, QStringLiteral("lb"), current.text(QStringLiteral("lb")));
    lb->hide();
    cgjg = new MoneyEdit(this);
    cgjg->setObjectName(QStringLiteral("cgjg"));
    cgjg->setText(current.money(QStringLiteral("jj")).toShort());
    cgjg->hide();
    cgje = new MoneyEdit(this);
    cgje->setObjectName(QStringLiteral("cgje"));
    cgje->setText(QStringLiteral("0"));
    cgje->hide();
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("选择厂商"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);

    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(ghs, 1);
    h->addWidget(SpeedButton1);
    addRow(QStringLiteral("　　厂商"), row, false);
    addToChain(ghs);
    addRow(QStringLiteral("　　编码"), txm);
    addRow(QStringLiteral("商品名称"), ppgg);
    addRow(QStringLiteral("　　单位"), dw);
    addRow(QStringLiteral("当前库存"), kcsl);
    addRow(QStringLiteral("补货数量"), cgsl);
    // Enter on an empty supplier opens the picker; otherwise the key is handed to enterFrom.
    setEnterAction(ghs, [this] {
        if (trimmed(ghs).isEmpty())
            pickSupplier();
        else
            enterFrom(ghs);
    });
    // The code and unit are read-only, so Enter on them jumps straight to the quantity.
    setEnterAction(txm, [this] { cgsl->setFocus(); });
    setEnterAction(dw, [this] { cgsl->setFocus(); });
    ghs->installEventFilter(this);

    connect(okButton(), &QPushButton::clicked, this, &TFxgkcfx3::save);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFxgkcfx3::pickSupplier);
    connect(cgsl, &QLineEdit::textChanged, this, &TFxgkcfx3::recompute);
    connect(cgjg, &QLineEdit::textChanged, this, &TFxgkcfx3::recompute);
}

void TFxgkcfx3::showEvent(QShowEvent *event)
{
    FormDialog::showEvent(event);
    ghs->setFocus();
}

bool TFxgkcfx3::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the supplier field opens the picker and is not passed on.
    if (watched == ghs && event->type() == QEvent::MouseButtonDblClick) {
        pickSupplier();
        return true;
    }
    return FormDialog::eventFilter(watched, event);
}

void TFxgkcfx3::pickSupplier()
{
    TFghs2::pick(this, QStringLiteral("xgkc3"));
}

void TFxgkcfx3::recompute()
{
    // A price of 2.125 and a quantity of 4 give 8.50; a product out of range shows "0".
    const Money amount = (Money::parse(cgjg->text()) * Money::parse(StockChecks::savedText(cgsl->text()))).rounded2();
    cgje->setText(amount.isValid() ? amount.toFixed2() : QStringLiteral("0"));
}

void TFxgkcfx3::save()
{
    // Rewriting first means a lone "-" is saved as 0 and is then refused by the zero check.
    cgsl->setText(StockChecks::savedText(cgsl->text()));
    const Money sl = Money::parse(cgsl->text());
    const StockChecks::Verdict v = StockChecks::replenishment(ghs->text(), Money::parse(cgjg->text()), sl);
    if (!v.ok()) {
        Msg::info(this, v.message);
        (v.focus == StockChecks::Field::Who ? static_cast<QWidget *>(ghs) : cgsl)->setFocus();
        return;
    }
    // The posting fills in the price and the category from the goods row and sets the remark
    // itself.
    const auto r = StockPosting::replenish(DM1->ADOC1, {txm->text(), ppgg->text(), dw->text()}, trimmed(ghs),
                                           m_operator, Clock::today().toString(QStringLiteral("yyyy-MM-dd")), sl);
    // Range errors are shown as information, and database failures and a vanished goods row as
    // warnings.
    if (!r.ok()) {
        if (r.status == StockPosting::Status::Invalid)
            Msg::info(this, r.error);
        else
            Msg::warn(this, r.error);
        return;
    }
    accept();
}
