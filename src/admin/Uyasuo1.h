#pragma once

#include <QDialog>

class QPushButton;

// The compaction dialog: rewrites the shop's database compactly.
class TFyasuo1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFyasuo1(QWidget *parent = nullptr);

    QPushButton *BitBtn1 = nullptr; // 压缩
    QPushButton *BitBtn2 = nullptr; // 取消

    void runCompaction();
};
