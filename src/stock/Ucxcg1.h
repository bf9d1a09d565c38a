#pragma once

#include "widgets/querydialog.h"

class QComboBox;
class QLineEdit;
class StockLinesWindow;

// "按条件查询" of the purchase records: date range, type (全部, 进货, 退货),
// supplier, code, name and handler.
class TFcxcg1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxcg1(StockLinesWindow *list);

    QComboBox *ComboBox1;
    QLineEdit *Edit4; // supplier
    QLineEdit *Edit1; // code
    QLineEdit *Edit2; // name
    QLineEdit *Edit3; // handler

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;

private:
    StockLinesWindow *m_list;
};
