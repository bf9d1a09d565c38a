#pragma once

#include "Ulbdw.h"

// The goods categories "商品类别设置": maintained here and chosen for the
// goods dialog, whose category field `Edit1` receives the choice. The
// built-in category "服务类" can be neither changed nor deleted.
class TFlb1 : public LookupWindow
{
    Q_OBJECT
public:
    // `opener` is the goods dialog.
    explicit TFlb1(QWidget *opener = nullptr);

    // Runs the window modally for the opener.
    static void run(QWidget *opener);

protected:
    void write(const QString &value) override;
    LookupDialog *newDialog() override;

private:
    QWidget *m_opener;
};
