#pragma once

#include <QDialog>

class Dataset;
class QLabel;
class QLineEdit;
class QPushButton;

// The operator dialog: adds an operator, changes an operator's password from
// the operator list, or changes the current operator's own password. The mode
// mark `ST1` tells which; `prepare` sets the dialog up as each opener does.
class TFtjyh1 : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Add, Change, ChangeMine };

    explicit TFtjyh1(QWidget *parent = nullptr);

    // Mode mark, caption, labels and fields for `mode`; `name` is the
    // operator whose password changes (unused when adding).
    void prepare(Mode mode, const QString &name = {});

    QLabel *ST1 = nullptr; // hidden mode mark
    QLabel *ST3 = nullptr;
    QLabel *ST4 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 保存
    QPushButton *BitBtn2 = nullptr; // 关闭

    // "保存".
    void save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void saveNew();
    void saveChange();
    void saveMine();
    // Checks the old password against the current row of `q`, stores the
    // new one as a hash and closes with `successText`.
    void storeNewPassword(Dataset &q, const QString &successText);
};
