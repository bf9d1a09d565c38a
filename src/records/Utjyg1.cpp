/*
 * Builds the employee edit dialog: a name, an editable sex list, text fields and a money salary
 * field, bound to the employee query, with name and sex required. prepareAdd or prepareEdit sets
 * the title and mode and fills the fields; runAdd and runEdit do this and then open the dialog
 * modally. Saving reads the fields, refuses a name that already exists when adding, writes the row
 * and finishes through the base dialog.
 */
#include "Utjyg1.h"

#include "db/datamodule.h"
#include "widgets/modal.h"
#include "widgets/moneyedit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

TFtjyg1::TFtjyg1(QWidget *parent) : EditDialog(parent)
{
    setObjectName(QStringLiteral("TFtjyg1"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("　　姓名"));
    ComboBox1 = addField(QStringLiteral("　　性别"), new QComboBox(this));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The sex can be typed in, but with NoInsert the typed text is never added to the list.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({QStringLiteral("男"), QStringLiteral("女")});
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("　　职务"));
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("　　部门"));
    Edit4 = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("　　电话"));
    Edit5 = addLineEdit(QStringLiteral("Edit5"), QStringLiteral("　　住址"));
    Edit6 = addMoneyEdit(QStringLiteral("Edit6"), QStringLiteral("基本工资"));
    Edit7 = addLineEdit(QStringLiteral("Edit7"), QStringLiteral("身份证号"));
    // Accepts digits only, of any length; an empty number is also valid.
    Edit7->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit7));
    Edit8 = addLineEdit(QStringLiteral("Edit8"), QStringLiteral("备注说明"));
    keepOnAdd(ComboBox1);
    // The explicit initializer_list lets the MoneyEdit be listed beside the plain edits through
    // its QLineEdit base.
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8})
        e->setMinimumWidth(220);
    setRecord(&DM1->AQyg1, {
                               {Edit1, QStringLiteral("xm"), FieldKind::Required, QStringLiteral("姓名不可为空！")},
                               {ComboBox1, QStringLiteral("xb"), FieldKind::Required, QStringLiteral("性别不可为空！")},
                               {Edit2, QStringLiteral("zw")},
                               {Edit3, QStringLiteral("bm")},
                               {Edit4, QStringLiteral("dh")},
                               {Edit5, QStringLiteral("dz")},
                               {Edit6, QStringLiteral("jbgz"), FieldKind::Money},
                               {Edit7, QStringLiteral("sfz")},
                               {Edit8, QStringLiteral("bz")},
                           });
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
    loadFields();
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
    FieldValues values;
    // The checks short-circuit: a missing name or sex stops before the duplicate check, and a
    // duplicate stops before anything is written.
    if (readFields(values) && uniqueOnAdd(QStringLiteral("yg"), QStringLiteral("xm"), QStringLiteral("员工不可重复！"))
        && writeRecord(values))
        finishSave();
}
