/*
 * Lays out a form dialog with labelled fields above a stretch and a row with the save and close
 * buttons. Keyboard entry runs through an ordered chain of fields: an event filter on each chain
 * widget turns Enter into that widget's own action or a move to the next usable field. Enter past
 * the last usable field clicks save. Escape clicks close, which rejects, and showing the dialog
 * focuses the first usable field.
 */
#include "formdialog.h"

#include "moneyedit.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FormDialog::FormDialog(QWidget *parent)
    : QDialog(parent), m_form(new QFormLayout), m_buttons(new QHBoxLayout),
      m_ok(new QPushButton(QStringLiteral("保存"), this)), m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    // Only the dialog, title and close hints are set, so the title bar offers no minimise or
    // maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    m_close->setObjectName(QStringLiteral("BitBtn2"));
    // Enter belongs to the fields, never to a default button.
    for (QPushButton *b : {m_ok, m_close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_ok);
    m_buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addStretch(1);
    layout->addLayout(m_buttons);
}

QLineEdit *FormDialog::addLineEdit(const QString &name, const QString &label)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    addRow(label, e);
    return e;
}

MoneyEdit *FormDialog::addMoneyEdit(const QString &name, const QString &label)
{
    auto *e = new MoneyEdit(this);
    e->setObjectName(name);
    addRow(label, e);
    return e;
}

QLabel *FormDialog::addMark(const QString &name, const QString &text)
{
    auto *l = new QLabel(text, this);
    l->setObjectName(name);
    // The mark is hidden and never added to the form, so it holds state without taking a place in
    // the layout.
    l->hide();
    return l;
}

void FormDialog::addRow(const QString &label, QWidget *widget, bool chain)
{
    if (label.isEmpty())
        m_form->addRow(widget);
    else
        m_form->addRow(label, widget);
    if (chain)
        addToChain(widget);
}

void FormDialog::addToChain(QWidget *field)
{
    // Null and duplicate widgets are ignored, so each widget gets the filter once.
    if (!field || m_chain.contains(field))
        return;
    m_chain.append(field);
    field->installEventFilter(this);
}

void FormDialog::setChain(const QList<QWidget *> &fields)
{
    // The old filters are removed first, so widgets left out of the new chain stop reacting to
    // Enter. Actions set with setEnterAction stay stored but fire only for chain widgets.
    for (QWidget *w : std::as_const(m_chain))
        w->removeEventFilter(this);
    m_chain.clear();
    for (QWidget *w : fields)
        addToChain(w);
}

void FormDialog::setEnterAction(QWidget *field, std::function<void()> action)
{
    m_enter.insert(field, std::move(action));
    addToChain(field);
}

void FormDialog::enterFrom(QWidget *field)
{
    const qsizetype at = m_chain.indexOf(field);
    // A field not in the chain (at is -1) skips the loop and clicks save at once. Example: with
    // chain A, B, C and C disabled, Enter in B finds nothing usable after it and clicks save.
    for (qsizetype i = at + 1; at >= 0 && i < m_chain.size(); ++i) {
        QWidget *next = m_chain[i];
        if (next->isEnabled() && !next->isHidden() && next->focusPolicy() != Qt::NoFocus) {
            next->setFocus(Qt::TabFocusReason);
            if (auto *e = qobject_cast<QLineEdit *>(next))
                e->selectAll();
            return;
        }
    }
    m_ok->click();
}

QString FormDialog::trimmed(const QWidget *widget)
{
    if (auto *e = qobject_cast<const QLineEdit *>(widget))
        return e->text().trimmed();
    if (auto *c = qobject_cast<const QComboBox *>(widget))
        return c->currentText().trimmed();
    if (auto *l = qobject_cast<const QLabel *>(widget))
        return l->text().trimmed();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(widget))
        return s->text().trimmed();
    return {};
}

bool FormDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries KeypadModifier, which is masked off so it counts like Return. Enter
        // with Shift or Ctrl is passed through.
        const bool enter = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
                           && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        auto *w = qobject_cast<QWidget *>(watched);
        if (enter && w && m_chain.contains(w)) {
            if (auto it = m_enter.constFind(w); it != m_enter.constEnd())
                (*it)();
            else
                enterFrom(w);
            // The key is consumed, so the widget itself never sees Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FormDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_close->click();
        event->accept();
        return;
    }
    // Enter outside the chain does nothing (QDialog would look for a default
    // button).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FormDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base showEvent so that focus is set once the dialog is shown.
    for (QWidget *w : std::as_const(m_chain)) {
        if (w->isEnabled() && !w->isHidden() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}
