#pragma once

#include "widgets/picker.h"

// "收支项目设置": the income and expense items; "新增" adds one, "删除"
// removes the current one, "选择" hands it to the income dialog.
class TFszxm1 : public Picker
{
    Q_OBJECT
public:
    explicit TFszxm1(QWidget *parent = nullptr);

    void showAll();    // the list, in entry order
    void addItem();    // xin
    void deleteItem(); // chu
};
