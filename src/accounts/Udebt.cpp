/*
 * A list window, an add/edit dialog and a picker for the debts of one side, payable or receivable.
 * DebtList and DebtDialog share the side's dataset in DM1. The dialog's edit mode reads the list's
 * current row from it. After a save the dialog refreshes that dataset, moves to the saved id and
 * asks its parent, when that is a DebtList, to redo the total. A number is peeked from DocNumbers
 * before the add dialog opens and again after each add. The picker works on a dataset of its own,
 * on the side's debt table.
 */
#include "Udebt.h"

#include "Ucxyffx1.h"
#include "Ufinance.h"
#include "accounts/accountsqueries.h"
#include "core/clock.h"
#include "db/datamodule.h"
#include "db/docnumbers.h"
#include "members/Ukh2.h"
#include "records/Ughs2.h"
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
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using Debts::Side;

namespace {

// Payables use AQyffx1 and receivables AQysfx1; TFcxyffx1 runs its searches into these same
// datasets, so its results appear in the list.
Dataset &debtQuery(Side side)
{
    return side == Side::Payable ? DM1->AQyffx1 : DM1->AQysfx1;
}

// Payables get 6 columns (date, number, supplier, amount, handler, remark). Receivables get 7,
// with card number and member name in place of the supplier. The picker reuses these columns with
// `qk` retitled.
QList<GridColumn> debtColumns(Side side)
{
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    QList<GridColumn> cols{{QStringLiteral("rq"), QStringLiteral("日期"), centre},
                           {QStringLiteral("dh"), QStringLiteral("单号"), centre}};
    if (side == Side::Payable) {
        cols << GridColumn{QStringLiteral("ghs"), QStringLiteral("厂商")}
             << GridColumn{QStringLiteral("qk"), QStringLiteral("应付金额")};
    } else {
        cols << GridColumn{QStringLiteral("hybm"), QStringLiteral("会员卡号")}
             << GridColumn{QStringLiteral("hymc"), QStringLiteral("会员姓名")}
             << GridColumn{QStringLiteral("qk"), QStringLiteral("应收金额")};
    }
    cols << GridColumn{QStringLiteral("jsr"), QStringLiteral("经办人")}
         << GridColumn{QStringLiteral("bz"), QStringLiteral("备注")};
    return cols;
}

// A row is drawn red when its `qk` is negative, the reversed debts the legend explains.
bool negativeDebt(const Dataset &ds, int row)
{
    return RowStyles::anyNegative(ds, row, {QStringLiteral("qk")});
}

DocNumbers::Kind kindOf(Side side)
{
    return side == Side::Payable ? DocNumbers::Kind::YF : DocNumbers::Kind::YS;
}

// A field with its picker button on one row.
QWidget *withButton(QWidget *parent, QWidget *field, QWidget *extra, QToolButton *button)
{
    // The field and the optional extra share the stretch equally, and the button keeps its natural
    // width; zero margins keep the row flush with the form's other fields.
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(field, 1);
    if (extra)
        h->addWidget(extra, 1);
    h->addWidget(button);
    return row;
}

} // namespace

// ---------------------------------------------------------------- list

DebtList::DebtList(Side side, QWidget *parent) : ListWindow(&debtQuery(side), parent), m_side(side)
{
    setWindowTitle(isPayable() ? QStringLiteral("本店欠款（采购应付）") : QStringLiteral("顾客欠款（销售应收）"));
    struct Button
    {
        const char *name;
        const char *caption;
        void (DebtList::*slot)();
    };
    // Each entry pairs a button's object name and caption with the slot its click runs; the loop
    // below makes every connection.
    const Button buttons[] = {
        {"SB44", "新增", &DebtList::addDebt},   {"SB55", "修改", &DebtList::editDebt},
        {"SB66", "删除", &DebtList::deleteDebt}, {"SB77", "查询", &DebtList::queryDebts},
        {"SB88", "打印", &DebtList::printDebts}, {"SB99", "导出", &DebtList::exportGrid},
    };
    for (const Button &b : buttons)
        connect(addButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption)), &QToolButton::clicked, this,
                b.slot);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    addRedLegend(isPayable() ? QStringLiteral("应付＜0：采购应退（厂商欠本店的款）")
                             : QStringLiteral("应收＜0：销售应退（本店欠顾客的款）"));
    // The pop-up delete runs the same slot as SB66, with the same checks.
    connect(addPopupAction(QStringLiteral("N1"), QStringLiteral("删除")), &QAction::triggered, this,
            &DebtList::deleteDebt);
    connect(grid(), &DataGrid::rowDoubleClicked, this, &DebtList::editDebt);

    grid()->setColumns(debtColumns(side));
    grid()->setRowStyle(RowStyles::redWhen(negativeDebt));
    setPanels(5, {60, 20, 120, 20});
    // Panel 0 labels the total, panel 2 holds the figure that showTotal writes, and panel 4 notes
    // that the window opens on all rows.
    setPanelText(0, QStringLiteral("总计"));
    setPanelText(2, QStringLiteral("0"));
    setPanelText(4, QStringLiteral("默认显示全部数据"));
    setRecount([this] { showTotal(); });
    // Rows are loaded before fitColumns runs.
    openAll();
    grid()->fitColumns();
}

void DebtList::openAll()
{
    // The all-debts statement is run with no bindings; the total follows the new rows.
    ListQuery::run(*dataset(), AccountsQueries::debts(m_side).lines);
    showTotal();
}

void DebtList::showTotal()
{
    // The sum runs over the rows shown, so negative amounts lower it.
    setPanelMoney(2, ListQuery::sumShown(*dataset(), QStringLiteral("qk")));
}

void DebtList::addDebt()
{
    Connection &c = DM1->ADOC1;
    const QDate today = Clock::today();
    QString error;
    // The number is only peeked here, not reserved; save may store the debt under another number.
    const auto number = DocNumbers::peek(c, kindOf(m_side), today, &error);
    // The list shows the debts entered today, as the numbering read them.
    const auto entered = AccountsQueries::debtsEnteredOn(m_side, ListQuery::dateText(today));
    // The list is switched to today's entries before the number is checked, so it changes even
    // when no dialog opens.
    ListQuery::run(*dataset(), entered.lines, entered.bindings);
    showTotal();
    if (!number) {
        // If peek fails without giving an error, the operator sees DocNumbers::LimitMessage
        // instead.
        Msg::warn(this, error.isEmpty() ? DocNumbers::LimitMessage : error);
        return;
    }
    DebtDialog d(m_side, this);
    d.prepareAdd(*number);
    Modal::exec(d);
}

void DebtList::editDebt()
{
    // prepareEdit reads the list's current row, so an empty list stops here.
    if (!requireRows())
        return;
    DebtDialog d(m_side, this);
    d.prepareEdit();
    Modal::exec(d);
}

void DebtList::deleteDebt()
{
    if (!requireRows(QStringLiteral("没有数据可删除，请先查询！")))
        return;
    if (!Msg::ask(this, QStringLiteral("确定要删除么？")))
        return;
    // remove acts on the dataset's current row; the total is recomputed whether or not it
    // succeeded.
    if (!dataset()->remove())
        Msg::warn(this, dataset()->lastError());
    showTotal();
}

void DebtList::queryDebts()
{
    TFcxyffx1 d(this);
    d.setMode(isPayable() ? QStringLiteral("yffx") : QStringLiteral("ysfx"));
    // The query dialog runs its search into this list's dataset before accepting, so the total is
    // redone only for an accepted search.
    if (Modal::exec(d) == QDialog::Accepted)
        showTotal();
}

void DebtList::printDebts()
{
    if (!requireRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    // The report gets the total as panel 2 shows it.
    ReportForms::preview(isPayable() ? ReportForms::Caller::TFyffx1 : ReportForms::Caller::TFysfx1, *dataset(),
                         {panelText(2)}, this);
}

void DebtList::exportGrid()
{
    // Only an open dataset is required here, not one with rows.
    if (!requireOpen())
        return;
    GridExport::exportGrid(this, *grid(), windowTitle());
}

// ---------------------------------------------------------------- dialog

DebtDialog::DebtDialog(Side side, QWidget *parent) : EditDialog(parent), m_side(side)
{
    const bool p = isPayable();
    setObjectName(p ? QStringLiteral("TFtjyffx1") : QStringLiteral("TFtjysfx1"));
    const QString who = p ? QStringLiteral("厂商") : QStringLiteral("顾客");
    const QString what = p ? QStringLiteral("应付") : QStringLiteral("应收");
    const QStringList notes{QStringLiteral("说明：1、本功能用于记录本店跟%1间的欠款").arg(who),
                            QStringLiteral("2、%1表示欠款；%2款后，%1自动减少").arg(what, p ? QStringLiteral("付") : QStringLiteral("收")),
                            p ? QStringLiteral("3、应付＞0：本店欠厂商款；应付＜0：厂商欠本店款")
                              : QStringLiteral("3、应收＞0：顾客欠本店款；应收＜0：本店欠顾客款")};
    for (const QString &n : notes) {
        auto *l = new QLabel(n, this);
        l->setStyleSheet(QStringLiteral("color: #000080;"));
        form()->addRow(l);
    }

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    addRow(QStringLiteral("　　日期"), DateTimePicker1);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(220);
    SpeedButton1 = FormParts::pickButton(this, QStringLiteral("SpeedButton1"), p ? QStringLiteral("选择厂商") : QStringLiteral("选择会员"));
    // name exists only for receivables; every later use of it is guarded by isPayable.
    name = nullptr;
    if (p) {
        Look::pickerFilled(Edit1);
        addRow(QStringLiteral("　　厂商"), withButton(this, Edit1, nullptr, SpeedButton1), false);
        addToChain(Edit1);
    } else {
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("Edit4"));
        name->setReadOnly(true);
        name->setToolTip(QStringLiteral("会员姓名"));
        addRow(QStringLiteral("会员卡号"), withButton(this, Edit1, name, SpeedButton1), false);
        addToChain(Edit1);
        // The member's name is looked up on every change of the card number, including the text
        // prepareEdit puts in.
        connect(Edit1, &QLineEdit::textChanged, this, &DebtDialog::lookUpMember);
    }

    Edit2 = new MoneyEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Negative amounts are allowed: they record a debt owed the other way, as the third note says.
    Edit2->setAllowNegative(true);
    addRow(p ? QStringLiteral("应付金额") : QStringLiteral("应收金额"), Edit2);

    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Look::pickerFilled(Edit3);
    SpeedButton2 = FormParts::pickButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("选择经办人"));
    addRow(QStringLiteral("　经办人"), withButton(this, Edit3, nullptr, SpeedButton2), false);
    addToChain(Edit3);

    remark = new QLineEdit(this);
    // For receivables the name field already has the object name Edit4, so the remark becomes
    // Edit5.
    remark->setObjectName(p ? QStringLiteral("Edit4") : QStringLiteral("Edit5"));
    addRow(p ? QStringLiteral("　　备注") : QStringLiteral("备注说明"), remark);

    // The number is kept hidden; prepareAdd and prepareEdit fill it, and save writes the next
    // number into it after an add.
    dh = new QLineEdit(this);
    dh->setObjectName(QStringLiteral("dh"));
    dh->setReadOnly(true);
    dh->hide();

    saveButton()->setText(QStringLiteral("保存"));
    keepOnAdd(DateTimePicker1);
    keepOnAdd(Edit3);
    keepOnAdd(dh);

    connect(SpeedButton1, &QToolButton::clicked, this, &DebtDialog::pickParty);
    connect(SpeedButton2, &QToolButton::clicked, this, &DebtDialog::pickHandler);
    // Enter in the counterparty or the handler goes on when filled, else picks.
    setEnterAction(Edit1, [this] {
        // For receivables the test is the looked-up name, not the card number: a card with no
        // single matching member opens the picker rather than moving on.
        const bool filled = isPayable() ? !trimmed(Edit1).isEmpty() : !trimmed(name).isEmpty();
        if (filled)
            Edit2->setFocus();
        else
            pickParty();
    });
    setEnterAction(Edit3, [this] {
        if (!trimmed(Edit3).isEmpty())
            enterFrom(Edit3);
        else
            pickHandler();
    });
    Edit1->installEventFilter(this);
    Edit3->installEventFilter(this);
}

bool DebtDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click opens the picker; returning true keeps the line edit from handling the
    // double-click itself.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit1) {
            pickParty();
            return true;
        }
        if (watched == Edit3) {
            pickHandler();
            return true;
        }
    }
    return EditDialog::eventFilter(watched, event);
}

void DebtDialog::prepareAdd(const QString &number)
{
    setWindowTitle(isPayable() ? QStringLiteral("新增本店欠款") : QStringLiteral("新增顾客欠款"));
    setMode(Mode::Add);
    clearFields();
    DateTimePicker1->setDate(Clock::today());
    Edit3->clear();
    // A new debt starts at amount 0, with the number peeked by the list.
    Edit2->setText(QStringLiteral("0"));
    dh->setText(number);
}

void DebtDialog::prepareEdit()
{
    setWindowTitle(isPayable() ? QStringLiteral("修改应付款") : QStringLiteral("修改应收款"));
    setMode(Mode::Edit);
    const Dataset &q = debtQuery(m_side);
    // The id and the loaded values are kept: save passes m_shown to changeDebt, and a Conflict
    // status from it means the row changed since it was shown.
    m_id = q.id();
    Debts::Debt &w = m_shown;
    w.dh = q.text(QStringLiteral("dh"));
    w.rq = q.text(QStringLiteral("rq"));
    w.party = q.text(isPayable() ? QStringLiteral("ghs") : QStringLiteral("hybm"));
    w.partyName = isPayable() ? QString() : q.text(QStringLiteral("hymc"));
    w.qk = q.money(QStringLiteral("qk"));
    w.jsr = q.text(QStringLiteral("jsr"));
    w.bz = q.text(QStringLiteral("bz"));
    dh->setText(w.dh);
    // The date text is parsed as yyyy-MM-dd; text in any other form gives an invalid date.
    DateTimePicker1->setDate(QDate::fromString(w.rq, QStringLiteral("yyyy-MM-dd")));
    Edit1->setText(w.party);
    if (!isPayable())
        name->setText(w.partyName);
    Edit2->setText(w.qk.toShort());
    Edit3->setText(w.jsr);
    remark->setText(w.bz);
}

void DebtDialog::lookUpMember()
{
    // The name of exactly one member with that card number, else none.
    Dataset q(DM1->ADOC1, QString());
    const auto s = AccountsQueries::memberName(Edit1->text());
    // A failed statement, a failed open, no match or two members with the same card number all
    // leave the name empty.
    const bool one = q.setStatement(s.lines, s.bindings) && q.open() && q.recordCount() == 1;
    name->setText(one ? q.text(QStringLiteral("mc")) : QString());
}

void DebtDialog::pickParty()
{
    if (isPayable())
        TFghs2::pick(this, QStringLiteral("tjyffx"));
    else
        TFkh2::pick(this, QStringLiteral("tjysfx"));
}

void DebtDialog::pickHandler()
{
    TFyg2::pick(this, isPayable() ? QStringLiteral("tjyffx") : QStringLiteral("tjysfx"));
}

void DebtDialog::save()
{
    // readAmountField has already told the operator why and focused the amount when the value is
    // invalid.
    const Money amount = Finance::readAmountField(this, Edit2);
    if (!amount.isValid())
        return;
    Debts::Debt d;
    d.dh = dh->text();
    // kdrq is always the day of entry, while rq is the date picked in the dialog.
    d.kdrq = ListQuery::dateText(Clock::today());
    d.rq = ListQuery::dateText(DateTimePicker1->date());
    d.party = trimmed(Edit1);
    d.partyName = isPayable() ? QString() : trimmed(name);
    d.qk = amount;
    d.jsr = trimmed(Edit3);
    d.bz = trimmed(remark);
    const Debts::DebtVerdict v = Debts::checkDebt(m_side, d);
    if (v != Debts::DebtVerdict::Ok) {
        Msg::info(this, Debts::message(m_side, v));
        QWidget *focus = Edit1;
        // Focus goes to the amount for ZeroAmount, to the handler for NoHandler, and to the
        // counterparty for every other verdict.
        if (v == Debts::DebtVerdict::ZeroAmount)
            focus = Edit2;
        else if (v == Debts::DebtVerdict::NoHandler)
            focus = Edit3;
        focus->setFocus();
        return;
    }
    Connection &c = DM1->ADOC1;
    const Debts::Result r = isAdd() ? Debts::enterDebt(c, m_side, d) : Debts::changeDebt(c, m_side, m_id, m_shown, d);
    // The side's dataset is the same one the list and prepareEdit use.
    Dataset &q = debtQuery(m_side);
    if (r.status == Debts::Status::Conflict) {
        // The row changed since the list showed it: the list shows it as it
        // is now, and the operator edits that.
        Msg::warn(this, r.error);
        q.refresh();
        if (auto *list = qobject_cast<DebtList *>(parentWidget()))
            list->showTotal();
        // The dialog closes without saving, and the edit is dropped.
        reject();
        return;
    }
    if (!r.ok()) {
        // On any other failure the dialog stays open with what was typed, so the operator can
        // retry.
        Msg::warn(this, r.error);
        return;
    }
    q.refresh();
    // The refreshed list moves to the saved row, found by the id that the save returned.
    q.locate(QStringLiteral("id"), r.id);
    if (auto *list = qobject_cast<DebtList *>(parentWidget()))
        list->showTotal();
    if (!isAdd()) {
        finishSave();
        return;
    }
    // The number shown was taken in the meantime; r.dh is the number actually stored.
    if (r.dh != d.dh)
        Msg::info(this, QStringLiteral("单号%1已被另一台收银机使用，本单已保存为%2。").arg(d.dh, r.dh));
    QString error;
    // The next number is peeked before finishSave and applied after it. If none is available the
    // dialog closes, even though this debt was saved.
    const auto next = DocNumbers::peek(c, kindOf(m_side), Clock::today(), &error);
    finishSave();
    Edit2->setText(QStringLiteral("0"));
    Edit1->setFocus();
    if (!next) {
        Msg::warn(this, error.isEmpty() ? DocNumbers::LimitMessage : error);
        reject();
        return;
    }
    dh->setText(*next);
}

// ---------------------------------------------------------------- picker

namespace {
Dataset *newRows(Side side)
{
    // The picker takes this dataset and reparents it to itself at construction, so it is deleted
    // with the picker.
    return new Dataset(DM1->ADOC1, Debts::debtTable(side));
}
} // namespace

DebtPicker::DebtPicker(Side side, QWidget *parent)
    : Picker(newRows(side), QStringLiteral("帐单"), parent), Edit3(nullptr), m_side(side)
{
    dataset()->setParent(this);
    const bool p = side == Side::Payable;
    setObjectName(p ? QStringLiteral("TFxzyf1") : QStringLiteral("TFxzys1"));
    setWindowTitle(p ? QStringLiteral("选择欠款帐单（跟厂商之间）") : QStringLiteral("选择欠款帐单（跟顾客之间）"));
    resize(860, 460);
    QList<GridColumn> cols = debtColumns(side);
    for (GridColumn &col : cols)
        if (col.field == u"qk")
            col.title = QStringLiteral("欠款");
    grid()->setColumns(cols);
    grid()->setRowStyle(RowStyles::redWhen(negativeDebt));
    if (p) {
        Edit1 = addSearchField(QStringLiteral("Edit1"), QStringLiteral("厂商"));
        Edit2 = addSearchField(QStringLiteral("Edit2"), QStringLiteral("单号"));
    } else {
        Edit1 = addSearchField(QStringLiteral("Edit1"), QStringLiteral("会员"));
        Edit1->setToolTip(QStringLiteral("会员卡号"));
        // The member-name field has no label, only a tooltip.
        Edit2 = addSearchField(QStringLiteral("Edit2"), QString());
        Edit2->setToolTip(QStringLiteral("会员姓名"));
        Edit3 = addSearchField(QStringLiteral("Edit3"), QStringLiteral("单号"));
    }
    connect(addButton(QStringLiteral("cha"), QStringLiteral("查询")), &QPushButton::clicked, this,
            &DebtPicker::runSearch);
    addChooseButton();
    addCloseButton();
    setSearch([this] { runSearch(); });
}

void DebtPicker::runSearch()
{
    // The search fields are counterparty, member name and number; payables pass an empty member
    // name. For example, supplier "A" with number "7" gives {"A", "", "7"}.
    const auto s = m_side == Side::Payable
                       ? AccountsQueries::debtPick(m_side, {Edit1->text(), QString(), Edit2->text()})
                       : AccountsQueries::debtPick(m_side, {Edit1->text(), Edit2->text(), Edit3->text()});
    ListQuery::run(*dataset(), s.lines, s.bindings);
    // Focus goes to the grid so the operator can choose a row straight away.
    grid()->setFocus();
}
