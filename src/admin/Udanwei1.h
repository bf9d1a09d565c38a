#pragma once

#include <QDialog>
#include <QList>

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
    QComboBox *CBdk = nullptr;      // the text receipt printer's device
    QPushButton *BitBtn3 = nullptr; // 打印测试
    QPushButton *BitBtn1 = nullptr; // 保存
    QPushButton *BitBtn2 = nullptr; // 关闭

    QLineEdit *edit(int n) const { return edits.value(n - 1); }
    // The fields of the settings row that Edit1 ... Edit12 show, in order.
    static const QStringList &fields();

    void load();
    void save();
    // Prints a short test receipt on the device shown (saved or not) and
    // says whether it went.
    bool printTest();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<std::pair<QRadioButton *, QString>> modes() const;
};
