#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "填写店铺信息": the shop's own data and its print mode, the one row of
// `danwei`. Saving writes through the open settings row, so the caption,
// receipts and report headings use the new values at once.
class TFdanwei1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFdanwei1(QWidget *parent = nullptr);

    // Edit1 ... Edit12.
    QList<QLineEdit *> edits;
    QRadioButton *RB1 = nullptr; // 并口小票
    QRadioButton *RB2 = nullptr; // 普通单据
    QRadioButton *RB3 = nullptr; // 不打印
    QRadioButton *RB4 = nullptr; // USB口小票1
    QRadioButton *RB5 = nullptr; // USB口小票2
    QComboBox *CBdk = nullptr;      // the text receipt printer's device or IP:port
    QComboBox *CBxp = nullptr;      // the receipt printer of the print service (USB modes)
    QComboBox *CBdj = nullptr;      // the printer for bills and reports
    QComboBox *CBkd = nullptr;      // the receipt roll's width
    QCheckBox *CBqz = nullptr;      // 打印后切纸
    QPushButton *BitBtn3 = nullptr; // 打印测试
    QPushButton *BitBtn1 = nullptr; // 保存
    QPushButton *BitBtn2 = nullptr; // 关闭

    QLineEdit *edit(int n) const { return edits.value(n - 1); }
    // The fields of the settings row that Edit1 ... Edit12 show, in order.
    static const QStringList &fields();

    void load();
    void save();
    // Prints a short test receipt in the print mode shown (saved or not):
    // on the port, the receipt printer or the printer for bills; says what
    // happened.
    bool printTest();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<std::pair<QRadioButton *, QString>> modes() const;
    QString chosenMode() const;
    // Fills a printer list: its fixed first items, then the print service's
    // printers, the stored choice selected (kept even when it is gone).
    void fillPrinters(QComboBox *box, const QList<std::pair<QString, QString>> &fixed, const QString &stored);
};
