#pragma once

#include <QDialog>

class Dataset;
class QLabel;
class QLineEdit;
class QPushButton;

// The picture window "查看商品图片": one goods row of a list with its picture,
// paging through the rows the list shows. The hidden mark `ST1` names the
// list: "sp" the goods list (goods query), "kc" the stock list (its query).
// The list keeps the row the window ends on as its current row.
class TFtjsp2 : public QDialog
{
    Q_OBJECT
public:
    explicit TFtjsp2(QWidget *parent = nullptr);

    // Opens the window modally for the opener's list ("sp" or "kc"),
    // starting at its current row.
    static void run(QWidget *opener, const QString &source);

    void setSource(const QString &source);
    QString source() const;
    Dataset *dataset() const;
    // Fills the fields from the current row of the source list.
    void fillFromRow();

    // Shows a picture file in a picture box, centred; a picture larger than
    // the box is shrunk to fit it. An empty path, a missing file or one that
    // is not a picture leaves the box empty.
    static void showPicture(QLabel *box, const QString &path);

    QLineEdit *lb;
    QLineEdit *txm;
    QLineEdit *ppgg;
    QLineEdit *kcsl;
    QLineEdit *dw;
    QLineEdit *xj;
    QLineEdit *bz;
    QLabel *Image1;
    QPushButton *BB1; // 第一张
    QPushButton *BB2; // 前一张
    QPushButton *BB3; // 后一张
    QPushButton *BB4; // 尾一张
    QPushButton *BB5; // 关闭

    void firstRow();
    void priorRow();
    void nextRow();
    void lastRow();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_mark;
};
