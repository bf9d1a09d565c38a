#include "editdialog.h"

#include "moneyedit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString AddText = QStringLiteral("新增");
const QString EditText = QStringLiteral("修改");
} // namespace

EditDialog::EditDialog(QWidget *parent) : FormDialog(parent), m_mark(addMark(QStringLiteral("ST1"), AddText))
{
    connect(saveButton(), &QPushButton::clicked, this, [this] { save(); });
}

void EditDialog::setMode(Mode mode)
{
    m_mark->setText(mode == Mode::Add ? AddText : EditText);
}

EditDialog::Mode EditDialog::mode() const
{
    return m_mark->text() == EditText ? Mode::Edit : Mode::Add;
}

QString EditDialog::modeText() const
{
    return m_mark->text();
}

void EditDialog::clearFields()
{
    for (QWidget *w : chain()) {
        if (m_keep.contains(w))
            continue;
        if (auto *m = qobject_cast<MoneyEdit *>(w))
            m->reset();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *c = qobject_cast<QComboBox *>(w); c && c->isEditable())
            c->setEditText(QString());
    }
}

void EditDialog::finishSave()
{
    if (mode() == Mode::Edit) {
        accept();
        return;
    }
    clearFields();
    for (QWidget *w : chain()) {
        if (w->isEnabled() && !w->isHidden() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}
