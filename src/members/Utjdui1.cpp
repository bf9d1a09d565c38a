/*
 * Builds and runs the gift exchange dialog. The card number looks up the member's name and points.
 * The gift code looks up the gift's name, unit and points base, and the points taken are
 * recomputed from quantity and base. The label SAO switches the code lookup: "sao" while the
 * operator types a code, "xuan" after a pick or an edit load, so picked or stored gift data is not
 * overwritten. Saving reads the quantity, recomputes, checks member, points and gift, and books
 * through Exchange::save. In add mode it then clears only the gift part for another exchange by
 * the same member.
 */
#include "Utjdui1.h"

#include "Uduihuan1.h"
#include "Ukh2.h"
#include "Umoneykit.h"
#include "core/clock.h"
#include "core/session.h"
#include "db/datamodule.h"
#include "members/exchange.h"
#include "members/memberqueries.h"
#include "members/topup.h"
#include "records/Uyg2.h"
#include "records/Uzp2.h"
#include "widgets/formparts.h"
#include "widgets/listquery.h"
#include "widgets/look.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using FormParts::inRow;
using FormParts::pickButton;
using FormParts::readOnlyEdit;

namespace {
// These two values of the SAO label decide whether a change to Edit4 triggers lookUpGift.
const QString Sao = QStringLiteral("sao");
const QString Xuan = QStringLiteral("xuan");
} // namespace

TFtjdui1::TFtjdui1(QWidget *parent) : EditDialog(parent)
{
    setObjectName(QStringLiteral("TFtjdui1"));

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    addRow(QStringLiteral("　　日期"), DateTimePicker1);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = readOnlyEdit(this, QStringLiteral("Edit2"));
    Edit2->setToolTip(QStringLiteral("会员姓名"));
    Edit11 = readOnlyEdit(this, QStringLiteral("Edit11"));
    Edit11->setToolTip(QStringLiteral("会员积分"));
    SpeedButton1 = pickButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("选择会员"));
    addRow(QStringLiteral("会员卡号"), inRow(this, {Edit1, Edit2, Edit11, SpeedButton1}), false);
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Edit11)})
        addToChain(w);

    Edit3 = readOnlyEdit(this, QStringLiteral("Edit3"));
    Look::pickerFilled(Edit3);
    SpeedButton2 = pickButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("选择经办人"));
    addRow(QStringLiteral("　经办人"), inRow(this, {Edit3, SpeedButton2}), false);
    addToChain(Edit3);

    Edit4 = new QLineEdit(this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit5 = readOnlyEdit(this, QStringLiteral("Edit5"));
    SpeedButton3 = pickButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("选择增品"));
    addRow(QStringLiteral("　　编码"), inRow(this, {Edit4, Edit5, SpeedButton3}), false);
    addToChain(Edit4);
    addToChain(Edit5);

    Edit7 = readOnlyEdit(this, QStringLiteral("Edit7"));
    addRow(QStringLiteral("扣分基数"), Edit7);
    Edit8 = new MoneyEdit(this);
    Edit8->setObjectName(QStringLiteral("Edit8"));
    Edit6 = readOnlyEdit(this, QStringLiteral("Edit6"));
    // The unit is capped at six characters.
    Edit6->setMaxLength(6);
    Edit6->setToolTip(QStringLiteral("计量单位"));
    addRow(QStringLiteral("兑换数量"), inRow(this, {Edit8, Edit6}), false);
    addToChain(Edit8);
    addToChain(Edit6);
    Edit9 = readOnlyEdit(this, QStringLiteral("Edit9"));
    addRow(QStringLiteral("本次扣分"), Edit9);
    Edit10 = addLineEdit(QStringLiteral("Edit10"), QStringLiteral("　　备注"));
    // SAO starts as "sao", so a typed code is looked up.
    SAO = addMark(QStringLiteral("SAO"), Sao);

    saveButton()->setText(QStringLiteral("保存"));
    // Date, member and handler are marked keepOnAdd. After a save in add mode only the gift fields
    // are reset.
    for (QWidget *w : {static_cast<QWidget *>(DateTimePicker1), static_cast<QWidget *>(Edit1),
                       static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Edit11), static_cast<QWidget *>(Edit3)})
        keepOnAdd(w);

    connect(SpeedButton1, &QToolButton::clicked, this, &TFtjdui1::pickMember);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFtjdui1::pickHandler);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFtjdui1::pickGift);
    connect(Edit1, &QLineEdit::textChanged, this, &TFtjdui1::lookUpMember);
    // The lookup runs only in "sao" mode. pickGift and prepareEdit set "xuan" first, so the code
    // they write into Edit4 does not replace the name, unit and base they fill in.
    connect(Edit4, &QLineEdit::textChanged, this, [this] {
        if (SAO->text() == Sao)
            lookUpGift();
    });
    // The points follow the quantity and the gift's points base alike.
    connect(Edit7, &QLineEdit::textChanged, this, &TFtjdui1::recompute);
    connect(Edit8, &QLineEdit::textChanged, this, &TFtjdui1::recompute);

    // Enter on the card or name fields opens the member picker until a name is found, then moves
    // to the handler.
    const auto memberEnter = [this] {
        if (trimmed(Edit2).isEmpty())
            pickMember();
        else
            Edit3->setFocus();
    };
    setEnterAction(Edit1, memberEnter);
    setEnterAction(Edit2, memberEnter);
    setEnterAction(Edit11, [this] { Edit3->setFocus(); });
    setEnterAction(Edit3, [this] {
        if (trimmed(Edit3).isEmpty())
            pickHandler();
        else
            Edit4->setFocus();
    });
    // The same rule applies to the gift: with no gift name, Enter opens the picker; otherwise it
    // moves to the quantity.
    const auto giftEnter = [this] {
        if (trimmed(Edit5).isEmpty())
            pickGift();
        else
            Edit8->setFocus();
    };
    setEnterAction(Edit4, giftEnter);
    setEnterAction(Edit5, giftEnter);
    setEnterAction(Edit8, [this] { Edit10->setFocus(); });
    // Edit6 is read-only but sits in the Enter chain, so Enter there skips to the remark as well.
    setEnterAction(Edit6, [this] { Edit10->setFocus(); });
    for (QLineEdit *e : {Edit1, Edit3, Edit4})
        e->installEventFilter(this);
}

bool TFtjdui1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit1) {
            pickMember();
            return true;
        }
        if (watched == Edit3) {
            pickHandler();
            return true;
        }
        if (watched == Edit4) {
            pickGift();
            return true;
        }
    }
    // Focusing the code field switches back to "sao", so typing a code after a pick starts lookups
    // again.
    if (event->type() == QEvent::FocusIn && watched == Edit4)
        SAO->setText(Sao);
    return EditDialog::eventFilter(watched, event);
}

void TFtjdui1::showEvent(QShowEvent *event)
{
    EditDialog::showEvent(event);
    Edit1->setFocus();
}

void TFtjdui1::prepareAdd()
{
    setWindowTitle(QStringLiteral("新增兑换赠品"));
    setMode(Mode::Add);
    // SAO is set before Edit4 is cleared, so that clear is handled in lookup mode.
    SAO->setText(Sao);
    DateTimePicker1->setDate(Clock::today());
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit10})
        e->clear();
    // Edit7 and Edit8 set to "0" run recompute. Edit9 is set after them, so it ends as "0".
    for (QLineEdit *e : {Edit7, static_cast<QLineEdit *>(Edit8), Edit9, Edit11})
        e->setText(QStringLiteral("0"));
}

void TFtjdui1::prepareEdit()
{
    setWindowTitle(QStringLiteral("修改兑换赠品"));
    setMode(Mode::Edit);
    // "xuan" is set before Edit4 is filled, so the stored gift name, unit and base are kept rather
    // than looked up again.
    SAO->setText(Xuan);
    const Dataset &q = DM1->AQduihuan1;
    m_id = q.id();
    const auto t = [&](const char *f) { return q.text(QString::fromLatin1(f)); };
    const auto m = [&](const char *f) { return q.money(QString::fromLatin1(f)).toShort(); };
    DateTimePicker1->setDate(QDate::fromString(t("rq"), QStringLiteral("yyyy-MM-dd")));
    // This setText looks the member up, so name and points come from the member as it is now, not
    // from the row.
    Edit1->setText(t("hybm"));
    Edit3->setText(t("jsr"));
    Edit4->setText(t("txm"));
    Edit5->setText(t("ppgg"));
    Edit6->setText(t("dw"));
    Edit7->setText(m("jfjs"));
    Edit8->setText(m("sl"));
    // Edit7 and Edit8 above ran recompute. Edit9 is then set last from the stored points, so those
    // points are what shows.
    Edit9->setText(q.money(QStringLiteral("bcjf")).toFixed2());
    Edit10->setText(t("bz"));
}

void TFtjdui1::lookUpMember()
{
    Dataset q(DM1->ADOC1, QString());
    const auto s = MemberQueries::exchangeMember(Edit1->text());
    // Only exactly one match fills the name and points. Otherwise the name is empty and the points
    // read "0".
    const bool one = q.setStatement(s.lines, s.bindings) && q.open() && q.recordCount() == 1;
    Edit2->setText(one ? q.text(QStringLiteral("mc")) : QString());
    Edit11->setText(one ? q.money(QStringLiteral("zjf")).toShort() : QStringLiteral("0"));
}

void TFtjdui1::lookUpGift()
{
    Dataset q(DM1->ADOC1, QString());
    const auto s = MemberQueries::exchangeGift(Edit4->text());
    // Without exactly one match the gift fields clear and the base drops to "0", which recompute
    // turns into the points.
    const bool one = q.setStatement(s.lines, s.bindings) && q.open() && q.recordCount() == 1;
    Edit5->setText(one ? q.text(QStringLiteral("ppgg")) : QString());
    Edit6->setText(one ? q.text(QStringLiteral("dw")) : QString());
    Edit7->setText(one ? q.money(QStringLiteral("jfjs")).toShort() : QStringLiteral("0"));
}

void TFtjdui1::recompute()
{
    // A field that does not parse counts as a default Money in the product.
    const auto sl = Money::tryParse(Edit8->text().trimmed());
    const auto jfjs = Money::tryParse(Edit7->text().trimmed());
    const Money p = Exchange::points(sl ? *sl : Money(), jfjs ? *jfjs : Money());
    // An invalid product leaves Edit9 empty. save refuses with "数值超出范围" when Edit9 does not parse.
    Edit9->setText(p.isValid() ? p.toFixed2() : QString());
}

void TFtjdui1::pickMember()
{
    TFkh2::pick(this, QStringLiteral("tjdui"));
}

void TFtjdui1::pickHandler()
{
    TFyg2::pick(this, QStringLiteral("tjdui"));
}

void TFtjdui1::pickGift()
{
    // Set before the picker fills Edit4, so the textChanged it causes does not run lookUpGift.
    SAO->setText(Xuan);
    TFzp2::pick(this, QStringLiteral("tjdui"));
}

void TFtjdui1::save()
{
    // readAmount may rewrite Edit8 rounded half to even, for example 1.005 becomes 1.00. The
    // recompute that follows makes Edit9 match that quantity even if the text did not change.
    const Money sl = MoneyKit::readAmount(this, Edit8);
    if (!sl.isValid())
        return;
    recompute();
    const auto refuse = [this](const QString &text, QWidget *focus) {
        Msg::info(this, text);
        focus->setFocus();
    };
    const auto taken = Money::tryParse(Edit9->text());
    if (!taken)
        return refuse(QStringLiteral("数值超出范围！"), Edit8);
    const auto points = Money::tryParse(Edit11->text());
    if (trimmed(Edit2).isEmpty())
        return refuse(QStringLiteral("会员不可为空！"), Edit1);
    if (Edit1->text() == TopUp::DefaultCard)
        return refuse(QStringLiteral("默认顾客（卡号0）不可兑换赠品！"), Edit1);
    // With 25 points and a gift base of 10, a quantity of 3 takes 30, which is more than 25, so it
    // is refused. Member points that do not parse are refused too.
    if (!points || *taken > *points)
        return refuse(QStringLiteral("积分不够，不可兑换！"), Edit1);
    if (trimmed(Edit3).isEmpty())
        return refuse(QStringLiteral("经办人不可为空！"), Edit3);
    if (trimmed(Edit5).isEmpty())
        return refuse(QStringLiteral("品名规格型号不可为空！"), Edit5);
    if (sl.isZero())
        return refuse(QStringLiteral("数量不可为0！"), Edit8);

    // The base the operator saw goes along as an optional, so that Exchange::save can answer
    // BaseChanged when the gift's base differs.
    const Exchange::Entry e{ListQuery::dateText(DateTimePicker1->date()),
                            Edit1->text(),
                            trimmed(Edit3),
                            Edit4->text(),
                            Edit5->text(),
                            Edit6->text(),
                            sl,
                            trimmed(Edit10),
                            Money::tryParse(Edit7->text().trimmed())};
    const Exchange::Result r = Exchange::save(DM1->ADOC1, e, Session::current().operatorName(), isAdd() ? 0 : m_id);
    if (!r.ok()) {
        Msg::info(this, r.error);
        // The gift's base as it stands now, for the operator to confirm.
        if (r.status == Exchange::Status::BaseChanged)
            lookUpGift();
        return;
    }
    // Exchanges change member points and gift data, so both lists are refreshed.
    ListQuery::refreshIfOpen(DM1->AQkh1);
    ListQuery::refreshIfOpen(DM1->AQzp1);
    // The remaining points are shown, so the next exchange in add mode checks against them.
    Edit11->setText(r.pointsAfter.toShort());
    ListWindow::showSavedRow(parentWidget(), DM1->AQduihuan1, r.id);
    if (!isAdd()) {
        finishSave();
        return;
    }
    // Member, handler and date stay. The gift part is reset and lookup mode restored for the next
    // gift.
    SAO->setText(Sao);
    for (QLineEdit *e : {Edit4, Edit5, Edit6, Edit10})
        e->clear();
    for (QLineEdit *e : {Edit7, static_cast<QLineEdit *>(Edit8), Edit9})
        e->setText(QStringLiteral("0"));
    Edit4->setFocus();
}
