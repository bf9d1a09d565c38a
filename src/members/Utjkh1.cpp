/*
 * Builds and runs the member record dialog, with card, password, name, sex, balance, birthday,
 * level and discount, contacts and totals. Choosing a level fills both the level and its discount.
 * In edit mode the row as loaded is kept in m_shown, so that MemberRecord::change can tell whether
 * the member changed in the meantime. Saving checks required fields and the three amounts, then
 * adds or changes the record. A taken card, a conflict and other failures each get their own
 * handling. runAdd and runEdit build the dialog on the stack, prepare it and run it modally.
 */
#include "Utjkh1.h"

#include "Udj1.h"
#include "core/session.h"
#include "core/clock.h"
#include "ledger.h"
#include "db/datamodule.h"
#include "widgets/look.h"
#include "widgets/modal.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

const QString Unknown = QStringLiteral("未知");

// The balance field takes at most six characters, the birthday eight.
constexpr int BalanceLength = 6;
constexpr int BirthdayLength = 8;

QString operatorName()
{
    return Session::current().operatorName();
}

// The first widget takes all extra width (stretch 1) and the rest keep their natural size. Zero
// margins keep the row aligned with single-field rows.
QWidget *inRow(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    bool first = true;
    for (QWidget *w : widgets) {
        h->addWidget(w, first ? 1 : 0);
        first = false;
    }
    return row;
}

} // namespace

TFtjkh1::TFtjkh1(QWidget *parent) : EditDialog(parent)
{
    setObjectName(QStringLiteral("TFtjkh1"));
    setWindowTitle(QStringLiteral("新增会员资料"));

    const auto line = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    const auto number = [this](const char *name) {
        auto *e = new MoneyEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };

    bm = line("bm");
    bm->setMinimumWidth(150);
    mm = line("mm");
    mm->setEchoMode(QLineEdit::Password);
    mm->setPlaceholderText(QStringLiteral("录入卡密码"));
    mm->setToolTip(QStringLiteral("录入卡密码"));
    mm->setMaximumWidth(110);
    mc = line("mc");
    xb = new QComboBox(this);
    xb->setObjectName(QStringLiteral("xb"));
    xb->setEditable(true);
    xb->addItems({QStringLiteral("男"), QStringLiteral("女")});
    ye = number("ye");
    ye->setMaxLength(BalanceLength);
    csrq = line("csrq");
    csrq->setMaxLength(BirthdayLength);
    // Only digits and dots can be typed, for example 19810205.
    csrq->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), csrq));
    csrq->setPlaceholderText(QStringLiteral("格式：19810205"));
    csrq->setToolTip(QStringLiteral("格式：19810205"));
    dj = line("dj");
    Look::pickerFilled(dj);
    // A double-click on the level opens the level picker (see eventFilter).
    dj->installEventFilter(this);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("选择等级"));
    // The picker button takes no focus, so Tab passes over it.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFtjkh1::chooseLevel);
    zk = line("zk");
    // The discount comes with the level.
    Look::pickerFilled(zk, QStringLiteral("会员折扣"));
    zk->setMaximumWidth(80);
    lxdh = line("lxdh");
    lxdz = line("lxdz");
    bz = line("bz");
    zjf = number("zjf");
    zxf = number("zxf");

    // Tab order is creation order; the Enter chain skips the discount.
    addRow(QStringLiteral("会员卡号"), inRow(this, {bm, mm}), false);
    addRow(QStringLiteral("会员姓名"), mc, false);
    addRow(QStringLiteral("会员性别"), xb, false);
    addRow(QStringLiteral("卡内余额"), ye, false);
    addRow(QStringLiteral("出生日期"), csrq, false);
    addRow(QStringLiteral("会员等级"), inRow(this, {dj, SpeedButton1, zk}), false);
    addRow(QStringLiteral("联系方式"), lxdh, false);
    addRow(QStringLiteral("联系地址"), lxdz, false);
    addRow(QStringLiteral("备注说明"), bz, false);
    addRow(QStringLiteral("总积分"), zjf, false);
    addRow(QStringLiteral("总消费"), zxf, false);
    setChain({bm, mm, mc, xb, ye, csrq, dj, lxdh, lxdz, bz, zjf, zxf});
    // Enter on an empty level opens the picker; otherwise it jumps to the contact field.
    setEnterAction(dj, [this] {
        if (dj->text().trimmed().isEmpty())
            chooseLevel();
        else
            lxdh->setFocus(Qt::TabFocusReason);
    });
    setEnterAction(bz, [this] { saveButton()->click(); });

    // A name left empty is "未知".
    connect(mc, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.trimmed().isEmpty())
            mc->setText(Unknown);
    });
    mc->setText(Unknown);

    // Sex, level and discount are marked keepOnAdd.
    keepOnAdd(xb);
    keepOnAdd(dj);
    keepOnAdd(zk);
    for (QLineEdit *e : {bm, mc, lxdh, lxdz, bz})
        e->setMinimumWidth(260);
    // Short values get short fields.
    for (QWidget *w : std::initializer_list<QWidget *>{xb, ye, csrq, zjf, zxf})
        w->setMaximumWidth(150);
}

void TFtjkh1::prepareAdd(bool withLevel)
{
    setWindowTitle(QStringLiteral("新增会员资料"));
    setMode(Mode::Add);
    clearFields();
    xb->setEditText(QStringLiteral("女"));
    // Without withLevel, level and discount start empty, so save refuses until a level is chosen.
    dj->setText(withLevel ? TFdj1::defaultLevel() : QString());
    zk->setText(withLevel ? QStringLiteral("1") : QString());
}

void TFtjkh1::prepareEdit()
{
    setWindowTitle(QStringLiteral("修改会员资料"));
    setMode(Mode::Edit);
    const Dataset &q = DM1->AQkh1;
    const auto text = [&](const char *f) { return q.text(QString::fromLatin1(f)); };
    m_id = q.id();
    // The snapshot is in the same field order as MemberRecord::Fields in save. change compares the
    // two to find what the operator altered.
    m_shown = {text("bm"), text("mm"), text("mc"), text("xb"), text("csrq"), text("dj"), q.money(QStringLiteral("zk")),
               text("lxdh"), text("lxdz"), text("bz"),
               {q.money(QStringLiteral("ye")), q.money(QStringLiteral("zjf")), q.money(QStringLiteral("zxf"))}};
    bm->setText(text("bm"));
    mm->setText(text("mm"));
    mc->setText(text("mc"));
    xb->setEditText(text("xb"));
    dj->setText(text("dj"));
    zk->setText(q.money(QStringLiteral("zk")).toShort());
    lxdh->setText(text("lxdh"));
    lxdz->setText(text("lxdz"));
    bz->setText(text("bz"));
    // The row as it is: a balance or a birthday longer than the fields take
    // when typing (an import, many top-ups) is shown whole, never cut.
    const std::pair<const char *, MoneyEdit *> numbers[] = {{"ye", ye}, {"zjf", zjf}, {"zxf", zxf}};
    for (const auto &[field, edit] : numbers) {
        const Money m = q.money(QString::fromLatin1(field));
        // A stored negative value must stay editable, so negatives are allowed only for fields
        // whose stored value is negative.
        edit->setAllowNegative(m.isNegative());
        // A stored value that is not a valid Money shows as "0".
        const QString t = m.isValid() ? m.toShort() : QStringLiteral("0");
        // A stored balance of 1234567 (seven characters) raises ye's limit from 6 to 7.
        if (edit == ye)
            ye->setMaxLength(std::max<int>(BalanceLength, t.size()));
        edit->setText(t);
    }
    const QString birthday = text("csrq");
    csrq->setMaxLength(std::max<int>(BirthdayLength, birthday.size()));
    int pos = 0;
    QString check = birthday;
    // A stored birthday with other characters, for example "1981-02-05", fails the digits-and-dots
    // validator. The validator is then dropped so the text is kept as it is.
    if (csrq->validator() && csrq->validator()->validate(check, pos) != QValidator::Acceptable)
        csrq->setValidator(nullptr);
    csrq->setText(birthday);
}

void TFtjkh1::runAdd(QWidget *parent, bool withLevel)
{
    // The dialog lives on the stack and is destroyed when Modal::exec returns.
    TFtjkh1 d(parent);
    d.prepareAdd(withLevel);
    Modal::exec(d);
}

void TFtjkh1::runEdit(QWidget *parent)
{
    TFtjkh1 d(parent);
    d.prepareEdit();
    Modal::exec(d);
}

void TFtjkh1::chooseLevel()
{
    TFdj1::pick(this, [this](const QString &level, Money discount) {
        dj->setText(level);
        // An invalid discount leaves zk empty, which save later refuses with focus on the level.
        zk->setText(discount.isValid() ? discount.toShort() : QString());
    });
}

bool TFtjkh1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dj && event->type() == QEvent::MouseButtonDblClick) {
        chooseLevel();
        return true;
    }
    return EditDialog::eventFilter(watched, event);
}

void TFtjkh1::save()
{
    // trimDecimals runs before any check, so the parse below sees the trimmed text.
    for (MoneyEdit *e : {ye, zjf, zxf})
        e->trimDecimals();
    if (trimmed(bm).isEmpty()) {
        Msg::info(this, QStringLiteral("会员卡号不可为空！"));
        bm->setFocus();
        return;
    }
    if (trimmed(xb).isEmpty()) {
        Msg::info(this, QStringLiteral("会员性别不可为空！"));
        xb->setFocus();
        return;
    }
    if (trimmed(dj).isEmpty()) {
        Msg::info(this, QStringLiteral("会员等级不可为空！"));
        dj->setFocus();
        return;
    }
    // The amounts: a text that is not a number or does not fit is refused.
    Money values[3];
    const MoneyEdit *edits[3] = {ye, zjf, zxf};
    for (int i = 0; i < 3; ++i) {
        Money::ParseError error = Money::ParseError::None;
        values[i] = Money::parse(edits[i]->text().trimmed(), &error);
        // A text that parses but that the edit's acceptable() refuses is reported with the
        // NotANumber message.
        if (error != Money::ParseError::None || !edits[i]->acceptable(edits[i]->text().trimmed())) {
            Msg::info(this, Money::errorText(error == Money::ParseError::None ? Money::ParseError::NotANumber : error));
            const_cast<MoneyEdit *>(edits[i])->setFocus();
            return;
        }
    }
    const Money discount = Money::parse(trimmed(zk));
    if (!discount.isValid()) {
        Msg::info(this, Money::errorText(Money::ParseError::NotANumber));
        dj->setFocus();
        return;
    }

    Dataset &q = DM1->AQkh1;
    Connection &c = q.connection();
    const MemberRecord::Fields typed{trimmed(bm), trimmed(mm), trimmed(mc), trimmed(xb), trimmed(csrq), trimmed(dj),
                                     discount, trimmed(lxdh), trimmed(lxdz), trimmed(bz),
                                     {values[0], values[1], values[2]}};
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    const MemberRecord::Result r =
        isAdd() ? MemberRecord::add(c, typed, today, operatorName())
                : MemberRecord::change(c, Ledger::MemberRef::row(m_id), m_shown, typed, today, operatorName());
    // The card number is already used by another member; the dialog stays open.
    if (r.status == MemberRecord::Status::CardTaken) {
        Msg::warn(this, r.error);
        mc->setFocus();
        return;
    }
    if (r.status == MemberRecord::Status::Conflict) {
        // The member changed since the list showed it: the list shows it as
        // it is now, and the operator edits that.
        Msg::warn(this, r.error);
        if (q.isOpen())
            q.refresh();
        // The dialog closes without saving; the refreshed list shows the current row.
        reject();
        return;
    }
    if (!r.ok()) {
        Msg::warn(this, r.error);
        return;
    }
    if (q.isOpen()) {
        q.refresh();
        // The list moves to the saved member by the id MemberRecord returned.
        q.locate(QStringLiteral("id"), r.id);
    }
    finishSave();
}
