#pragma once

#include "widgets/picker.h"

#include <QPointer>

// The gift picker "选择赠品资料": the points exchange dialog chooses its gift
// with it.
class TFzp2 : public Picker
{
    Q_OBJECT
public:
    explicit TFzp2(QWidget *parent = nullptr);

    // The opener's controls that receive the chosen gift's code, name, unit
    // and points for the mark `xzbj`, in that order; empty for a mark no
    // opener uses. The exchange dialog ("tjdui") takes Edit4 to Edit7.
    static QStringList targetControls(const QString &mark);

    // Opens the picker for `opener` with the mark: the chosen gift goes into
    // the opener's controls; when the picker closes, by any means, the
    // exchange dialog's look-up marker `SAO` is set back to "sao". True when a
    // gift was chosen.
    static bool pick(QWidget *opener, const QString &mark);

    QLineEdit *Edit1; // by code
    QLineEdit *Edit2; // by name

    void runSearch(); // cha
    void addGift();   // xin

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
};
