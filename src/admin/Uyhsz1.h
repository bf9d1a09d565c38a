#pragma once

#include <QDialog>

class DataGrid;
class QPushButton;

// The operator list "操作员设置": adds operators, changes their passwords,
// deletes them and opens the permission window. Passwords are never shown.
class TFyhsz1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFyhsz1(QWidget *parent = nullptr);

    DataGrid *DBGrid1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 新增
    QPushButton *BitBtn3 = nullptr; // 删除
    QPushButton *BitBtn2 = nullptr; // 修改
    QPushButton *BitBtn4 = nullptr; // 权限
    QPushButton *BitBtn5 = nullptr; // 关闭

    void addOperator();
    void changeOperator();
    void deleteOperator();
    void openPermissions();

protected:
    void showEvent(QShowEvent *event) override;
};
