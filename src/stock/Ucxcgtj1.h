#pragma once

#include "widgets/querydialog.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class TFcgtj1;

// "按条件统计" of the purchase statistics: date range, type, supplier, code,
// name, handler and the grouping.
class TFcxcgtj1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxcgtj1(TFcgtj1 *window);

    QComboBox *ComboBox1;
    QLineEdit *Edit4; // supplier
    QLineEdit *Edit1; // code
    QLineEdit *Edit2; // name
    QLineEdit *Edit3; // handler
    QRadioButton *RB1, *RB2, *RB3;

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;

private:
    void copyDates();
    TFcgtj1 *m_window;
};
