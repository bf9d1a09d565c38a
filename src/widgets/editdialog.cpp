/*
 * Adds record editing to FormDialog. A hidden label holds the add or edit mode, and a field map
 * links widgets to dataset fields. The save flow runs readFields, uniqueOnAdd, writeRecord and
 * then finishSave, and each step stops at the first failure after telling the user. The save
 * button's click goes to the virtual save(), which subclasses fill in. Uniqueness is tested with a
 * count query whose values are bound as parameters.
 */
#include "editdialog.h"

#include "db/dataset.h"
#include "look.h"
#include "moneyedit.h"
#include "msg.h"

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
    // The mode is kept only in the label's text, so mode() reads it back from there.
    m_mark->setText(mode == Mode::Add ? AddText : EditText);
}

EditDialog::Mode EditDialog::mode() const
{
    // Any text other than the edit word counts as Add.
    return m_mark->text() == EditText ? Mode::Edit : Mode::Add;
}

QString EditDialog::modeText() const
{
    return m_mark->text();
}

void EditDialog::clearFields()
{
    // Only chain widgets are cleared. A non-editable drop-down keeps its selection, and kept
    // widgets hold their values for the next record.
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
    // Edit mode closes with accept(), while add mode stays open for the next record.
    if (mode() == Mode::Edit) {
        accept();
        return;
    }
    clearFields();
    // Focus goes to the first chain widget that is enabled, not explicitly hidden and focusable,
    // the same test enterFrom() uses.
    for (QWidget *w : chain()) {
        if (w->isEnabled() && !w->isHidden() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void EditDialog::setRecord(Dataset *record, const QList<Field> &fields)
{
    m_record = record;
    m_fields = fields;
}

QWidget *EditDialog::widgetOf(const QString &field) const
{
    for (const Field &f : m_fields)
        if (f.field.compare(field, Qt::CaseInsensitive) == 0)
            return f.widget;
    return nullptr;
}

void EditDialog::loadFields()
{
    // Without a record nothing is filled, and the widgets keep their current values.
    if (!m_record)
        return;
    for (const Field &f : std::as_const(m_fields)) {
        if (auto *m = qobject_cast<MoneyEdit *>(f.widget)) {
            // The row as it is: a negative value (an import) can be typed again.
            const Money v = m_record->money(f.field);
            // Negatives are enabled only when the stored value needs them. A non-negative value
            // leaves the widget's setting as it was.
            if (v.isNegative())
                m->setAllowNegative(true);
            m->setValue(v);
        }
        else if (auto *e = qobject_cast<QLineEdit *>(f.widget))
            e->setText(m_record->text(f.field));
        else if (auto *c = qobject_cast<QComboBox *>(f.widget))
            c->isEditable() ? c->setEditText(m_record->text(f.field)) : c->setCurrentText(m_record->text(f.field));
        else if (auto *l = qobject_cast<QLabel *>(f.widget))
            l->setText(m_record->text(f.field));
    }
}

bool EditDialog::readFields(FieldValues &values)
{
    // More than two decimals are rounded before anything is checked.
    for (const Field &f : std::as_const(m_fields))
        if (auto *m = qobject_cast<MoneyEdit *>(f.widget); m && f.kind == FieldKind::Money)
            m->trimDecimals();
    // refuse always returns false, so a check can return its result directly. A line edit also
    // gets its text selected for retyping.
    const auto refuse = [this](QWidget *w, const QString &message) {
        Msg::info(this, message);
        w->setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        return false;
    };
    for (const Field &f : std::as_const(m_fields)) {
        if (f.kind == FieldKind::Money || f.kind == FieldKind::MoneyAsTyped) {
            auto *m = qobject_cast<MoneyEdit *>(f.widget);
            QString message;
            // A money field whose widget is not a MoneyEdit reads as invalid and is refused with
            // an empty message.
            const Money v = m ? m->read(&message) : Money::invalid();
            if (!v.isValid())
                return refuse(f.widget, message);
            values.insert(f.field, v);
            continue;
        }
        // Every other kind is read as trimmed text. A widget type trimmed() does not know gives an
        // empty string, which a Required field refuses.
        const QString text = trimmed(f.widget);
        if (f.kind == FieldKind::Required && text.isEmpty())
            return refuse(f.widget, f.message);
        values.insert(f.field, text);
    }
    return true;
}

bool EditDialog::uniqueOnAdd(const QString &table, const QString &field, const QString &message)
{
    return uniqueOnAdd(table, QStringList{field}, message);
}

bool EditDialog::uniqueOnAdd(const QString &table, const QStringList &fields, const QString &message)
{
    // Edit mode, or a dialog without a record, skips the check and lets the save go on.
    if (!isAdd() || !m_record)
        return true;
    QList<std::pair<QString, SqlValue>> values;
    for (const QString &f : fields) {
        QWidget *w = widgetOf(f);
        // A field with no mapped widget is checked against an empty string.
        values.append({f, w ? trimmed(w) : QString()});
    }
    if (checkUnique(this, m_record->connection(), table, values, message))
        return true;
    if (QWidget *w = fields.isEmpty() ? nullptr : widgetOf(fields.first()))
        w->setFocus();
    return false;
}

bool EditDialog::checkUnique(QWidget *parent, Connection &connection, const QString &table,
                             const QList<std::pair<QString, SqlValue>> &values, const QString &message)
{
    QStringList conditions;
    Bindings bindings;
    // Each value gets its own parameter, so two values give "a = :v0 and b = :v1". The field and
    // table names go into the query text as given.
    for (int i = 0; i < values.size(); ++i) {
        const QString param = QStringLiteral(":v%1").arg(i);
        conditions << values[i].first + QStringLiteral(" = ") + param;
        bindings.emplace_back(param, values[i].second);
    }
    // With no values there is no where clause, so any row in the table makes the check refuse.
    const QString sql = QStringLiteral("select count(*) from ") + table
                        + (conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")));
    const auto found = connection.scalar(sql, bindings);
    // A failed query refuses the save just like a duplicate, so nothing is written when the check
    // cannot run.
    if (!found) {
        Look::reportReadFailure(parent, connection);
        return false;
    }
    if (found->toInteger() > 0) {
        Msg::warn(parent, message);
        return false;
    }
    return true;
}

bool EditDialog::writeRecord(const FieldValues &values)
{
    if (!m_record)
        return false;
    Dataset &q = *m_record;
    // append() starts a new row in add mode and edit() opens the current row otherwise. If either
    // fails, no field is set.
    if (!(isAdd() ? q.append() : q.edit())) {
        Look::reportWriteFailure(this, q);
        return false;
    }
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        q.set(it.key(), it.value());
    if (!q.post()) {
        Look::reportWriteFailure(this, q);
        // The pending change is cancelled so that the dataset does not stay in append or edit
        // state after the failure.
        q.cancel();
        if (q.lastErrorIsConflict()) {
            // The row changed since it was shown: the list shows it as it is
            // now and the dialog closes, so the operator edits that.
            if (q.isOpen())
                q.refresh();
            reject();
        }
        return false;
    }
    return true;
}
