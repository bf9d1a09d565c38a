#pragma once

#include "widgets/editdialog.h"

#include <QString>

class Dataset;
class MoneyEdit;
class QDateEdit;
class QLineEdit;
class QToolButton;

// The dialog of one purchase line (TFtjcg1) or one stock movement (TFtjrk1):
// date, supplier or reason, handler, the goods by code or from the picker,
// price, quantity, amount and remark. Saving writes the line audited and
// books it into stock through the stock rules; in mode "新增" the dialog
// stays open for the next line with date, supplier or reason and handler
// kept. The hidden `sao` says whether typing a code looks the goods up.
class StockLineDialog : public EditDialog
{
    Q_OBJECT
public:
    enum class Kind { Purchase, Movement };

    StockLineDialog(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }

    // Mode "新增": today, empty fields, price, quantity and amount "0".
    void prepareAdd();
    // Mode "修改" on the current row of the list's query.
    void prepareEdit(const Dataset &row);

    // The list to refresh after each save (its totals too).
    void setAfterSave(std::function<void(qint64 id)> f) { m_afterSave = std::move(f); }

    QDateEdit *DateTimePicker1;
    QLineEdit *Edit1; // supplier or reason
    QLineEdit *Edit2; // handler
    QLineEdit *Edit4; // code
    QLineEdit *Edit5; // name
    QLineEdit *Edit6; // unit
    MoneyEdit *Edit7; // price
    MoneyEdit *Edit8; // quantity
    MoneyEdit *Edit9; // amount
    QLineEdit *Edit10; // remark
    QLineEdit *lb;    // category (hidden)
    QLabel *sao;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3;

    void pickWho();
    void pickHandler();
    void pickGoods();
    // The amount shown for the price and quantity typed.
    void recompute();
    // The goods of the typed code, while `sao` is "sao".
    void lookup();

protected:
    void save() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Kind m_kind;
    qint64 m_id = 0;
    std::function<void(qint64)> m_afterSave;
};
