#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QPushButton;

// The permission window "权限设置": ticks the permissions of the operator
// picked and writes them all at once.
class TFquanxian1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFquanxian1(QWidget *parent = nullptr);

    QComboBox *ComboBox1 = nullptr; // 选择操作员
    QList<QCheckBox *> boxes;       // CB1 ... CB7, in the order of the permission names
    QPushButton *BitBtn1 = nullptr; // 授权
    QPushButton *BitBtn2 = nullptr; // 全选
    QPushButton *BitBtn3 = nullptr; // 全否
    QPushButton *BitBtn4 = nullptr; // 关闭

    void showOperator();
    void grant();
    void tickAll(bool on);

protected:
    void showEvent(QShowEvent *event) override;
};
