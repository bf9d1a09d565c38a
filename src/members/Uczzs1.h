#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

// "充值赠送": the shop's bonus tiers, one row each (paid at least, bonus),
// kept when saved as a whole.
class TFczzs1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFczzs1(QWidget *parent = nullptr);

    QTableWidget *Grid1;
    QPushButton *addTier;    // "增加"
    QPushButton *removeTier; // "删除"
    QPushButton *BitBtn1;    // "保存"
    QPushButton *BitBtn2;    // "关闭"

    void load();
    // Saves the rows as the tiers; true when they were kept.
    bool saveTiers();
};
