#pragma once

#include "widgets/picker.h"

#include <functional>

// The supplier picker "选择厂商资料": purchase entry, payable entry and the
// replenishment dialog choose their supplier with it.
class TFghs2 : public TablePicker
{
    Q_OBJECT
public:
    explicit TFghs2(QWidget *opener = nullptr);

    // Searches by name (`Edit1`) and address (`Edit2`); the chosen name `mc`
    // goes into the opener's control the mark names ("tjcg" -> "Edit1").
    static PickerForm form();

    // Opens the picker for `opener` with the mark: the chosen supplier's name
    // goes into the opener's control that the mark names, then to `chosen`
    // when given. True when a supplier was chosen.
    static bool pick(QWidget *opener, const QString &mark, std::function<void(const QString &mc)> chosen = {});

    QLineEdit *Edit1; // by name
    QLineEdit *Edit2; // by address
};
