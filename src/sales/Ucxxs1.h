#pragma once

#include "widgets/querydialog.h"

class QComboBox;
class QLineEdit;
class TFxsfx1;

// "按条件查询" of the consumption detail: member, code, goods name, employee,
// type (全部, 销货, 退货) and the date range.
class TFcxxs1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxxs1(TFxsfx1 *list);

    QLineEdit *Edit4; // card number
    QLineEdit *Edit1; // code
    QLineEdit *Edit2; // goods name
    QLineEdit *Edit3; // employee
    QComboBox *ComboBox1;

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;

private:
    TFxsfx1 *m_list;
};
