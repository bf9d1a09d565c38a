#pragma once

#include "Ulbdw.h"

// The units of measure "计量单位设置": maintained here and chosen for the
// goods and gift dialogs. The opener sets the mark `xzbj`, which names the
// control that receives the choice (see target()).
class TFdw1 : public LookupWindow
{
    Q_OBJECT
public:
    // `opener` is the goods or gift dialog.
    explicit TFdw1(QWidget *opener = nullptr);

    // Runs the window modally for the opener with its mark ("tjsp", "tjzp").
    static void run(QWidget *opener, const QString &mark);

    // The opener's control that a mark's choice goes into: "tjsp" the goods
    // dialog's `Edit4`, "tjzp" the gift dialog's `Edit3`; "" for any other
    // mark, whose choice goes nowhere.
    static QString target(const QString &mark);

protected:
    void write(const QString &value) override;
    LookupDialog *newDialog() override;

private:
    QWidget *m_opener;
};
