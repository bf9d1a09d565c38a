/*
 * A dialog that changes the quantity or the price of one bill line. The constructor builds the
 * form, fills it from the line, and recomputes the amount as either editable field changes. Enter
 * in either field, or the Save button, runs save(). save() checks the input, hands the line id
 * with the new values to the Bill, and closes on success. The kind is kept only as the hidden ST1
 * text ("xgsl" or "xgjg"), which showEvent and save read.
 */
#include "Uxgxsmx1.h"

#include "Ulinemsg.h"

#include "db/datamodule.h"
#include "sales/linerules.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Only the line's id is kept; the edit is done through the Bill by that id.
TFxgxsmx1::TFxgxsmx1(QWidget *parent, Bill &bill, Kind kind, const LineRules::Line &line,
                     const QString &memberLevel)
    : QDialog(parent), m_bill(bill), m_line(line.id), m_level(memberLevel)
{
    setObjectName(QStringLiteral("TFxgxsmx1"));
    setWindowTitle(kind == Quantity ? QStringLiteral("修改销售数量") : QStringLiteral("修改销售单价"));

    // The display-only fields are read-only and never take focus, so focus only lands on the
    // quantity and price fields.
    auto shown = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    txm = shown("txm");
    ppgg = shown("ppgg");
    je = shown("je");
    je->setAlignment(Qt::AlignRight);
    jg = new MoneyEdit(this);
    jg->setObjectName(QStringLiteral("jg"));
    jg->setAlignment(Qt::AlignRight);
    sl = new MoneyEdit(this);
    sl->setObjectName(QStringLiteral("sl"));
    // A negative quantity is accepted and means a return, as the red note beside it says.
    sl->setAllowNegative(true);
    sl->setAlignment(Qt::AlignRight);
    // This hidden label's text is the dialog's only record of its kind.
    ST1 = new QLabel(kind == Quantity ? QStringLiteral("xgsl") : QStringLiteral("xgjg"), this);
    ST1->setObjectName(QStringLiteral("ST1"));
    ST1->hide();

    auto *quantity = new QHBoxLayout;
    quantity->addWidget(sl, 1);
    auto *note = new QLabel(QStringLiteral("数量＜0：退货"), this);
    note->setStyleSheet(QStringLiteral("color: red;"));
    quantity->addWidget(note);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("编码"), txm);
    form->addRow(QStringLiteral("商品名称"), ppgg);
    form->addRow(QStringLiteral("销售单价"), jg);
    form->addRow(QStringLiteral("销售数量"), quantity);
    form->addRow(QStringLiteral("销售金额"), je);

    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("返回"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        // Auto-default is off so that Enter in a field does not press a button; the event filter
        // handles Enter instead.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(buttons);

    txm->setText(line.txm);
    ppgg->setText(line.ppgg);
    sl->setText(line.sl.toShort());
    jg->setText(line.jg.toShort());
    je->setText(line.je.toShort());

    connect(sl, &QLineEdit::textChanged, this, &TFxgxsmx1::updateAmount);
    connect(jg, &QLineEdit::textChanged, this, &TFxgxsmx1::updateAmount);
    connect(BitBtn1, &QPushButton::clicked, this, &TFxgxsmx1::save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    sl->installEventFilter(this);
    jg->installEventFilter(this);
}

void TFxgxsmx1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (ST1->text() == QStringLiteral("xgsl"))
        sl->setFocus();
    else
        jg->setFocus();
}

bool TFxgxsmx1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == sl || watched == jg)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            save();
            // The key is consumed so that Enter goes no further once save has run.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFxgxsmx1::updateAmount()
{
    // A lone minus, typed as the start of a negative quantity, shows an amount of 0 instead of
    // failing to parse.
    if (sl->text().trimmed() == QStringLiteral("-")) {
        je->setText(QStringLiteral("0"));
        return;
    }
    const auto q = Money::tryParse(sl->text());
    const auto p = Money::tryParse(jg->text());
    // For example, price 12.50 and quantity 3 give 37.50, and quantity -1 gives -12.50. Any field
    // that does not parse shows 0.
    const Money amount = (q && p) ? (*p * *q).rounded2() : Money::invalid();
    je->setText(amount.isValid() ? amount.toFixed2() : QStringLiteral("0"));
}

bool TFxgxsmx1::save()
{
    // A lone minus becomes 0; in quantity mode the zero check below then refuses it, while in
    // price mode a zero quantity goes on to the Bill.
    if (sl->text().trimmed() == QStringLiteral("-"))
        sl->setText(QStringLiteral("0"));
    sl->trimDecimals();
    jg->trimDecimals();
    const Money quantity = sl->value();
    if (!quantity.isValid()) {
        sl->setFocus();
        Msg::info(this, QStringLiteral("销售数量不是有效的数值！"));
        return false;
    }
    const Money price = jg->value();
    if (!price.isValid()) {
        jg->setFocus();
        Msg::info(this, QStringLiteral("销售单价不是有效的数值！"));
        return false;
    }
    if (ST1->text() == QStringLiteral("xgsl") && quantity.isZero()) {
        sl->setFocus();
        Msg::info(this, QStringLiteral("数量不可为0！"));
        return false;
    }
    // The amount follows the price as written; a member of the level
    // "无卡顾客" earns no points here either.
    const LineRules::Result r = m_bill.edit(m_line, quantity, price, m_level);
    // An Invalid result keeps the dialog open with the error shown. Every other result goes to
    // showLineResult, which returns false on a refusal or failure.
    if (r.status == LineRules::Status::Invalid) {
        sl->setFocus();
        Msg::info(this, r.error);
        return false;
    }
    if (!showLineResult(this, r, QStringLiteral("修改明细失败：")))
        return false;
    // The amount is set to its final rounded value before the dialog is accepted.
    je->setText((price * quantity).rounded2().toFixed2());
    accept();
    return true;
}
