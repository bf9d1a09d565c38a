#pragma once

#include "widgets/listwindow.h"

class DateRange;
class QLineEdit;
class QPushButton;

// "员工提成表": each employee's commission from the posted lines and the
// goods' commission settings (per unit sold and on the amount), for the
// employee text and an optional date range.
class TFxstj2 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFxstj2(QWidget *parent = nullptr);

    QLineEdit *Edit1;
    DateRange *range;
    QPushButton *BB1, *BB2, *BB3, *BB4;

    void statistics(); // BB1
    void print();      // BB2
    void exportGrid(); // BB3

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool requireResult();
};
