#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The lock window: it stays over the whole program until the current
// operator types the password again. "取消" rejects it: the program ends.
class TFlikai1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFlikai1(QWidget *parent = nullptr);

    void setOperator(const QString &name);

    QLineEdit *Edit1 = nullptr; // the current operator, read-only
    QLineEdit *Edit2 = nullptr; // the password
    QPushButton *BitBtn1 = nullptr; // 解锁
    QPushButton *BitBtn2 = nullptr; // 取消

    // "解锁".
    void unlock();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
