#pragma once

#include "widgets/querydialog.h"

class QLineEdit;

// The supplier query "按条件查询": name, contact, telephone and address, each
// a "contains" condition; the supplier query then shows what matches.
class TFcxghs1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxghs1(QWidget *parent = nullptr);

    QLineEdit *Edit1; // name
    QLineEdit *Edit2; // contact
    QLineEdit *Edit3; // telephone
    QLineEdit *Edit4; // address

protected:
    void showEvent(QShowEvent *event) override;
    void runQuery() override;
};
