#pragma once

#include "widgets/formdialog.h"

class QComboBox;
class QLineEdit;

// "新增收支项目": adds items one after another.
class TFtjszxm1 : public FormDialog
{
    Q_OBJECT
public:
    explicit TFtjszxm1(QWidget *parent = nullptr);

    QComboBox *ComboBox1; // kind
    QLineEdit *Edit1;     // item

    void save(); // 保存

protected:
    void showEvent(QShowEvent *event) override;
};
