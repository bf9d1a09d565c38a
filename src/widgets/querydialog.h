#pragma once

#include "formdialog.h"

class DateRange;

// The "按条件查询" dialog of a list: fields of conditions, `BitBtn1` "查询"
// running runQuery(), `BitBtn2` "关闭", Escape closing, and optionally the
// date range.
class QueryDialog : public FormDialog
{
    Q_OBJECT
public:
    explicit QueryDialog(QWidget *parent = nullptr);

    QPushButton *queryButton() const { return okButton(); }

    // Adds the date range as a row of the form; its check box and dates join
    // the Enter chain.
    DateRange *addDateRange();
    DateRange *dateRange() const { return m_range; }

protected:
    // What `BitBtn1` does; a dialog runs its statements, then closes.
    virtual void runQuery() {}

private:
    DateRange *m_range = nullptr;
};
