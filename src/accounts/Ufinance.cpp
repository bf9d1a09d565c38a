#include "Ufinance.h"

#include "accounts/debts.h"
#include "db/dataset.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QDate>

namespace Finance {

bool runStatement(Dataset &q, const QStringList &lines, const Bindings &bindings)
{
    q.freeze();
    q.close();
    const bool ok = q.setStatement(lines, bindings) && q.open();
    q.thaw();
    return ok;
}

Money sumShown(const Dataset &q, const QString &field)
{
    Money total;
    if (!q.isOpen())
        return total;
    const int col = q.columnIndex(field);
    if (col < 0)
        return total;
    for (int r = 0; r < q.recordCount(); ++r)
        total += q.valueAt(r, col).toMoney();
    return total;
}

Money readAmountField(QWidget *dialog, MoneyEdit *edit)
{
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

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace Finance
