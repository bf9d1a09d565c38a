/*
 * List window of purchase records, a StockLinesWindow fixed to Kind::Purchase.
 */
#pragma once

#include "Ustocklines.h"

// The purchase records "采购入库".
class TFcgfx1 : public StockLinesWindow
{
    Q_OBJECT
public:
    explicit TFcgfx1(QWidget *parent = nullptr) : StockLinesWindow(Kind::Purchase, parent) {}
};
