#pragma once

#include "widgets/querydialog.h"

class QComboBox;
class QLineEdit;
class StockLinesWindow;

// "按条件查询" of the stock movements: date range, audit mark (全部, 已审核,
// 未审核), code, name, handler and reason.
class TFcxrk1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxrk1(StockLinesWindow *list);

    QComboBox *ComboBox1;
    QLineEdit *Edit1; // code
    QLineEdit *Edit2; // name
    QLineEdit *Edit3; // handler
    QLineEdit *Edit4; // reason

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;

private:
    StockLinesWindow *m_list;
};
