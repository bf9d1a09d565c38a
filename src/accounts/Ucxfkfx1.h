#pragma once

#include "widgets/querydialog.h"

class QComboBox;
class QLabel;
class QLineEdit;

// "按条件查询" of the payments (mode "fkfx") and of the receipts (mode
// "skfx"): counterparty, handler, audit state and an optional date range.
class TFcxfkfx1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxfkfx1(QWidget *parent = nullptr);

    void setMode(const QString &mode);
    QString mode() const;

    QComboBox *ComboBox1; // 审核
    QLineEdit *Edit1;     // 往来单位
    QLineEdit *Edit2;     // 员工
    QLabel *st1;

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;
};
