/*
 * Builds the payments list and the receipts list, along with their add/edit dialog. Both are
 * driven by a Debts::Side that picks the dataset, the columns, the captions and the report caller.
 * The list opens on today's rows and keeps the total of je in panel 2. Its toolbar, pop-up menu
 * and double click open the dialog, or un-audit and delete rows through the Debts functions on
 * DM1->ADOC1. The dialog reads the row that is current in the same dataset the list shows, looks
 * up the outstanding amount whenever the debt number changes, checks and writes through Debts, and
 * then asks the parent list to show the saved row.
 */
#include "Usettle.h"

#include "Ucxfkfx1.h"
#include "Udebt.h"
#include "Ufinance.h"
#include "accounts/accountsqueries.h"
#include "core/clock.h"
#include "db/datamodule.h"
#include "records/Uyg2.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "widgets/formparts.h"
#include "widgets/listquery.h"
#include "widgets/look.h"
#include "widgets/modal.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QAction>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using Debts::Side;

namespace {

// List and dialog both go through this, so the dialog's prepareEdit reads the very row the list
// has current, and showSavedRow refreshes the dataset the list displays.
Dataset &settlementQuery(Side side)
{
    return side == Side::Payable ? DM1->AQfkfx1 : DM1->AQskfx1;
}

// The first three columns are centred and common to both sides. The middle differs: payable adds
// ghs and je (7 columns in all), receivable adds hybm, hymc and je (8 columns). jsr and bz always
// come last.
QList<GridColumn> settlementColumns(Side side)
{
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    QList<GridColumn> cols{{QStringLiteral("shbj"), QStringLiteral("审核"), centre},
                           {QStringLiteral("rq"), QStringLiteral("日期"), centre},
                           {QStringLiteral("dh"), QStringLiteral("欠款单号"), centre}};
    if (side == Side::Payable) {
        cols << GridColumn{QStringLiteral("ghs"), QStringLiteral("厂商")}
             << GridColumn{QStringLiteral("je"), QStringLiteral("付款金额")};
    } else {
        cols << GridColumn{QStringLiteral("hybm"), QStringLiteral("会员卡号")}
             << GridColumn{QStringLiteral("hymc"), QStringLiteral("会员姓名")}
             << GridColumn{QStringLiteral("je"), QStringLiteral("收款金额")};
    }
    cols << GridColumn{QStringLiteral("jsr"), QStringLiteral("经办人")}
         << GridColumn{QStringLiteral("bz"), QStringLiteral("备注")};
    return cols;
}

} // namespace

// ---------------------------------------------------------------- list

SettlementList::SettlementList(Side side, QWidget *parent) : ListWindow(&settlementQuery(side), parent), m_side(side)
{
    setWindowTitle(isPayable() ? QStringLiteral("本店还款（采购付款）") : QStringLiteral("顾客还款（销售收款）"));
    // Each entry pairs a toolbar button name and caption with its slot, so the loop below creates
    // and connects the buttons in table order.
    struct Button
    {
        const char *name;
        const char *caption;
        void (SettlementList::*slot)();
    };
    const Button buttons[] = {
        {"SB33", "反审", &SettlementList::unauditRow}, {"SB44", "新增", &SettlementList::addRow},
        {"SB55", "修改", &SettlementList::editRow},    {"SB66", "删除", &SettlementList::deleteRow},
        {"SB77", "查询", &SettlementList::queryRows},  {"SB88", "打印", &SettlementList::printRows},
        {"SB99", "导出", &SettlementList::exportGrid},
    };
    // Captions are narrow UTF-8 literals, so they go through fromUtf8, while the ASCII button
    // names use fromLatin1.
    for (const Button &b : buttons)
        connect(addButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption)), &QToolButton::clicked, this,
                b.slot);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    addRedLegend(isPayable() ? QStringLiteral("付款＜0：采购退款（厂商退款）")
                             : QStringLiteral("收款＜0：销售退款（本店退款）"));
    connect(addPopupAction(QStringLiteral("N1"), QStringLiteral("删除")), &QAction::triggered, this,
            &SettlementList::deleteRow);
    connect(addPopupAction(QStringLiteral("N2"), QStringLiteral("反审核")), &QAction::triggered, this,
            &SettlementList::unauditRow);
    connect(grid(), &DataGrid::rowDoubleClicked, this, &SettlementList::editRow);

    grid()->setColumns(settlementColumns(side));
    // Audited state styles the rows; the extra predicate flags any row whose je is negative, which
    // are the refunds named in the red legend.
    grid()->setRowStyle(RowStyles::auditedList(
        [](const Dataset &ds, int row) { return RowStyles::anyNegative(ds, row, {QStringLiteral("je")}); }));
    setPanels(5, {60, 20, 120, 20});
    // Panel 0 holds the label, panel 2 the running total (starting at "0") and panel 4 the note
    // about today's data.
    setPanelText(0, QStringLiteral("总计"));
    setPanelText(2, QStringLiteral("0"));
    setPanelText(4, QStringLiteral("默认显示当天数据"));
    // ListWindow calls this recount hook, so panel 2 follows whatever rows the dataset holds after
    // a refresh.
    setRecount([this] { showTotal(); });
    openToday();
    grid()->fitColumns();
}

void SettlementList::openToday()
{
    // settlementsOf returns the SQL lines and bindings for this side, restricted to today's date
    // text; the total is recomputed after the run.
    const auto s = AccountsQueries::settlementsOf(m_side, ListQuery::dateText(Clock::today()));
    ListQuery::run(*dataset(), s.lines, s.bindings);
    showTotal();
}

void SettlementList::showTotal()
{
    setPanelMoney(2, ListQuery::sumShown(*dataset(), QStringLiteral("je")));
}

void SettlementList::unauditRow()
{
    // The first lambda reports whether the current row's shbj is already Debts::Unaudited. The
    // second un-audits the row by id and turns the Debts::Result into an empty QString on success
    // or the error text on failure.
    unauditCurrent([this] { return dataset()->text(QStringLiteral("shbj")) == Debts::Unaudited; },
                   [this](qint64 id) {
                       const Debts::Result r = Debts::unaudit(DM1->ADOC1, m_side, id);
                       return r.ok() ? QString() : r.error;
                   });
}

void SettlementList::addRow()
{
    // The dialog lives on the stack for the modal run only; a successful save reaches the list
    // through showSavedRow, not through this method.
    SettlementDialog d(m_side, this);
    d.prepareAdd();
    Modal::exec(d);
}

void SettlementList::editRow()
{
    // Only a row whose shbj equals Debts::Unaudited may be edited, so an audited row has to be
    // un-audited first.
    if (!requireUnaudited([this] { return dataset()->text(QStringLiteral("shbj")) == Debts::Unaudited; }))
        return;
    SettlementDialog d(m_side, this);
    // prepareEdit copies the list's current row, so the cursor must not move between the check
    // above and this call.
    d.prepareEdit();
    Modal::exec(d);
}

void SettlementList::deleteRow()
{
    // The row goes only after confirmation; Debts::removeSettlement reports failure as error text,
    // in the same convention as unauditRow.
    removeCurrent(QStringLiteral("确定要删除么？"), [this](qint64 id) {
        const Debts::Result r = Debts::removeSettlement(DM1->ADOC1, m_side, id);
        return r.ok() ? QString() : r.error;
    });
}

void SettlementList::queryRows()
{
    // One query dialog serves both sides, and the mode string tells it which. The total is
    // refreshed only when the dialog is accepted.
    TFcxfkfx1 d(this);
    d.setMode(isPayable() ? QStringLiteral("fkfx") : QStringLiteral("skfx"));
    if (Modal::exec(d) == QDialog::Accepted)
        showTotal();
}

void SettlementList::printRows()
{
    if (!requirePrintable())
        return;
    // The report gets panel 2's text, the displayed total of je, alongside the dataset.
    ReportForms::preview(isPayable() ? ReportForms::Caller::TFfkfx1 : ReportForms::Caller::TFskfx1, *dataset(),
                         {panelText(2)}, this);
}

void SettlementList::exportGrid()
{
    GridExport::exportList(*this);
}

// ---------------------------------------------------------------- dialog

SettlementDialog::SettlementDialog(Side side, QWidget *parent) : EditDialog(parent), m_side(side)
{
    // p chooses the object name, the captions, the width of Edit1 and whether the member name
    // field Edit7 exists.
    const bool p = isPayable();
    setObjectName(p ? QStringLiteral("TFtjfkfx1") : QStringLiteral("TFtjskfx1"));

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    addRow(QStringLiteral("　　日期"), DateTimePicker1);

    Edit1 = FormParts::readOnlyEdit(this, QStringLiteral("Edit1"));
    Look::pickerFilled(Edit1);
    // Receivables share the row with Edit7, hence the narrower 110 against 240.
    Edit1->setMinimumWidth(p ? 240 : 110);
    // Edit7 stays null on the payable side; every later use either tests it or sits in a
    // receivable-only branch.
    Edit7 = nullptr;
    SpeedButton1 = FormParts::pickButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("选择欠款帐单"));
    if (p) {
        addRow(QStringLiteral("　　厂商"), FormParts::inRow(this, {Edit1, SpeedButton1}), false);
    } else {
        Edit7 = FormParts::readOnlyEdit(this, QStringLiteral("Edit7"));
        addRow(QStringLiteral("　　会员"), FormParts::inRow(this, {Edit1, Edit7, SpeedButton1}), false);
    }
    // The chain runs Edit1, Edit7 when present, Edit4, Edit5.
    addToChain(Edit1);
    if (Edit7)
        addToChain(Edit7);
    Edit2 = FormParts::readOnlyEdit(this, QStringLiteral("Edit2"));
    addRow(QStringLiteral("　　单号"), Edit2);
    Edit3 = FormParts::readOnlyEdit(this, QStringLiteral("Edit3"));
    addRow(p ? QStringLiteral("　应付款") : QStringLiteral("　应收款"), Edit3);

    Edit4 = new MoneyEdit(this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    // Negative amounts are allowed because, as the red note says, a payment or receipt below zero
    // is a refund.
    Edit4->setAllowNegative(true);
    auto *note = new QLabel(p ? QStringLiteral("付款＜0：退款") : QStringLiteral("收款＜0：退款"), this);
    note->setStyleSheet(QStringLiteral("color: #c00000;"));
    addRow(p ? QStringLiteral("本次付款") : QStringLiteral("本次收款"), FormParts::inRow(this, {Edit4, note}), false);
    addToChain(Edit4);

    Edit5 = FormParts::readOnlyEdit(this, QStringLiteral("Edit5"));
    Look::pickerFilled(Edit5);
    SpeedButton2 = FormParts::pickButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("选择经办人"));
    addRow(QStringLiteral("　经办人"), FormParts::inRow(this, {Edit5, SpeedButton2}), false);
    addToChain(Edit5);
    Edit6 = addLineEdit(QStringLiteral("Edit6"), QStringLiteral("　　备注"));

    saveButton()->setText(QStringLiteral("保存"));
    // The date and the handler are the fields marked to be kept between adds; save resets the debt
    // and the amount itself.
    keepOnAdd(DateTimePicker1);
    keepOnAdd(Edit5);

    connect(SpeedButton1, &QToolButton::clicked, this, &SettlementDialog::pickDebt);
    connect(SpeedButton2, &QToolButton::clicked, this, &SettlementDialog::pickHandler);
    // Every change to Edit2, whether from the picker, prepareEdit or a clear, recomputes the
    // outstanding amount in Edit3.
    connect(Edit2, &QLineEdit::textChanged, this, &SettlementDialog::showOwed);
    // Enter in the supplier or member field goes straight to the amount once a debt number is
    // filled in, and opens the debt picker otherwise.
    const auto toAmountOrPick = [this] {
        if (!trimmed(Edit2).isEmpty())
            Edit4->setFocus();
        else
            pickDebt();
    };
    setEnterAction(Edit1, toAmountOrPick);
    if (Edit7)
        setEnterAction(Edit7, toAmountOrPick);
    // Enter on an empty handler opens the staff picker; with a handler filled in, it moves on
    // along the chain.
    setEnterAction(Edit5, [this] {
        if (!trimmed(Edit5).isEmpty())
            enterFrom(Edit5);
        else
            pickHandler();
    });
    // Edit7 is null for payables, so the null check skips it.
    for (QLineEdit *e : {Edit1, Edit7, Edit5})
        if (e)
            e->installEventFilter(this);
}

bool SettlementDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on these read-only fields opens the matching picker; returning true stops the
    // event from going further.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit1 || (Edit7 && watched == Edit7)) {
            pickDebt();
            return true;
        }
        if (watched == Edit5) {
            pickHandler();
            return true;
        }
    }
    return EditDialog::eventFilter(watched, event);
}

void SettlementDialog::prepareAdd()
{
    setWindowTitle(isPayable() ? QStringLiteral("新增本店还款") : QStringLiteral("新增顾客还款"));
    setMode(Mode::Add);
    clearFields();
    // Edit2 and Edit5 are cleared here explicitly, Edit5 despite keepOnAdd, so a freshly prepared
    // dialog starts with no debt and no handler.
    Edit2->clear();
    Edit5->clear();
    DateTimePicker1->setDate(Clock::today());
    Edit4->setText(QStringLiteral("0"));
    // Clearing an Edit2 that is already empty emits no textChanged, so this explicit call is what
    // guarantees that Edit3 shows "0".
    showOwed();
}

void SettlementDialog::prepareEdit()
{
    setWindowTitle(isPayable() ? QStringLiteral("修改付款") : QStringLiteral("修改收款"));
    setMode(Mode::Edit);
    const Dataset &q = settlementQuery(m_side);
    m_id = q.id();
    DateTimePicker1->setDate(QDate::fromString(q.text(QStringLiteral("rq")), QStringLiteral("yyyy-MM-dd")));
    if (isPayable()) {
        Edit1->setText(q.text(QStringLiteral("ghs")));
    } else {
        Edit1->setText(q.text(QStringLiteral("hybm")));
        Edit7->setText(q.text(QStringLiteral("hymc")));
    }
    // Setting Edit2 fires textChanged, so showOwed fills Edit3 with the amount the debt owes now,
    // not with a stored figure.
    Edit2->setText(q.text(QStringLiteral("dh")));
    Edit4->setText(q.money(QStringLiteral("je")).toShort());
    Edit5->setText(q.text(QStringLiteral("jsr")));
    Edit6->setText(q.text(QStringLiteral("bz")));
}

void SettlementDialog::showOwed()
{
    const QString dh = Edit2->text();
    // An empty number shows "0" without touching the database; any other text, untrimmed, is
    // looked up through Debts::owed.
    Edit3->setText(dh.isEmpty() ? QStringLiteral("0") : Debts::owed(DM1->ADOC1, m_side, dh).toShort());
}

void SettlementDialog::pickDebt()
{
    DebtPicker picker(m_side, this);
    // Choosing a debt copies the supplier, or the member's card and name, plus the debt number,
    // and refreshes the outstanding amount.
    picker.setOnChosen([this](Dataset &q) {
        if (isPayable()) {
            Edit1->setText(q.text(QStringLiteral("ghs")));
        } else {
            Edit1->setText(q.text(QStringLiteral("hybm")));
            Edit7->setText(q.text(QStringLiteral("hymc")));
        }
        Edit2->setText(q.text(QStringLiteral("dh")));
        showOwed();
    });
    // Focus moves to the amount when the picker is accepted, and also after a cancel if a debt
    // number is already present.
    if (Modal::exec(picker) == QDialog::Accepted || !trimmed(Edit2).isEmpty())
        Edit4->setFocus();
}

void SettlementDialog::pickHandler()
{
    TFyg2::pick(this, isPayable() ? QStringLiteral("tjfkfx") : QStringLiteral("tjskfx"));
}

void SettlementDialog::save()
{
    // An invalid result means readAmountField has already shown its message and focused Edit4, so
    // the save just stops.
    const Money je = Finance::readAmountField(this, Edit4);
    if (!je.isValid())
        return;
    const QString dh = trimmed(Edit2);
    // What the debt owes now, from the database.
    const Money owed = dh.isEmpty() ? Money() : Debts::owed(DM1->ADOC1, m_side, dh);
    // Edit3 is rewritten so the user sees the same outstanding figure that the check below uses.
    Edit3->setText(owed.toShort());
    const Debts::SettleVerdict v = Debts::checkSettlement(dh, owed, je, trimmed(Edit5));
    // Each verdict decides where focus lands: NothingOwed goes to Edit3, ZeroAmount to Edit4,
    // NoHandler to Edit5, and every other failure to Edit1.
    if (v != Debts::SettleVerdict::Ok) {
        Msg::info(this, Debts::message(m_side, v));
        QWidget *focus = Edit1;
        if (v == Debts::SettleVerdict::NothingOwed)
            focus = Edit3;
        else if (v == Debts::SettleVerdict::ZeroAmount)
            focus = Edit4;
        else if (v == Debts::SettleVerdict::NoHandler)
            focus = Edit5;
        focus->setFocus();
        return;
    }
    const Debts::Settlement s{ListQuery::dateText(DateTimePicker1->date()), dh, je, trimmed(Edit5), trimmed(Edit6)};
    // Passing id 0 means insert; in edit mode the row id captured by prepareEdit is updated.
    const Debts::Result r = Debts::settle(DM1->ADOC1, m_side, s, isAdd() ? 0 : m_id);
    if (!r.ok()) {
        Msg::warn(this, r.error);
        return;
    }
    // The parent list is asked to show the row with the returned id in this side's dataset.
    ListWindow::showSavedRow(parentWidget(), settlementQuery(m_side), r.id);
    // After an add, the debt number and the amount are reset for the next entry while the date and
    // the handler stay. Clearing Edit2 triggers showOwed through the signal, and the explicit call
    // covers an Edit2 that was already empty.
    if (isAdd()) {
        finishSave();
        Edit2->clear();
        Edit4->setText(QStringLiteral("0"));
        showOwed();
        Edit1->setFocus();
    } else {
        finishSave();
    }
}
