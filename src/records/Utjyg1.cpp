#include "Utjyg1.h"

#include "db/datamodule.h"
#include "widgets/modal.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

TFtjyg1::TFtjyg1(QWidget *parent) : EditDialog(parent)
{
    setObjectName(QStringLiteral("TFtjyg1"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("　　姓名"));
    ComboBox1 = addField(QStringLiteral("　　性别"), new QComboBox(this));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({QStringLiteral("男"), QStringLiteral("女")});
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("　　职务"));
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("　　部门"));
    Edit4 = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("　　电话"));
    Edit5 = addLineEdit(QStringLiteral("Edit5"), QStringLiteral("　　住址"));
    Edit6 = addMoneyEdit(QStringLiteral("Edit6"), QStringLiteral("基本工资"));
    Edit7 = addLineEdit(QStringLiteral("Edit7"), QStringLiteral("身份证号"));
    Edit7->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit7));
    Edit8 = addLineEdit(QStringLiteral("Edit8"), QStringLiteral("备注说明"));
    keepOnAdd(ComboBox1);
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8})
        e->setMinimumWidth(220);
}

void TFtjyg1::prepareAdd()
{
    setWindowTitle(QStringLiteral("新增员工资料"));
    setMode(Mode::Add);
    clearFields();
}

void TFtjyg1::prepareEdit()
{
    setWindowTitle(QStringLiteral("修改员工资料"));
    setMode(Mode::Edit);
    const Dataset &q = DM1->AQyg1;
    Edit1->setText(q.text(QStringLiteral("xm")));
    ComboBox1->setEditText(q.text(QStringLiteral("xb")));
    Edit2->setText(q.text(QStringLiteral("zw")));
    Edit3->setText(q.text(QStringLiteral("bm")));
    Edit4->setText(q.text(QStringLiteral("dh")));
    Edit5->setText(q.text(QStringLiteral("dz")));
    Edit6->setText(q.text(QStringLiteral("jbgz")));
    Edit7->setText(q.text(QStringLiteral("sfz")));
    Edit8->setText(q.text(QStringLiteral("bz")));
}

void TFtjyg1::runAdd(QWidget *parent)
{
    TFtjyg1 d(parent);
    d.prepareAdd();
    Modal::exec(d);
}

void TFtjyg1::runEdit(QWidget *parent)
{
    TFtjyg1 d(parent);
    d.prepareEdit();
    Modal::exec(d);
}

void TFtjyg1::save()
{
    Edit6->trimDecimals();
    const QString xm = trimmed(Edit1);
    if (xm.isEmpty()) {
        Msg::info(this, QStringLiteral("姓名不可为空！"));
        Edit1->setFocus();
        return;
    }
    const QString xb = trimmed(ComboBox1);
    if (xb.isEmpty()) {
        Msg::info(this, QStringLiteral("性别不可为空！"));
        ComboBox1->setFocus();
        return;
    }
    Money::ParseError error = Money::ParseError::None;
    const Money salary = Money::parse(Edit6->text(), &error);
    if (!salary.isValid()) {
        Msg::info(this, Money::errorText(error));
        Edit6->setFocus();
        return;
    }
    Dataset &q = DM1->AQyg1;
    if (isAdd()) {
        const auto found = q.connection().scalar(QStringLiteral("select xm from yg where xm = :xm"), {{":xm", xm}});
        if (found && !found->isNull()) {
            Msg::warn(this, QStringLiteral("员工不可重复！"));
            Edit1->setFocus();
            return;
        }
        q.append();
    } else if (!q.edit()) {
        Msg::warn(this, q.lastError());
        return;
    }
    q.set(QStringLiteral("xm"), xm);
    q.set(QStringLiteral("xb"), xb);
    q.set(QStringLiteral("zw"), trimmed(Edit2));
    q.set(QStringLiteral("bm"), trimmed(Edit3));
    q.set(QStringLiteral("dh"), trimmed(Edit4));
    q.set(QStringLiteral("dz"), trimmed(Edit5));
    q.set(QStringLiteral("jbgz"), salary);
    q.set(QStringLiteral("sfz"), trimmed(Edit7));
    q.set(QStringLiteral("bz"), trimmed(Edit8));
    if (!q.post()) {
        Msg::warn(this, q.lastError());
        q.cancel();
        return;
    }
    finishSave();
}
