#pragma once

#include "widgets/picker.h"

#include <functional>

// The member picker "选择会员资料": the consumption bill, the top-up, the
// points exchange and the receivable entry choose their member with it. The
// chosen card number goes into the opener's card-number control named by the
// mark `xzbj`; the opener's own change handler then loads the member. A
// blocked member can be chosen.
class TFkh2 : public TablePicker
{
    Q_OBJECT
public:
    explicit TFkh2(QWidget *opener = nullptr);

    // Searches by card number (`Edit1`) and name (`Edit2`); the card number
    // `bm` goes into the control the mark names ("tjxs" -> "hybm").
    static PickerForm form();

    // Opens the picker for `opener` with the mark: the chosen member's `bm`
    // goes into the opener's control that the mark names, then to `chosen`
    // when given. True when a member was chosen.
    static bool pick(QWidget *opener, const QString &mark, std::function<void(const QString &bm)> chosen = {});

    QLineEdit *Edit1; // by card number
    QLineEdit *Edit2; // by name
};
