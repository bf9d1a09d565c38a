/*
 * Builds and runs the member top-up dialog. Each change to the card number looks the member up and
 * fills in the name, the stored password and the balance. Each change to the amount refills the
 * bonus from the tiers, which are loaded once when the dialog is built. Saving reads both amounts
 * through MoneyKit::readAmount, reads the member again, checks the entries in a fixed order and
 * books them through TopUp::save. Only after a successful booking does it print the receipt,
 * refresh the member list and show the saved row. In add mode it then clears the member, amounts
 * and remark for the next top-up.
 */
#include "Utjcz1.h"

#include "Uczfx1.h"
#include "Ukh2.h"
#include "Umoneykit.h"
#include "core/clock.h"
#include "core/session.h"
#include "db/datamodule.h"
#include "members/memberqueries.h"
#include "records/Uyg2.h"
#include "reports/receiptprint.h"
#include "widgets/formparts.h"
#include "widgets/listquery.h"
#include "widgets/look.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using FormParts::inRow;
using FormParts::pickButton;
using FormParts::readOnlyEdit;

TFtjcz1::TFtjcz1(QWidget *parent) : EditDialog(parent)
{
    setObjectName(QStringLiteral("TFtjcz1"));

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    addRow(QStringLiteral("　　日期"), DateTimePicker1);

    hybm = new QLineEdit(this);
    hybm->setObjectName(QStringLiteral("hybm"));
    hymc = readOnlyEdit(this, QStringLiteral("hymc"));
    SpeedButton1 = pickButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("选择会员"));
    addRow(QStringLiteral("会员卡号"), inRow(this, {hybm, hymc, SpeedButton1}), false);
    addToChain(hybm);
    addToChain(hymc);

    mm = new QLineEdit(this);
    mm->setObjectName(QStringLiteral("mm"));
    mm->setEchoMode(QLineEdit::Password);
    addRow(QStringLiteral("　卡密码"), mm);
    ye = readOnlyEdit(this, QStringLiteral("ye"));
    addRow(QStringLiteral("卡内余额"), ye);

    je = new MoneyEdit(this);
    je->setObjectName(QStringLiteral("je"));
    // A negative amount is a withdrawal, as the red note beside the field tells the operator.
    je->setAllowNegative(true);
    auto *note = new QLabel(QStringLiteral("充款＜0：提款"), this);
    note->setStyleSheet(QStringLiteral("color: #c00000;"));
    addRow(QStringLiteral("本次充款"), inRow(this, {je, note}), false);
    addToChain(je);

    zs = new MoneyEdit(this);
    zs->setObjectName(QStringLiteral("zs"));
    // offerBonus fills this from m_tiers on every change of je, but the operator may overwrite it,
    // and save books whatever the field holds.
    zs->setToolTip(QStringLiteral("按充值赠送档次自动填写，可修改"));
    addRow(QStringLiteral("赠送金额"), zs);

    jsr = readOnlyEdit(this, QStringLiteral("jsr"));
    Look::pickerFilled(jsr);
    SpeedButton2 = pickButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("选择经办人"));
    addRow(QStringLiteral("　经办人"), inRow(this, {jsr, SpeedButton2}), false);
    addToChain(jsr);
    bz = addLineEdit(QStringLiteral("bz"), QStringLiteral("　　备注"));

    CheckBox1 = new QCheckBox(QStringLiteral("充值后立即打印"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    form()->addRow(QString(), CheckBox1);

    // This button is never shown. It exists so that save can run printReceipt through
    // dayin->click() only after the top-up is booked.
    dayin = new QPushButton(QStringLiteral("打印"), this);
    dayin->setObjectName(QStringLiteral("dayin"));
    dayin->hide();

    saveButton()->setText(QStringLiteral("保存"));
    // Date, handler and print choice are marked keepOnAdd. prepareAdd still resets the date and
    // clears jsr itself, so a fresh add starts with today and no handler.
    keepOnAdd(DateTimePicker1);
    keepOnAdd(jsr);
    keepOnAdd(CheckBox1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TFtjcz1::pickMember);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFtjcz1::pickHandler);
    connect(dayin, &QPushButton::clicked, this, &TFtjcz1::printReceipt);
    // Every text change runs a lookup, including setText from prepareEdit and from the member
    // picker.
    connect(hybm, &QLineEdit::textChanged, this, &TFtjcz1::lookUpMember);
    // m_reading mutes this while save lets readAmount rewrite je, so a rounded rewrite does not
    // replace the bonus the operator sees.
    connect(je, &QLineEdit::textChanged, this, &TFtjcz1::offerBonus);
    setEnterAction(hybm, [this] { mm->setFocus(); });
    // Enter on an empty name opens the picker; once a member is found it moves on to the password.
    setEnterAction(hymc, [this] {
        if (trimmed(hymc).isEmpty())
            pickMember();
        else
            mm->setFocus();
    });
    setEnterAction(jsr, [this] {
        if (trimmed(jsr).isEmpty())
            pickHandler();
        else
            enterFrom(jsr);
    });
    setEnterAction(bz, [this] { saveButton()->click(); });
    // The double-clicks these filters catch are handled in eventFilter.
    for (QLineEdit *e : {hybm, jsr})
        e->installEventFilter(this);

    // When TopUp::tiers gives nothing, m_tiers stays empty.
    if (const auto t = TopUp::tiers(DM1->ADOC1))
        m_tiers = *t;
}

// A double-click on the card or handler field opens its picker and consumes the event. Everything
// else goes to EditDialog.
bool TFtjcz1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == hybm) {
            pickMember();
            return true;
        }
        if (watched == jsr) {
            pickHandler();
            return true;
        }
    }
    return EditDialog::eventFilter(watched, event);
}

// In edit mode the member is already filled, and mm was cleared, so focus goes to the password the
// operator must type again.
void TFtjcz1::showEvent(QShowEvent *event)
{
    EditDialog::showEvent(event);
    (isAdd() ? static_cast<QWidget *>(hybm) : mm)->setFocus();
}

void TFtjcz1::prepareAdd()
{
    setWindowTitle(QStringLiteral("新增会员充款"));
    setMode(Mode::Add);
    clearFields();
    DateTimePicker1->setDate(Clock::today());
    hybm->clear();
    mm->clear();
    jsr->clear();
    bz->clear();
    // Setting je runs offerBonus, which writes zs. So zs is set to "0" after je, not before.
    je->setText(QStringLiteral("0"));
    zs->setText(QStringLiteral("0"));
    // Called directly because hybm->clear() emits no textChanged when the field was already empty.
    // Without it a previous member's name and balance would stay.
    lookUpMember();
}

void TFtjcz1::prepareEdit()
{
    setWindowTitle(QStringLiteral("修改会员充款"));
    setMode(Mode::Edit);
    const Dataset &q = DM1->AQczfx1;
    m_id = q.id();
    DateTimePicker1->setDate(QDate::fromString(q.text(QStringLiteral("rq")), QStringLiteral("yyyy-MM-dd")));
    hybm->setText(q.text(QStringLiteral("hybm")));
    // The explicit call covers a card number equal to the one already shown. mm is cleared after
    // it because a successful lookup leaves mm as it was.
    lookUpMember();
    mm->clear();
    jsr->setText(q.text(QStringLiteral("jsr")));
    // Setting je makes offerBonus write the tier bonus into zs, so the stored bonus is put back on
    // the next line.
    je->setText(q.money(QStringLiteral("je")).toShort());
    zs->setText(q.money(QStringLiteral("zs")).toShort());
    bz->setText(q.text(QStringLiteral("bz")));
}

void TFtjcz1::lookUpMember()
{
    // Exactly one member of the card number, on a statement of its own.
    Dataset q(DM1->ADOC1, QString());
    const auto s = MemberQueries::topUpMember(hybm->text());
    m_found = q.setStatement(s.lines, s.bindings) && q.open() && q.recordCount() == 1;
    // With zero or several matches, or a failed query, nothing counts as found. The password field
    // is cleared as well, and the balance resets.
    if (m_found) {
        hymc->setText(q.text(QStringLiteral("mc")));
        m_password = q.text(QStringLiteral("mm"));
        m_balance = q.money(QStringLiteral("ye"));
        ye->setText(m_balance.toShort());
    } else {
        hymc->clear();
        mm->clear();
        m_password.clear();
        m_balance = Money();
        ye->setText(QStringLiteral("0"));
    }
}

void TFtjcz1::offerBonus()
{
    // Rounding the amount on saving keeps the bonus the operator sees.
    if (m_reading)
        return;
    // A text that does not parse offers the bonus for a default Money.
    const auto paid = Money::tryParse(je->text().trimmed());
    zs->setText(TopUp::bonusFor(m_tiers, paid ? *paid : Money()).toShort());
}

void TFtjcz1::pickMember()
{
    TFkh2::pick(this, QStringLiteral("tjcz"));
}

void TFtjcz1::pickHandler()
{
    TFyg2::pick(this, QStringLiteral("tjcz"));
}

// balanceBefore is m_balance, which save has just reloaded through lookUpMember before booking.
void TFtjcz1::printReceipt()
{
    TopUpReceipt t;
    t.date = ListQuery::dateText(DateTimePicker1->date());
    t.cardNumber = hybm->text();
    t.memberName = hymc->text();
    t.amount = je->value();
    t.bonus = zs->value();
    t.balanceBefore = m_balance;
    t.handler = jsr->text();
    t.remark = bz->text();
    const ReceiptPrint::Printed printed = ReceiptPrint::printTopUp(this, t);
    // On a failed print the top-up stays booked. The message tells how to reprint from the top-up
    // list.
    if (!printed.ok)
        Msg::warn(this, QStringLiteral("充款已保存，但小票没有打印：%1。\r\r"
                                       "排除故障后，可在“会员充款”列表中右键点这笔充款，选“补打小票”。")
                            .arg(printed.error));
    else if (!printed.note.isEmpty())
        Msg::info(this, QStringLiteral("充款已保存。%1。").arg(printed.note));
}

void TFtjcz1::save()
{
    // readAmount may write a rounded text back into je. m_reading makes offerBonus ignore that
    // change, so the bonus stays as shown.
    m_reading = true;
    const Money paid = MoneyKit::readAmount(this, je);
    m_reading = false;
    if (!paid.isValid())
        return;
    const Money bonus = MoneyKit::readAmount(this, zs);
    if (!bonus.isValid())
        return;
    // The member as stored now.
    lookUpMember();
    const auto refuse = [this](const QString &text, QWidget *focus) {
        Msg::info(this, text);
        focus->setFocus();
    };
    if (trimmed(hymc).isEmpty())
        return refuse(QStringLiteral("会员不可为空！"), hybm);
    // The checks run in order, and the first failure puts focus on the field at fault. The
    // password must equal the stored one exactly, untrimmed.
    if (hybm->text() == TopUp::DefaultCard)
        return refuse(QStringLiteral("默认顾客（卡号0）不可充款！"), hybm);
    if (mm->text() != m_password)
        return refuse(QStringLiteral("卡密码不正确，请重新录入！"), mm);
    if (paid.isZero())
        return refuse(QStringLiteral("本次充款不可为零！"), je);
    if (trimmed(jsr).isEmpty())
        return refuse(QStringLiteral("经办人不可为空！"), jsr);
    // For example, paid -50 with bonus 10 is refused; a withdrawal must carry a zero bonus.
    if (paid.isNegative() && !bonus.isZero())
        return refuse(QStringLiteral("提款没有赠送！"), zs);
    // The new balance, for example 100 + 50 + 5 = 155, must still be a valid Money. Otherwise the
    // top-up is refused before booking.
    if (!(m_balance + paid + bonus).isValid())
        return refuse(QStringLiteral("会员金额超出范围！"), je);
    const TopUp::Entry e{ListQuery::dateText(DateTimePicker1->date()), hybm->text(), paid, bonus, trimmed(jsr),
                         trimmed(bz)};
    // Id 0 asks for a new top-up; in edit mode m_id, read in prepareEdit, names the row to change.
    const TopUp::Result r = TopUp::save(DM1->ADOC1, e, Session::current().operatorName(), isAdd() ? 0 : m_id);
    if (!r.ok()) {
        Msg::warn(this, r.error);
        return;
    }
    // The receipt once the top-up is saved: it never stands for money that
    // was not booked, and a failed print leaves the top-up booked.
    if (CheckBox1->isChecked())
        dayin->click();
    // The member list is refreshed because the balance changed.
    ListQuery::refreshIfOpen(DM1->AQkh1);
    ListWindow::showSavedRow(parentWidget(), DM1->AQczfx1, r.id);
    if (!isAdd()) {
        finishSave();
        return;
    }
    // In add mode the dialog resets only the member, password, amounts and remark. The final
    // lookUpMember clears name and balance even when hybm was already empty.
    finishSave();
    hybm->setFocus();
    hybm->clear();
    mm->clear();
    bz->clear();
    je->setText(QStringLiteral("0"));
    zs->setText(QStringLiteral("0"));
    lookUpMember();
}
