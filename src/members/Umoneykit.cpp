#include "Umoneykit.h"

#include "db/dataset.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace MoneyKit {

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

void refreshIfOpen(Dataset &q)
{
    if (q.isOpen())
        q.refresh();
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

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

QToolButton *pickButton(QWidget *parent, const QString &name, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("…"));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QWidget *inRow(QWidget *parent, const QList<QWidget *> &widgets)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        h->addWidget(w, qobject_cast<QToolButton *>(w) || qobject_cast<QLabel *>(w) ? 0 : 1);
    return row;
}

QLineEdit *readOnlyEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

} // namespace MoneyKit
