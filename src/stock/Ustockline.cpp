/*
 * The editing dialog for one purchase line or one stock movement. Its kind picks the labels, the
 * pickers' mark and whether the price can be typed. Callers must run `prepareAdd` or `prepareEdit`
 * before showing it, since these set the mode, `m_id`, the fields and the `sao` mark. Typing a
 * code calls `lookup`, which fills name, unit, category and price only while `sao` reads "sao".
 * The goods picker and `prepareEdit` switch it to "xuan", and focusing the code field switches it
 * back. `save` normalises the money fields, validates through `StockChecks`, posts through
 * `StockPosting`, and passes the new id to the after-save callback before finishing.
 */
#include "Ustockline.h"

#include "Urklx1.h"
#include "core/clock.h"
#include "db/datamodule.h"
#include "records/Ughs2.h"
#include "records/Usp2.h"
#include "records/Uyg2.h"
#include "stock/stockchecks.h"
#include "stock/stockposting.h"
#include "widgets/formparts.h"
#include "widgets/look.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The field stretches with factor 1 and the optional button and extra widget follow at their
// natural size. Zero margins keep the row aligned with the plain rows.
QWidget *withButton(QWidget *parent, QWidget *field, QWidget *button, QWidget *extra = nullptr)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(field, 1);
    if (button)
        h->addWidget(button);
    if (extra)
        h->addWidget(extra);
    return row;
}

QString mark(StockLineDialog::Kind kind)
{
    // This mark is passed to every picker: "tjcg" for a purchase, "tjrk" for a movement.
    return kind == StockLineDialog::Kind::Purchase ? QStringLiteral("tjcg") : QStringLiteral("tjrk");
}

} // namespace

StockLineDialog::StockLineDialog(Kind kind, QWidget *parent) : EditDialog(parent), m_kind(kind)
{
    const bool purchase = kind == Kind::Purchase;
    setObjectName(purchase ? QStringLiteral("TFtjcg1") : QStringLiteral("TFtjrk1"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit1 = FormParts::readOnlyEdit(this, QStringLiteral("Edit1"));
    Edit2 = FormParts::readOnlyEdit(this, QStringLiteral("Edit2"));
    Look::pickerFilled(Edit1);
    Look::pickerFilled(Edit2);
    Edit4 = new QLineEdit(this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit5 = FormParts::readOnlyEdit(this, QStringLiteral("Edit5"));
    Edit6 = FormParts::readOnlyEdit(this, QStringLiteral("Edit6"));
    Edit6->setMaximumWidth(70);
    Edit7 = new MoneyEdit(this);
    Edit7->setObjectName(QStringLiteral("Edit7"));
    // Only a purchase price can be typed. A movement price is filled by `lookup` from the goods'
    // `kcjg`, or by `prepareEdit` from the row.
    Edit7->setReadOnly(!purchase);
    Edit8 = new MoneyEdit(this);
    Edit8->setObjectName(QStringLiteral("Edit8"));
    // A negative quantity is allowed and stands for a return or a stock decrease (see the red
    // note), so the amount may be negative too.
    Edit8->setAllowNegative(true);
    Edit9 = new MoneyEdit(this);
    Edit9->setObjectName(QStringLiteral("Edit9"));
    Edit9->setAllowNegative(true);
    Edit9->setReadOnly(true);
    Edit10 = new QLineEdit(this);
    Edit10->setObjectName(QStringLiteral("Edit10"));
    lb = new QLineEdit(this);
    lb->setObjectName(QStringLiteral("lb"));
    // The hidden `lb` carries the goods category from `lookup` or from the edited row through to
    // `save`.
    lb->hide();
    sao = addMark(QStringLiteral("sao"), QStringLiteral("sao"));

    SpeedButton1 = FormParts::pickButton(this, QStringLiteral("SpeedButton1"),
                               purchase ? QStringLiteral("选择厂商") : QStringLiteral("选择原因"));
    SpeedButton2 = FormParts::pickButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("选择经办人"));
    SpeedButton3 = FormParts::pickButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("选择商品"));
    auto *note = new QLabel(purchase ? QStringLiteral("数量＜0：采购退货") : QStringLiteral("数量＜0：减少库存"), this);
    note->setStyleSheet(QStringLiteral("color: #c00000;"));

    addRow(QStringLiteral("　　日期"), DateTimePicker1);
    addRow(purchase ? QStringLiteral("　　厂商") : QStringLiteral("异动原因"), withButton(this, Edit1, SpeedButton1),
           false);
    addToChain(Edit1);
    addRow(QStringLiteral("　经办人"), withButton(this, Edit2, SpeedButton2), false);
    addToChain(Edit2);
    addRow(QStringLiteral("　　编码"), withButton(this, Edit4, SpeedButton3), false);
    addToChain(Edit4);
    addRow(QStringLiteral("商品名称"), Edit5);
    addRow(purchase ? QStringLiteral("采购单价") : QStringLiteral("异动单价"), Edit7);
    addRow(purchase ? QStringLiteral("采购数量") : QStringLiteral("异动数量"), withButton(this, Edit8, Edit6, note),
           false);
    addToChain(Edit8);
    addRow(purchase ? QStringLiteral("采购金额") : QStringLiteral("异动金额"), Edit9);
    addRow(QStringLiteral("　　备注"), Edit10);
    for (QLineEdit *e : {Edit1, Edit2, Edit4, Edit5, Edit10})
        e->setMinimumWidth(240);
    // In add mode, date, supplier or reason, and handler stay filled from one saved line to the
    // next.
    keepOnAdd(DateTimePicker1);
    keepOnAdd(Edit1);
    keepOnAdd(Edit2);

    // Enter on an empty Edit1 or Edit2 opens its picker, and on a filled one moves on through
    // `enterFrom`.
    auto pickOrNext = [this](QLineEdit *field, void (StockLineDialog::*pick)()) {
        setEnterAction(field, [this, field, pick] {
            if (trimmed(field).isEmpty())
                (this->*pick)();
            else
                enterFrom(field);
        });
    };
    pickOrNext(Edit1, &StockLineDialog::pickWho);
    pickOrNext(Edit2, &StockLineDialog::pickHandler);
    // Enter on code or name opens the goods picker until a name is filled, then jumps to price.
    // For example, a typed code that `lookup` resolves fills Edit5, so the next Enter goes to
    // Edit7.
    for (QLineEdit *e : {Edit4, Edit5})
        setEnterAction(e, [this] {
            if (trimmed(Edit5).isEmpty())
                pickGoods();
            else
                Edit7->setFocus();
        });
    // Enter on quantity skips the read-only amount and goes straight to the remark.
    setEnterAction(Edit8, [this] { Edit10->setFocus(); });
    // The filter turns double clicks on these three fields into their pickers and watches focus on
    // the code field.
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Edit4)})
        w->installEventFilter(this);

    connect(SpeedButton1, &QToolButton::clicked, this, &StockLineDialog::pickWho);
    connect(SpeedButton2, &QToolButton::clicked, this, &StockLineDialog::pickHandler);
    connect(SpeedButton3, &QToolButton::clicked, this, &StockLineDialog::pickGoods);
    // Every text change of the code, including `setText` calls, runs `lookup`, which is why `sao`
    // has to be set before the code field is filled.
    connect(Edit4, &QLineEdit::textChanged, this, &StockLineDialog::lookup);
    connect(Edit7, &QLineEdit::textChanged, this, &StockLineDialog::recompute);
    connect(Edit8, &QLineEdit::textChanged, this, &StockLineDialog::recompute);
}

void StockLineDialog::prepareAdd()
{
    const bool purchase = m_kind == Kind::Purchase;
    setWindowTitle(purchase ? QStringLiteral("新增采购入库") : QStringLiteral("新增库存异动"));
    setMode(Mode::Add);
    // In add mode `m_id` is 0, and `save` picks add or save by `isAdd()`, not by this id.
    m_id = 0;
    sao->setText(QStringLiteral("sao"));
    DateTimePicker1->setDate(Clock::today());
    for (QLineEdit *e : {Edit1, Edit2, lb, Edit4, Edit5, Edit6, Edit10})
        e->clear();
    for (MoneyEdit *e : {Edit7, Edit8, Edit9})
        e->setText(QStringLiteral("0"));
}

void StockLineDialog::prepareEdit(const Dataset &row)
{
    const bool purchase = m_kind == Kind::Purchase;
    setWindowTitle(purchase ? QStringLiteral("修改采购入库") : QStringLiteral("修改库存异动"));
    setMode(Mode::Edit);
    m_id = row.id();
    // "xuan" is set before the fields are filled, so setting Edit4 does not start a lookup.
    // Otherwise the stored name, unit and price would be overwritten by the goods' current data.
    sao->setText(QStringLiteral("xuan"));
    // The date is parsed in the same yyyy-MM-dd form that `save` writes.
    DateTimePicker1->setDate(QDate::fromString(row.text(QStringLiteral("rq")), QStringLiteral("yyyy-MM-dd")));
    Edit1->setText(row.text(purchase ? QStringLiteral("ghs") : QStringLiteral("lx")));
    Edit2->setText(row.text(QStringLiteral("jsr")));
    lb->setText(row.text(QStringLiteral("lb")));
    Edit4->setText(row.text(QStringLiteral("txm")));
    Edit5->setText(row.text(QStringLiteral("ppgg")));
    Edit6->setText(row.text(QStringLiteral("dw")));
    // Setting Edit7 and Edit8 fires `recompute`, but Edit9 is set last from the row, so the stored
    // amount is what shows.
    Edit7->setText(row.text(QStringLiteral("jg")));
    Edit8->setText(row.text(QStringLiteral("sl")));
    Edit9->setText(row.text(QStringLiteral("je")));
    Edit10->setText(row.text(QStringLiteral("bz")));
}

void StockLineDialog::showEvent(QShowEvent *event)
{
    EditDialog::showEvent(event);
    // A new line starts at supplier or reason. An edited line starts at the code, since the other
    // fields are already filled.
    if (isAdd())
        Edit1->setFocus();
    else
        Edit4->setFocus();
}

bool StockLineDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit1)
            pickWho();
        else if (watched == Edit2)
            pickHandler();
        else if (watched == Edit4)
            pickGoods();
        // Returning true consumes the double click on these fields, so only the picker reacts to
        // it.
        if (watched == Edit1 || watched == Edit2 || watched == Edit4)
            return true;
    }
    // Entering the code field turns lookup back on after a picker set "xuan". A code typed after
    // picking goods is then looked up again.
    if (event->type() == QEvent::FocusIn && watched == Edit4)
        sao->setText(QStringLiteral("sao"));
    return EditDialog::eventFilter(watched, event);
}

void StockLineDialog::pickWho()
{
    if (m_kind == Kind::Purchase)
        TFghs2::pick(this, mark(m_kind));
    else
        TFrklx1::pick(this);
}

void StockLineDialog::pickHandler()
{
    TFyg2::pick(this, mark(m_kind));
}

void StockLineDialog::pickGoods()
{
    sao->setText(QStringLiteral("xuan"));
    TFsp2::run(this, mark(m_kind));
}

void StockLineDialog::lookup()
{
    // Lookup is skipped while `sao` is not "sao" or when there is no data module.
    if (sao->text() != QLatin1String("sao") || !DM1)
        return;
    const auto g = StockPosting::goodsByCode(DM1->ADOC1, Edit4->text());
    // An unknown code clears name, unit and category and shows an empty `Money()` price. A
    // purchase takes the goods' `jj` as its price, a movement its `kcjg`.
    lb->setText(g ? g->lb : QString());
    Edit5->setText(g ? g->ppgg : QString());
    Edit6->setText(g ? g->dw : QString());
    const Money price = g ? (m_kind == Kind::Purchase ? g->jj : g->kcjg) : Money();
    Edit7->setText(price.toShort());
}

void StockLineDialog::recompute()
{
    // A lone "-" while a negative quantity is being typed shows amount 0 instead of being parsed.
    if (Edit8->text().trimmed() == QLatin1String("-")) {
        Edit9->setText(QStringLiteral("0"));
        return;
    }
    // Both texts are normalised and parsed, multiplied and rounded: price 2.5 by quantity -3 gives
    // "-7.50". An invalid product shows "0".
    const Money amount = (Money::parse(StockChecks::savedText(Edit7->text()))
                          * Money::parse(StockChecks::savedText(Edit8->text())))
                             .rounded2();
    Edit9->setText(amount.isValid() ? amount.toFixed2() : QStringLiteral("0"));
}

void StockLineDialog::save()
{
    // The money fields are rewritten first, so the values parsed below are the same texts the
    // dialog shows.
    for (MoneyEdit *e : {Edit7, Edit8, Edit9})
        e->setText(StockChecks::savedText(e->text()));
    StockPosting::Line line;
    line.rq = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    line.who = trimmed(Edit1);
    line.jsr = trimmed(Edit2);
    line.lb = trimmed(lb);
    line.txm = trimmed(Edit4);
    line.ppgg = trimmed(Edit5);
    line.dw = trimmed(Edit6);
    line.bz = trimmed(Edit10);
    line.jg = Money::parse(Edit7->text());
    line.sl = Money::parse(Edit8->text());

    const bool purchase = m_kind == Kind::Purchase;
    const StockChecks::Verdict v = purchase ? StockChecks::purchase(line.who, line.jsr, line.ppgg, line.jg, line.sl)
                                            : StockChecks::movement(line.who, line.jsr, line.ppgg, line.jg, line.sl);
    if (!v.ok()) {
        Msg::info(this, v.message);
        using F = StockChecks::Field;
        // The verdict's field picks the focus: Who goes to Edit1, Jsr to Edit2, Code to Edit4, and
        // any other field to Edit8.
        QWidget *focus = v.focus == F::Who ? Edit1 : v.focus == F::Jsr ? Edit2 : v.focus == F::Code ? Edit4 : Edit8;
        focus->setFocus();
        return;
    }

    Connection &c = DM1->ADOC1;
    using namespace StockPosting;
    // Kind and mode select one of four postings, and an edit uses the `m_id` taken in
    // `prepareEdit`.
    const Result r = purchase ? (isAdd() ? addPurchase(c, line) : savePurchase(c, m_id, line))
                              : (isAdd() ? addMovement(c, line) : saveMovement(c, m_id, line));
    if (!r.ok()) {
        // An `Invalid` status is a rule refusal shown as information; any other failure is shown
        // as a warning.
        if (r.status == Status::Invalid)
            Msg::info(this, r.error);
        else
            Msg::warn(this, r.error);
        return;
    }
    // The callback runs before `finishSave`, so the list already shows the saved row when the
    // dialog moves on.
    if (m_afterSave)
        m_afterSave(r.id);
    if (isAdd()) {
        // Category and unit are cleared by hand for the next line, and focus returns to the code
        // field. The fields named in `keepOnAdd` stay filled.
        for (QLineEdit *e : {lb, Edit6})
            e->clear();
        finishSave();
        Edit4->setFocus();
    } else {
        finishSave();
    }
}
