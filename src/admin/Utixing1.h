#pragma once

#include "widgets/listwindow.h"

// The reminder "5天内会员生日提醒": the members whose birthday falls on one of
// the next five days, one day at a time. Opened by the main window when it
// is first shown and a member's birthday is near.
class TFtixing1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFtixing1(QWidget *parent = nullptr);

    QLabel *ST1 = nullptr; // names the day shown

    // Shows the members born on the day `k` days after today (0 to 4).
    void showDay(int k);
    void printList();
    void exportGrid();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};
