#pragma once

#include "widgets/querydialog.h"

class ListWindow;
class QComboBox;
class QLineEdit;

// "按条件查询" of the goods list and of the stock list: code, name and
// category contain what is typed; the drop-down limits the stock on hand. The
// hidden mark `ST1` says whose query it runs: "sp" the goods list's (row count
// into its panel 1), "kc" the stock list's (stock quantity and value totals
// into its panels 2 and 4, the value only when stock prices may be shown).
class TFcxsp1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxsp1(QWidget *parent = nullptr);

    // The mark and the list whose status bar shows the result.
    void setTarget(const QString &mark, ListWindow *list);
    QString mark() const;

    QLineEdit *Edit1;     // 编码
    QLineEdit *Edit2;     // 名称
    QLineEdit *Edit3;     // 类别
    QComboBox *ComboBox1; // 全部, 库存＞0, 库存＝0, 库存＜0

protected:
    void runQuery() override;
    void showEvent(QShowEvent *event) override;

private:
    ListWindow *m_list = nullptr;
};
