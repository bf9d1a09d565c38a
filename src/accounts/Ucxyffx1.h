#pragma once

#include "widgets/querydialog.h"

class QLabel;
class QLineEdit;

// "按条件查询" of the payables (mode "yffx": by supplier) and of the
// receivables (mode "ysfx": by card number or member name).
class TFcxyffx1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxyffx1(QWidget *parent = nullptr);

    void setMode(const QString &mode);
    QString mode() const;

    QLineEdit *Edit1; // 往来单位
    QLabel *ST1;

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;
};
