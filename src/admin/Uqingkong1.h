#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;

// The clearing dialog "数据清空": empties the groups of tables ticked.
class TFqingkong1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFqingkong1(QWidget *parent = nullptr);

    // CB1, CB0, CB2, CB3, CB4, CB5 from top to bottom.
    QList<QCheckBox *> boxes;
    QPushButton *BitBtn1 = nullptr; // 清除
    QPushButton *BitBtn2 = nullptr; // 取消

    QCheckBox *box(const QString &name) const;
    void clearTicked();
};
