#pragma once

#include "widgets/formdialog.h"

class Dataset;
class MoneyEdit;
class QLineEdit;
class QToolButton;

// "补货": a purchase of the list's current goods at its purchase price from a
// supplier, recorded as a purchase line dated today with the remark "补货"
// and the session's operator as handler, and booked into stock.
class TFxgkcfx3 : public FormDialog
{
    Q_OBJECT
public:
    TFxgkcfx3(const Dataset &current, const QString &operatorName, QWidget *parent = nullptr);

    QLineEdit *ghs;
    QLineEdit *txm, *ppgg, *dw, *kcsl;
    MoneyEdit *cgsl;
    QLineEdit *lb;
    MoneyEdit *cgjg, *cgje;
    QToolButton *SpeedButton1;

    void pickSupplier();
    void recompute();
    void save();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_operator;
};
