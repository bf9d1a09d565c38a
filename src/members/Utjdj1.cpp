/*
 * Builds the member level dialog. It holds a level name and a discount factor, bound to the level
 * query through setRecord. prepareAdd clears the fields and prepareEdit loads them from the
 * query's current row. Saving reads the fields, refuses a duplicate level name when adding, then
 * writes the record.
 */
#include "Utjdj1.h"

#include "db/datamodule.h"
#include "widgets/moneyedit.h"

#include <QLabel>
#include <QLineEdit>

TFtjdj1::TFtjdj1(QWidget *parent) : EditDialog(parent)
{
    setObjectName(QStringLiteral("TFtjdj1"));
    setWindowTitle(QStringLiteral("新增会员等级"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("等级"));
    Edit1->setMinimumWidth(200);
    Edit2 = addMoneyEdit(QStringLiteral("Edit2"), QStringLiteral("折扣"));
    // An empty discount reads as 1, which is no discount in the 0.8-for-80% format the hint shows.
    Edit2->setEmptyValue(QStringLiteral("1"));
    auto *hint = new QLabel(QStringLiteral("格式：八折写成0.8"), this);
    hint->setObjectName(QStringLiteral("Label3"));
    hint->setStyleSheet(QStringLiteral("color: #c00000;"));
    addRow(QString(), hint, false);
    // The discount is kept as typed (no rounding, no range), but it must be a
    // number that fits.
    setRecord(&DM1->AQdj1, {{Edit1, QStringLiteral("dj"), FieldKind::Required, QStringLiteral("等级不可为空！")},
                            {Edit2, QStringLiteral("zk"), FieldKind::MoneyAsTyped}});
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
    loadFields();
}

void TFtjdj1::save()
{
    FieldValues values;
    // Each step runs only if the one before it succeeded, so a duplicate or a write failure keeps
    // the dialog open.
    if (readFields(values) && uniqueOnAdd(QStringLiteral("dj"), QStringLiteral("dj"), QStringLiteral("等级不可重复！"))
        && writeRecord(values))
        finishSave();
}
