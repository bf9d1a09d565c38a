/*
 * Builds and runs the gift record dialog over the gift query DM1->AQzp1. The constructor lays out
 * the name, code, unit and three money fields and binds each to a column through setRecord.
 * prepareAdd or prepareEdit sets the mode and the field contents, and runAdd or runEdit shows one
 * modal instance. save reads the bound fields, refuses a zero quantity or an overflowing stock
 * value, writes je only when it must be recomputed, then refreshes the open gift list's totals
 * before finishSave. The unit is filled through the unit window, opened by its button, a double
 * click or Enter on an empty unit.
 */
#include "Utjzp1.h"

#include "Udw1.h"
#include "Uzp1.h"
#include "db/datamodule.h"
#include "widgets/look.h"
#include "widgets/modal.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TFtjzp1::TFtjzp1(QWidget *parent) : EditDialog(parent)
{
    setObjectName(QStringLiteral("TFtjzp1"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("赠品名称"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("赠品编码"));
    Edit2->setText(QStringLiteral("无"));
    // Clearing the code puts "无" back; that setText fires textChanged again with non-empty text,
    // so the handler stops after one round.
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.trimmed().isEmpty())
            Edit2->setText(QStringLiteral("无"));
    });

    auto *unitRow = new QWidget(this);
    auto *h = new QHBoxLayout(unitRow);
    h->setContentsMargins(0, 0, 0, 0);
    Edit3 = new QLineEdit(unitRow);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Look::pickerFilled(Edit3);
    // The filter lets a double click on the unit open the unit window; see eventFilter.
    Edit3->installEventFilter(this);
    SpeedButton1 = new QToolButton(unitRow);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("选择计量单位"));
    // NoFocus keeps the button out of the Tab order, so Tab never lands on it.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFtjzp1::chooseUnit);
    h->addWidget(Edit3, 1);
    h->addWidget(SpeedButton1);
    addRow(QStringLiteral("计量单位"), unitRow, false);
    // Enter on an empty unit opens the unit window; with a unit present, Enter is handed to
    // enterFrom.
    setEnterAction(Edit3, [this] {
        if (Edit3->text().trimmed().isEmpty())
            chooseUnit();
        else
            enterFrom(Edit3);
    });

    Edit4 = addMoneyEdit(QStringLiteral("Edit4"), QStringLiteral("库存数量"));
    Edit5 = addMoneyEdit(QStringLiteral("Edit5"), QStringLiteral("库存单价"));
    Edit6 = addMoneyEdit(QStringLiteral("Edit6"), QStringLiteral("所需积分"));
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit4, Edit5, Edit6})
        e->setMinimumWidth(220);
    // A new gift keeps everything but its code.
    for (QWidget *w : std::initializer_list<QWidget *>{Edit1, Edit3, Edit4, Edit5, Edit6})
        keepOnAdd(w);
    // Only Edit1 is marked Required, with the message for an empty ppgg; the three MoneyEdit
    // fields are bound as Money.
    setRecord(&DM1->AQzp1, {
                               {Edit1, QStringLiteral("ppgg"), FieldKind::Required, QStringLiteral("品名规格型号不可为空！")},
                               {Edit2, QStringLiteral("txm")},
                               {Edit3, QStringLiteral("dw")},
                               {Edit4, QStringLiteral("sl"), FieldKind::Money},
                               {Edit5, QStringLiteral("jg"), FieldKind::Money},
                               {Edit6, QStringLiteral("jfjs"), FieldKind::Money},
                           });
}

void TFtjzp1::prepareAdd()
{
    setWindowTitle(QStringLiteral("新增赠品资料"));
    setMode(Mode::Add);
    Edit1->clear();
    // The code reads "无" rather than empty, which is the same value the textChanged handler
    // restores.
    Edit2->setText(QStringLiteral("无"));
    Edit3->clear();
    for (MoneyEdit *e : {Edit4, Edit5, Edit6})
        e->setText(QStringLiteral("0"));
}

void TFtjzp1::prepareEdit()
{
    setWindowTitle(QStringLiteral("修改赠品资料"));
    setMode(Mode::Edit);
    loadFields();
}

void TFtjzp1::runAdd(QWidget *parent)
{
    // The dialog lives on the stack, so it is destroyed when runAdd returns after Modal::exec.
    TFtjzp1 d(parent);
    d.prepareAdd();
    Modal::exec(d);
}

void TFtjzp1::runEdit(QWidget *parent)
{
    TFtjzp1 d(parent);
    d.prepareEdit();
    Modal::exec(d);
}

Money TFtjzp1::stockValue(Money sl, Money jg)
{
    // The product of quantity and price goes through rounded2; for example, 3 at 2.50 gives 7.50.
    // save reports an invalid result as overflow.
    return (sl * jg).rounded2();
}

void TFtjzp1::chooseUnit()
{
    TFdw1::run(this, QStringLiteral("tjzp"));
}

void TFtjzp1::save()
{
    FieldValues values;
    // A failed read ends the save with nothing written.
    if (!readFields(values))
        return;
    const Money sl = values.value(QStringLiteral("sl")).toMoney();
    // Only zero is refused here; a negative quantity passes on to the stock value.
    if (sl.isZero()) {
        Msg::info(this, QStringLiteral("数量不可为0！"));
        Edit4->setFocus();
        return;
    }
    const Money je = stockValue(sl, values.value(QStringLiteral("jg")).toMoney());
    // An invalid je is reported as overflow, and focus goes to the price field.
    if (!je.isValid()) {
        Msg::info(this, Money::errorText(Money::ParseError::Overflow));
        Edit5->setFocus();
        return;
    }
    // An edit that leaves the quantity and the unit price as shown leaves the
    // stock value as the exchanges keep it.
    const Dataset *row = record();
    // je is written on add, when there is no current row, or when sl or jg differs from the row.
    // For example, changing only the points jfjs keeps the stored je.
    if (isAdd() || !row || sl != row->money(QStringLiteral("sl"))
        || values.value(QStringLiteral("jg")).toMoney() != row->money(QStringLiteral("jg")))
        values.insert(QStringLiteral("je"), je);
    // A refusal from uniqueOnAdd (table zp with txm, ppgg and dw) or a failed writeRecord ends the
    // save before the list is refreshed.
    if (!uniqueOnAdd(QStringLiteral("zp"), {QStringLiteral("txm"), QStringLiteral("ppgg"), QStringLiteral("dw")},
                     QStringLiteral("商品不可重复！"))
        || !writeRecord(values))
        return;
    // The list is refreshed only while it is open; its panels are summed again from the rows it
    // holds.
    if (TFzp1 *list = TFzp1::instance())
        list->showTotals();
    finishSave();
}

bool TFtjzp1::eventFilter(QObject *watched, QEvent *event)
{
    // Only a double click on Edit3 is taken here; every other event goes to EditDialog.
    if (watched == Edit3 && event->type() == QEvent::MouseButtonDblClick) {
        chooseUnit();
        return true;
    }
    return EditDialog::eventFilter(watched, event);
}
