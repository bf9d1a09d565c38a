#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The login window: the operator picks a name and types the password. On
// success the shared operator query `AQyhsz1` is left on that operator's row.
// "取消" (or Escape) rejects the dialog: the program does not go on.
class TFdl1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFdl1(QWidget *parent = nullptr);

    QComboBox *ComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *SpeedButton1 = nullptr; // 确定
    QPushButton *SpeedButton2 = nullptr; // 取消

    // "确定".
    void logIn();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool fillNames();
};
