#pragma once

#include "Ulbdw.h"

// The category dialog: "新增商品类别" adds categories one after another,
// "修改商品类别" renames the current one of the category list.
class TFtjlb1 : public LookupDialog
{
    Q_OBJECT
public:
    explicit TFtjlb1(QWidget *parent = nullptr);
    static const LookupKind &kind();
};
