#pragma once

#include "widgets/picker.h"

#include <functional>

// The employee picker "选择员工资料": the business dialogs choose their
// handler (or the bill its salesperson) with it.
class TFyg2 : public TablePicker
{
    Q_OBJECT
public:
    explicit TFyg2(QWidget *opener = nullptr);

    // Searches by name (`Edit1`) and department (`Edit2`); the chosen name
    // `xm` goes into the opener's control the mark names ("tjxs" -> "jsr").
    static PickerForm form();

    // Opens the picker for `opener` with the mark: the chosen employee's name
    // `xm` goes into the opener's control that the mark names, then to
    // `chosen` when given. True when an employee was chosen.
    static bool pick(QWidget *opener, const QString &mark, std::function<void(const QString &xm)> chosen = {});

    QLineEdit *Edit1; // by name
    QLineEdit *Edit2; // by department
};
