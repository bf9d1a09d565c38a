#pragma once

#include "widgets/editdialog.h"

#include <functional>

class MoneyEdit;
class QLabel;
class QLineEdit;
class QToolButton;

// The goods dialog: adds goods one after another ("新增商品资料"), or changes
// the current row of the goods query ("修改商品资料"). Category and unit are
// chosen from their lists; the picture file named in `Edit13` shows beside
// the fields.
class TFtjsp1 : public EditDialog
{
    Q_OBJECT
public:
    explicit TFtjsp1(QWidget *parent = nullptr);

    // Prepared as the goods list opens it: add mode with the code "无", the
    // numbers "0" and the texts empty; or edit mode with the current row of
    // the goods query.
    void prepareAdd(const QString &caption = QStringLiteral("新增商品资料"));
    void prepareEdit();

    // Opens the dialog modally in that mode, with `opener` as its parent.
    static void runAdd(QWidget *opener, const QString &caption = QStringLiteral("新增商品资料"));
    static void runEdit(QWidget *opener);

    QLineEdit *Edit1;  // lb, chosen from the categories
    QLineEdit *Edit2;  // ppgg
    QLineEdit *Edit3;  // txm, "无" when empty
    QLineEdit *Edit4;  // dw, chosen from the units
    MoneyEdit *Edit5;  // jj
    MoneyEdit *Edit6;  // xj
    MoneyEdit *Edit7;  // slt
    MoneyEdit *Edit8;  // jet
    MoneyEdit *Edit9;  // kcsl
    MoneyEdit *Edit10; // kcjg
    MoneyEdit *Edit11; // jfjs
    QLineEdit *Edit12; // ms
    QLineEdit *Edit13; // bz, the picture file
    QLabel *Image1;
    QToolButton *SpeedButton1; // 选择商品类别
    QToolButton *SpeedButton2; // 选择计量单位
    QToolButton *SpeedButton3; // 选择对应图片

    void chooseCategory();
    void chooseUnit();
    void choosePicture();

    // Test seam for the picture file dialog: gets the parent, caption and
    // filter and returns the chosen path (empty when cancelled). An empty
    // function restores the real dialog.
    using FileChooser = std::function<QString(QWidget *, const QString &caption, const QString &filter)>;
    static void setFileChooser(FileChooser chooser);

protected:
    void save() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
