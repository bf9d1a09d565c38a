#pragma once

#include "widgets/editdialog.h"

class QLineEdit;

// The supplier dialog: adds suppliers one after another ("新增") or changes
// the current supplier of the supplier query ("修改").
class TFtjghs1 : public EditDialog
{
    Q_OBJECT
public:
    explicit TFtjghs1(QWidget *parent = nullptr);

    // "新增厂商资料" with empty fields, or "修改厂商资料" with the current row.
    void prepareAdd();
    void prepareEdit();
    static void runAdd(QWidget *parent);
    static void runEdit(QWidget *parent);

    // The fields Edit1 to Edit9 hold, in order.
    static const QStringList &fields();
    QLineEdit *edit(int i) const { return m_edits.value(i); } // 0: Edit1

protected:
    void save() override;

private:
    QList<QLineEdit *> m_edits;
};
