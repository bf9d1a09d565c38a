/*
 * Builds and drives the unit-conversion dialog. The source goods are copied read-only from the
 * current row. The target is chosen by typing a code into Edit5, which is looked up live while the
 * sao mark reads "sao", or by using the goods picker. Edit10 follows base times quantity as either
 * changes. save normalises the number texts, runs StockChecks::conversion and focuses the field
 * that a failed check names; otherwise it posts through StockPosting::convert and accepts the
 * dialog only on success.
 */
#include "Uxgkcfx2.h"

#include "db/datamodule.h"
#include "records/Usp2.h"
#include "stock/stockchecks.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Used for the source goods and for the looked-up target name and unit, none of which the operator
// types.
QLineEdit *readOnly(QWidget *parent, const QString &name, const QString &text = {})
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setMinimumWidth(200);
    return e;
}

// Number fields start at "0" so that recompute and save find a value to parse before any typing.
MoneyEdit *number(QWidget *parent, const QString &name)
{
    auto *e = new MoneyEdit(parent);
    e->setObjectName(name);
    e->setText(QStringLiteral("0"));
    return e;
}

} // namespace

TFxgkcfx2::TFxgkcfx2(const Dataset &current, QWidget *parent) : FormDialog(parent)
{
    setObjectName(QStringLiteral("TFxgkcfx2"));
    setWindowTitle(QStringLiteral("同一商品不同单位换算"));
    okButton()->setText(QStringLiteral("保存"));
    closeButton()->setText(QStringLiteral("取消"));

    Edit1 = readOnly(this, QStringLiteral("Edit1"), current.text(QStringLiteral("txm")));
    Edit2 = readOnly(this, QStringLiteral("Edit2"), current.text(QStringLiteral("ppgg")));
    Edit3 = readOnly(this, QStringLiteral("Edit3"), current.text(QStringLiteral("dw")));
    Edit4 = readOnly(this, QStringLiteral("Edit4"), current.money(QStringLiteral("kcsl")).toShort());
    Edit5 = new QLineEdit(this);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Edit6 = readOnly(this, QStringLiteral("Edit6"));
    Edit7 = readOnly(this, QStringLiteral("Edit7"));
    Edit8 = number(this, QStringLiteral("Edit8"));
    Edit9 = number(this, QStringLiteral("Edit9"));
    Edit10 = number(this, QStringLiteral("Edit10"));
    // Edit10 is only displayed; save computes the result from Edit8 and Edit9 itself.
    Edit10->setReadOnly(true);
    // sao starts as "sao", which lets lookup fill the target from typed codes; pickGoods switches
    // it to "xuan".
    sao = addMark(QStringLiteral("sao"), QStringLiteral("sao"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("选择商品"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);

    auto *source = new QGroupBox(QStringLiteral("当前商品"), this);
    auto *sf = new QFormLayout(source);
    sf->addRow(QStringLiteral("编　　码"), Edit1);
    sf->addRow(QStringLiteral("商品名称"), Edit2);
    sf->addRow(QStringLiteral("计量单位"), Edit3);
    sf->addRow(QStringLiteral("库存数量"), Edit4);
    form()->addRow(source);
    auto *target = new QGroupBox(QStringLiteral("换算商品"), this);
    auto *tf = new QFormLayout(target);
    auto *codeRow = new QWidget(target);
    auto *h = new QHBoxLayout(codeRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(Edit5, 1);
    h->addWidget(SpeedButton1);
    tf->addRow(QStringLiteral("编　　码"), codeRow);
    tf->addRow(QStringLiteral("商品名称"), Edit6);
    tf->addRow(QStringLiteral("计量单位"), Edit7);
    tf->addRow(QStringLiteral("换算基数"), Edit8);
    tf->addRow(QStringLiteral("换算数量"), Edit9);
    tf->addRow(QStringLiteral("完成总量"), Edit10);
    form()->addRow(target);
    setChain({Edit5, Edit6, Edit7, Edit8, Edit9, Edit10});
    // The source fields stay out of Tab focus but can still take focus by a click.
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->setFocusPolicy(Qt::ClickFocus);
    // Enter in the code field opens the picker while no target name has been found, and otherwise
    // moves on to the base.
    setEnterAction(Edit5, [this] {
        if (trimmed(Edit6).isEmpty())
            pickGoods();
        else
            Edit8->setFocus();
    });
    setEnterAction(Edit6, [this] { Edit8->setFocus(); });
    setEnterAction(Edit7, [this] { Edit8->setFocus(); });
    setEnterAction(Edit9, [this] { save(); });
    Edit5->installEventFilter(this);

    connect(okButton(), &QPushButton::clicked, this, &TFxgkcfx2::save);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFxgkcfx2::pickGoods);
    // Each edit of the code looks the goods up again, and clears name and unit when the code does
    // not match exactly one row.
    connect(Edit5, &QLineEdit::textChanged, this, &TFxgkcfx2::lookup);
    connect(Edit8, &QLineEdit::textChanged, this, &TFxgkcfx2::recompute);
    connect(Edit9, &QLineEdit::textChanged, this, &TFxgkcfx2::recompute);
}

StockPosting::Triple TFxgkcfx2::sourceTriple() const
{
    return {Edit1->text(), Edit2->text(), Edit3->text()};
}

StockPosting::Triple TFxgkcfx2::targetTriple() const
{
    return {Edit5->text().trimmed(), Edit6->text(), Edit7->text()};
}

void TFxgkcfx2::showEvent(QShowEvent *event)
{
    FormDialog::showEvent(event);
    Edit5->setFocus();
}

bool TFxgkcfx2::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the code field is consumed here and opens the picker instead of selecting
    // text.
    if (watched == Edit5 && event->type() == QEvent::MouseButtonDblClick) {
        pickGoods();
        return true;
    }
    return FormDialog::eventFilter(watched, event);
}

void TFxgkcfx2::pickGoods()
{
    // Once sao no longer reads "sao", changes to Edit5 while picking do not trigger a lookup.
    sao->setText(QStringLiteral("xuan"));
    TFsp2::run(this, QStringLiteral("xgkc2"));
}

void TFxgkcfx2::lookup()
{
    if (sao->text() != QLatin1String("sao") || !DM1)
        return;
    // goodsByCode yields nothing for an unknown code or for a code shared by several rows, and
    // both fields are then emptied.
    const auto g = StockPosting::goodsByCode(DM1->ADOC1, Edit5->text());
    Edit6->setText(g ? g->ppgg : QString());
    Edit7->setText(g ? g->dw : QString());
}

void TFxgkcfx2::recompute()
{
    // savedText turns partial input such as "-" into "0"; base 2.5 and quantity 3 show 7.50, and a
    // product out of Money's range shows "0".
    const Money result = (Money::parse(StockChecks::savedText(Edit8->text()))
                          * Money::parse(StockChecks::savedText(Edit9->text())))
                             .rounded2();
    Edit10->setText(result.isValid() ? result.toFixed2() : QStringLiteral("0"));
}

void TFxgkcfx2::save()
{
    // The texts are rewritten to their saved form first, so the checks and the posting read the
    // values the operator now sees.
    for (MoneyEdit *e : {Edit8, Edit9, Edit10})
        e->setText(StockChecks::savedText(e->text()));
    const Money base = Money::parse(Edit8->text()), quantity = Money::parse(Edit9->text());
    const StockChecks::Verdict v = StockChecks::conversion(Edit6->text(), Edit3->text(), Edit7->text(), base,
                                                           quantity);
    if (!v.ok()) {
        Msg::info(this, v.message);
        using F = StockChecks::Field;
        // Any field other than code, source unit or base puts the focus on the quantity.
        QWidget *focus = v.focus == F::Code ? Edit5 : v.focus == F::SourceUnit ? Edit3 : v.focus == F::Base ? Edit8
                                                                                                           : Edit9;
        focus->setFocus();
        return;
    }
    // Base 12 and quantity 2 take 2 units from the source and add 24 units to the target.
    const auto r = StockPosting::convert(DM1->ADOC1, sourceTriple(), targetTriple(), quantity,
                                         (base * quantity).rounded2());
    // Out-of-range amounts are shown as information, and database failures and vanished goods as
    // warnings; the dialog stays open in both cases.
    if (!r.ok()) {
        if (r.status == StockPosting::Status::Invalid)
            Msg::info(this, r.error);
        else
            Msg::warn(this, r.error);
        return;
    }
    accept();
}
