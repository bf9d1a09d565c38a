/*
 * Reads a money amount from an edit, turning a lone "-", "." or "-." into zero first; on invalid
 * input it shows the error and refocuses the edit.
 */
#include "Umoneykit.h"

#include "widgets/moneyedit.h"
#include "widgets/msg.h"

namespace MoneyKit {

Money readAmount(QWidget *dialog, MoneyEdit *edit)
{
    const QString t = edit->text().trimmed();
    if (t == u"-" || t == u"." || t == u"-.")
        edit->setText(QStringLiteral("0"));
    edit->trimDecimals();
    QString error;
    const Money v = edit->read(&error);
    if (!v.isValid()) {
        Msg::info(dialog, error.isEmpty() ? QStringLiteral("不是有效的数值！") : error);
        edit->setFocus();
    }
    return v;
}

} // namespace MoneyKit
