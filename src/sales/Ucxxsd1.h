#pragma once

#include "widgets/querydialog.h"

class QComboBox;
class QLineEdit;
class TFxsgl1;

// "按条件查询" of the bill list: number, card number, member name, employee,
// audit mark and the date range.
class TFcxxsd1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxxsd1(TFxsgl1 *list);

    QLineEdit *Edit1; // number
    QLineEdit *Edit2; // card number
    QLineEdit *Edit3; // member name
    QLineEdit *Edit4; // employee
    QComboBox *ComboBox1;

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;

private:
    TFxsgl1 *m_list;
};
