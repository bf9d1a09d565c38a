#pragma once

#include "widgets/picker.h"

// The gift picker "选择赠品资料": the points exchange dialog chooses its gift
// with it.
class TFzp2 : public TablePicker
{
    Q_OBJECT
public:
    explicit TFzp2(QWidget *opener = nullptr);

    // Searches by code (`Edit1`) and name (`Edit2`); the exchange dialog
    // ("tjdui") takes the chosen gift's code, name, unit and points into
    // Edit4 to Edit7.
    static PickerForm form();

    // Opens the picker for `opener` with the mark: the chosen gift goes into
    // the opener's controls; when the picker closes, by any means, the
    // exchange dialog's look-up marker `SAO` is set back to "sao". True when a
    // gift was chosen.
    static bool pick(QWidget *opener, const QString &mark);

    QLineEdit *Edit1; // by code
    QLineEdit *Edit2; // by name

    void done(int result) override;
};
