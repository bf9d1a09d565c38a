#pragma once

#include "widgets/querydialog.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class TFxstj1;

// "按条件统计" of the consumption statistics: the grouping, member, code,
// goods name, employee, type and the date range.
class TFcxxstj1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxxstj1(TFxstj1 *window);

    QComboBox *ComboBox1;
    QLineEdit *Edit4; // member
    QLineEdit *Edit1; // code
    QLineEdit *Edit2; // name
    QLineEdit *Edit3; // employee
    QRadioButton *RB1, *RB2, *RB3;

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;

private:
    void copyDates();
    TFxstj1 *m_window;
};
