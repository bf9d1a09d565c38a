/*
 * Reads and checks the amount typed in a dialog's money field; when it is refused, it tells the
 * operator why and focuses the field.
 */
#include "Ufinance.h"

#include "accounts/debts.h"
#include "db/dataset.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QDate>

namespace Finance {

Money readAmountField(QWidget *dialog, MoneyEdit *edit)
{
    // A lone minus sign is read as zero rather than refused.
    if (edit->text().trimmed() == u"-")
        edit->setText(QStringLiteral("0"));
    edit->trimDecimals();
    QString error;
    const Money v = Debts::readAmount(edit->text(), &error);
    if (!v.isValid()) {
        Msg::info(dialog, error);
        edit->setFocus();
    }
    return v;
}

} // namespace Finance
