#pragma once

#include "formdialog.h"

#include "db/sqlvalue.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

class Connection;
class Dataset;
class QLabel;

// The add/edit dialog of a record. The hidden mode mark `ST1` says "新增"
// (add) or "修改" (edit); `BitBtn1` "保存" runs save(). After a successful
// save the dialog calls finishSave(): in add mode it stays open with its
// fields emptied (but those it keeps) and the focus on the first field, ready
// for the next record; in edit mode it closes.
//
// A field map ties the dialog's widgets to the fields of the record it writes:
// loadFields() fills them from the record's current row, readFields() checks
// and reads them, uniqueOnAdd() refuses a duplicate, writeRecord() appends
// (add mode) or changes the current row (edit mode):
//
//     setRecord(&DM1->AQyg1, {{Edit1, "xm", FieldKind::Required, "姓名不可为空！"}, {Edit6, "jbgz", FieldKind::Money}});
//     FieldValues v;
//     if (readFields(v) && uniqueOnAdd("yg", "xm", "员工不可重复！") && writeRecord(v)) finishSave();
class EditDialog : public FormDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    // How a mapped widget is read: a trimmed text; a trimmed text that may not
    // be empty (the message says so); an amount of a MoneyEdit (more than two
    // decimals rounded as "0.00" first, a text that is not one refused with
    // MoneyEdit::read's message); the same kept as typed (a discount).
    enum class FieldKind { Text, Required, Money, MoneyAsTyped };
    struct Field
    {
        QWidget *widget = nullptr;
        QString field = {};
        FieldKind kind = FieldKind::Text;
        QString message = {}; // Required: "姓名不可为空！"
    };
    using FieldValues = QHash<QString, SqlValue>;
    explicit EditDialog(QWidget *parent = nullptr);

    void setMode(Mode mode);
    Mode mode() const;
    bool isAdd() const { return mode() == Mode::Add; }
    // The mark as text: "新增" or "修改".
    QString modeText() const;
    QLabel *modeMark() const { return m_mark; }

    QPushButton *saveButton() const { return okButton(); }

    // Fields that keep their value from one added record to the next.
    void keepOnAdd(QWidget *field) { m_keep.insert(field); }
    // Empties every field of the chain but the kept ones: a numeric field
    // shows its empty value, a line edit and an editable drop-down are
    // cleared.
    void clearFields();
    void finishSave();

    // The query the dialog writes and the widgets of its fields.
    void setRecord(Dataset *record, const QList<Field> &fields);
    Dataset *record() const { return m_record; }
    const QList<Field> &fieldMap() const { return m_fields; }
    // The mapped widget of a field, or nullptr.
    QWidget *widgetOf(const QString &field) const;
    // Fills the mapped widgets from the record's current row.
    void loadFields();
    // Checks the mapped widgets in their order and reads them into `values`;
    // at the first refusal shows its message ("提示"), puts the focus on the
    // widget and returns false.
    bool readFields(FieldValues &values);
    // In add mode: true when no row of `table` has the value of the mapped
    // widget of `field`; else "…不可重复！" (`message`) with the focus on that
    // widget. A check that cannot run stops the save: the engine's text is
    // shown and false returned. Edit mode: always true.
    bool uniqueOnAdd(const QString &table, const QString &field, const QString &message);
    // The same for a combination of fields (a goods triple); the focus goes
    // to the widget of the first.
    bool uniqueOnAdd(const QString &table, const QStringList &fields, const QString &message);
    // Appends (add mode) or changes the current row (edit mode) of the record
    // with `values`; on failure shows the engine's text and returns false.
    bool writeRecord(const FieldValues &values);

    // Whether no row of `table` has `values` in its fields, for dialogs
    // without a field map. True when none has; false when one has (after
    // `message` as a warning) or when the check cannot run (after the
    // engine's text as an error): either way nothing may be written.
    static bool checkUnique(QWidget *parent, Connection &connection, const QString &table,
                            const QList<std::pair<QString, SqlValue>> &values, const QString &message);

protected:
    // What `BitBtn1` does; a dialog validates, writes, then calls finishSave().
    virtual void save() {}

private:
    QLabel *m_mark;
    QSet<QWidget *> m_keep;
    QPointer<Dataset> m_record;
    QList<Field> m_fields;
};
