#include "Utjzp1.h"

#include "Udw1.h"
#include "Uzp1.h"
#include "db/datamodule.h"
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
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.trimmed().isEmpty())
            Edit2->setText(QStringLiteral("无"));
    });

    auto *unitRow = new QWidget(this);
    auto *h = new QHBoxLayout(unitRow);
    h->setContentsMargins(0, 0, 0, 0);
    Edit3 = new QLineEdit(unitRow);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setReadOnly(true);
    Edit3->installEventFilter(this);
    SpeedButton1 = new QToolButton(unitRow);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("选择计量单位"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFtjzp1::chooseUnit);
    h->addWidget(Edit3, 1);
    h->addWidget(SpeedButton1);
    addRow(QStringLiteral("计量单位"), unitRow, false);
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
}

void TFtjzp1::prepareAdd()
{
    setWindowTitle(QStringLiteral("新增赠品资料"));
    setMode(Mode::Add);
    Edit1->clear();
    Edit2->setText(QStringLiteral("无"));
    Edit3->clear();
    for (MoneyEdit *e : {Edit4, Edit5, Edit6})
        e->setText(QStringLiteral("0"));
}

void TFtjzp1::prepareEdit()
{
    setWindowTitle(QStringLiteral("修改赠品资料"));
    setMode(Mode::Edit);
    const Dataset &q = DM1->AQzp1;
    Edit1->setText(q.text(QStringLiteral("ppgg")));
    Edit2->setText(q.text(QStringLiteral("txm")));
    Edit3->setText(q.text(QStringLiteral("dw")));
    Edit4->setText(q.text(QStringLiteral("sl")));
    Edit5->setText(q.text(QStringLiteral("jg")));
    Edit6->setText(q.text(QStringLiteral("jfjs")));
}

void TFtjzp1::runAdd(QWidget *parent)
{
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
    return (sl * jg).rounded2();
}

void TFtjzp1::chooseUnit()
{
    TFdw1::run(this, QStringLiteral("tjzp"));
}

void TFtjzp1::save()
{
    for (MoneyEdit *e : {Edit4, Edit5, Edit6})
        e->trimDecimals();
    const QString ppgg = trimmed(Edit1);
    if (ppgg.isEmpty()) {
        Msg::info(this, QStringLiteral("品名规格型号不可为空！"));
        Edit1->setFocus();
        return;
    }
    Money values[3];
    MoneyEdit *edits[3] = {Edit4, Edit5, Edit6};
    for (int i = 0; i < 3; ++i) {
        Money::ParseError error = Money::ParseError::None;
        values[i] = Money::parse(edits[i]->text(), &error);
        if (!values[i].isValid()) {
            Msg::info(this, Money::errorText(error));
            edits[i]->setFocus();
            return;
        }
    }
    const Money sl = values[0], jg = values[1], jfjs = values[2];
    if (sl.isZero()) {
        Msg::info(this, QStringLiteral("数量不可为0！"));
        Edit4->setFocus();
        return;
    }
    const Money je = stockValue(sl, jg);
    if (!je.isValid()) {
        Msg::info(this, Money::errorText(Money::ParseError::Overflow));
        Edit5->setFocus();
        return;
    }
    const QString txm = trimmed(Edit2);
    const QString dw = trimmed(Edit3);
    Dataset &q = DM1->AQzp1;
    if (isAdd()) {
        const auto found = q.connection().scalar(
            QStringLiteral("select ppgg from zp where ppgg = :ppgg and txm = :txm and dw = :dw"),
            {{":ppgg", ppgg}, {":txm", txm}, {":dw", dw}});
        if (found && !found->isNull()) {
            Msg::warn(this, QStringLiteral("商品不可重复！"));
            Edit2->setFocus();
            return;
        }
        q.append();
    } else if (!q.edit()) {
        Msg::warn(this, q.lastError());
        return;
    }
    q.set(QStringLiteral("ppgg"), ppgg);
    q.set(QStringLiteral("txm"), txm);
    q.set(QStringLiteral("dw"), dw);
    q.set(QStringLiteral("sl"), sl);
    q.set(QStringLiteral("jg"), jg);
    q.set(QStringLiteral("je"), je);
    q.set(QStringLiteral("jfjs"), jfjs);
    if (!q.post()) {
        Msg::warn(this, q.lastError());
        q.cancel();
        return;
    }
    if (TFzp1 *list = TFzp1::instance())
        list->showTotals();
    finishSave();
}

bool TFtjzp1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit3 && event->type() == QEvent::MouseButtonDblClick) {
        chooseUnit();
        return true;
    }
    return EditDialog::eventFilter(watched, event);
}
