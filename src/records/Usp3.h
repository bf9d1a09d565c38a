#pragma once

#include "widgets/picker.h"

class CategoryTree;
class QLineEdit;

// The goods picker "选择商品资料" that stays open beside the consumption bill:
// every choice hands the chosen goods row to the bill window through
// setOnChosen() (the dataset passed stands on the row) and the picker stays
// open for the next one. Goods sold at full price ("不打折") are drawn red.
// The bill window shows it as a child window of the main window; closing it
// frees it. It searches on a query of its own, so that the goods list keeps
// its rows.
class TFsp3 : public Picker
{
    Q_OBJECT
public:
    explicit TFsp3(QWidget *parent = nullptr);

    CategoryTree *TreeView1;
    QLineEdit *Edit2; // 按商品名称查询
    QLineEdit *Edit3; // 按商品编码查询

    // "关闭": closes the window (and its frame inside the main window).
    void closePicker();
};
