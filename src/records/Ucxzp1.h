#pragma once

#include "widgets/querydialog.h"

class QComboBox;
class QLineEdit;

// The gift query "按条件查询": code and name ("contains") and the state of the
// stock; the gift list then shows what matches, with its totals.
class TFcxzp1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxzp1(QWidget *parent = nullptr);

    QLineEdit *Edit1;     // code
    QLineEdit *Edit2;     // name
    QComboBox *ComboBox1; // "全部", "库存＞0", "库存＝0", "库存＜0"

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;
};
