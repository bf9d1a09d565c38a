#pragma once

#include "bill.h"

#include <QDialog>

class MoneyEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The line edit of the till: "修改销售数量" or "修改销售单价" of the current
// line. A negative quantity makes the line a return.
class TFxgxsmx1 : public QDialog
{
    Q_OBJECT
public:
    enum Kind { Quantity, Price };
    // Edits `line` of `bill`, priced for a member of `memberLevel`.
    TFxgxsmx1(QWidget *parent, Bill &bill, Kind kind, const LineRules::Line &line, const QString &memberLevel);

    QLineEdit *txm, *ppgg;
    MoneyEdit *jg, *sl;
    QLineEdit *je;
    QLabel *ST1; // "xgsl" or "xgjg"
    QPushButton *BitBtn1, *BitBtn2;

    bool save(); // 保存

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateAmount();

    Bill &m_bill;
    qint64 m_line = 0; // the line being edited
    QString m_level;
};
