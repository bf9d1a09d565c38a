/*
 * Builds small form widgets, each parented and named by the caller: a picker button that never
 * takes the focus, a margin-free row of widgets, and a read-only line edit.
 */
#include "formparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace FormParts {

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
    // Tool buttons and labels get stretch 0; every other widget gets 1, and those share the spare
    // width.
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

} // namespace FormParts
