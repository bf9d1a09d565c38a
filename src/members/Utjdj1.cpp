#include "Utjdj1.h"

#include "db/datamodule.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QLabel>
#include <QLineEdit>

TFtjdj1::TFtjdj1(QWidget *parent) : EditDialog(parent)
{
    setObjectName(QStringLiteral("TFtjdj1"));
    setWindowTitle(QStringLiteral("新增会员等级"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("等级"));
    Edit1->setMinimumWidth(200);
    Edit2 = addMoneyEdit(QStringLiteral("Edit2"), QStringLiteral("折扣"));
    Edit2->setEmptyValue(QStringLiteral("1"));
    auto *hint = new QLabel(QStringLiteral("格式：八折写成0.8"), this);
    hint->setObjectName(QStringLiteral("Label3"));
    hint->setStyleSheet(QStringLiteral("color: #c00000;"));
    addRow(QString(), hint, false);
}

void TFtjdj1::prepareAdd()
{
    setWindowTitle(QStringLiteral("新增会员等级"));
    setMode(Mode::Add);
    clearFields();
}

void TFtjdj1::prepareEdit()
{
    setWindowTitle(QStringLiteral("修改会员等级"));
    setMode(Mode::Edit);
    const Dataset &q = DM1->AQdj1;
    Edit1->setText(q.text(QStringLiteral("dj")));
    Edit2->setValue(q.money(QStringLiteral("zk")));
}

void TFtjdj1::save()
{
    const QString name = trimmed(Edit1);
    if (name.isEmpty()) {
        Msg::info(this, QStringLiteral("等级不可为空！"));
        Edit1->setFocus();
        return;
    }
    // The discount is kept as typed (no rounding, no range), but it must be a
    // number that fits.
    Money::ParseError error = Money::ParseError::None;
    const Money zk = Money::parse(Edit2->text().trimmed(), &error);
    if (error != Money::ParseError::None || !Edit2->acceptable(Edit2->text().trimmed())) {
        Msg::info(this, Money::errorText(error == Money::ParseError::None ? Money::ParseError::NotANumber : error));
        Edit2->setFocus();
        return;
    }
    Dataset &q = DM1->AQdj1;
    if (isAdd()) {
        const auto found = q.connection().scalar(QStringLiteral("select dj from dj where dj = :dj"), {{":dj", name}});
        if (!found) {
            Msg::warn(this, q.connection().errorText());
            return;
        }
        if (!found->isNull()) {
            Msg::warn(this, QStringLiteral("等级不可重复！"));
            Edit1->setFocus();
            return;
        }
        q.append();
    } else if (!q.edit()) {
        Msg::warn(this, q.lastError());
        return;
    }
    q.set(QStringLiteral("dj"), name);
    q.set(QStringLiteral("zk"), zk);
    if (!q.post()) {
        Msg::warn(this, q.lastError());
        q.cancel();
        return;
    }
    finishSave();
}
