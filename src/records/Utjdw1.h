#pragma once

#include "Ulbdw.h"

// The unit dialog: "新增计量单位" adds units one after another, "修改计量单位"
// renames the current one of the unit list.
class TFtjdw1 : public LookupDialog
{
    Q_OBJECT
public:
    explicit TFtjdw1(QWidget *parent = nullptr);
    static const LookupKind &kind();
};
