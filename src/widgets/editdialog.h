#pragma once

#include "formdialog.h"

#include <QSet>

class QLabel;

// The add/edit dialog of a record. The hidden mode mark `ST1` says "新增"
// (add) or "修改" (edit); `BitBtn1` "保存" runs save(). After a successful
// save the dialog calls finishSave(): in add mode it stays open with its
// fields emptied (but those it keeps) and the focus on the first field, ready
// for the next record; in edit mode it closes.
class EditDialog : public FormDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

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

protected:
    // What `BitBtn1` does; a dialog validates, writes, then calls finishSave().
    virtual void save() {}

private:
    QLabel *m_mark;
    QSet<QWidget *> m_keep;
};
