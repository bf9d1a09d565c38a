#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

// 数据库设置: where this computer's data lives, the file in the shop's folder
// or a database server. Kept in the shop's folder; it takes effect at the
// next start of the program.
class TFsjksz1 : public QDialog
{
    Q_OBJECT
public:
    // `shopFolder`: where the setting is kept (the shop's folder by default).
    explicit TFsjksz1(QWidget *parent = nullptr, const QString &shopFolder = {});

    QRadioButton *RadioButton1 = nullptr; // 本机数据文件
    QRadioButton *RadioButton2 = nullptr; // 数据库服务器
    QLineEdit *Edit1 = nullptr;           // 服务器地址
    QLineEdit *Edit2 = nullptr;           // 端口
    QLineEdit *Edit3 = nullptr;           // 数据库
    QLineEdit *Edit4 = nullptr;           // 用户
    QPushButton *BitBtn1 = nullptr;       // 确定
    QPushButton *BitBtn2 = nullptr;       // 取消
    QPushButton *BitBtn3 = nullptr;       // 测试连接

    // The address the fields name; empty (with a message shown) when a
    // field is missing or wrong.
    QString serverAddress();
    void testConnection();
    void save();

private:
    void showChoice();
    QString m_folder;
};
