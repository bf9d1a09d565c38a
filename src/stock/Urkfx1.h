/*
 * The movement list: `StockLinesWindow` fixed to `Kind::Movement`, with nothing added.
 */
#pragma once

#include "Ustocklines.h"

// The stock movements "库存异动".
class TFrkfx1 : public StockLinesWindow
{
    Q_OBJECT
public:
    explicit TFrkfx1(QWidget *parent = nullptr) : StockLinesWindow(Kind::Movement, parent) {}
};
