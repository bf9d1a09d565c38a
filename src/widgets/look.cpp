#include "look.h"

#include "db/dataset.h"
#include "msg.h"

#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace Look {

void cream(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, Cream);
    widget->setPalette(p);
}

void pickerFilled(QLineEdit *field, const QString &hint)
{
    field->setReadOnly(true);
    field->setPlaceholderText(hint);
    field->setToolTip(hint);
    QPalette p = field->palette();
    p.setColor(QPalette::Base, PickerFilled);
    field->setPalette(p);
}

bool isPickerFilled(const QLineEdit *field)
{
    return field->isReadOnly() && field->palette().color(QPalette::Base) == PickerFilled
           && !field->placeholderText().isEmpty();
}

bool confirmDelete(QWidget *parent, Dataset &q, const QString &question)
{
    if (!Msg::ask(parent, question))
        return false;
    if (!q.remove()) {
        Msg::warn(parent, q.lastError());
        return false;
    }
    return true;
}

QString readFailedText(const QString &engineText)
{
    return QStringLiteral("数据读取失败：") + engineText;
}

} // namespace Look
