/*
 * Provides the dialog that adds income and expense items one after another through
 * Income::addItem. Every time it is shown, the kind resets to the first entry and the item is
 * cleared. After a successful save only the item is cleared, so several items of one kind can be
 * entered in a row.
 */
#include "Utjszxm1.h"

#include "accounts/income.h"
#include "db/datamodule.h"
#include "widgets/msg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TFtjszxm1::TFtjszxm1(QWidget *parent) : FormDialog(parent)
{
    setObjectName(QStringLiteral("TFtjszxm1"));
    setWindowTitle(QStringLiteral("新增收支项目"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(Income::kinds());
    addField(QStringLiteral("类别"), ComboBox1);
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("项目"));
    Edit1->setMinimumWidth(200);
    okButton()->setText(QStringLiteral("保存"));
    connect(okButton(), &QPushButton::clicked, this, &TFtjszxm1::save);
}

void TFtjszxm1::showEvent(QShowEvent *event)
{
    // The fields are reset before the base showEvent runs, and focus is set afterwards so it lands
    // on the item field.
    ComboBox1->setCurrentIndex(0);
    Edit1->clear();
    FormDialog::showEvent(event);
    Edit1->setFocus();
}

void TFtjszxm1::save()
{
    const Income::Result r = Income::addItem(DM1->ADOC1, trimmed(ComboBox1), trimmed(Edit1));
    if (!r.ok()) {
        // A duplicate item gets a warning and other failures an information message. Focus goes to
        // the kind only when the status is Invalid and no kind is chosen; otherwise it goes to the
        // item.
        if (r.status == Income::Status::Duplicate)
            Msg::warn(this, r.error);
        else
            Msg::info(this, r.error);
        if (r.status == Income::Status::Invalid && trimmed(ComboBox1).isEmpty())
            ComboBox1->setFocus();
        else
            Edit1->setFocus();
        return;
    }
    // On success only the item text is cleared, and the chosen kind stays for the next item.
    Edit1->clear();
    Edit1->setFocus();
}
