#pragma once

#include "db/dataset.h"

#include <QPointer>
#include <QWidget>

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;

// "浏览会员消费单": one bill of the bill list with its lines, paging through
// the listed bills, and its full-size print. The lines come from a query of
// this window's own, so the till's line query is never moved by browsing.
class TFllxsd1 : public QWidget
{
    Q_OBJECT
public:
    // `headers` is the bill list's query; the window stands on its current row.
    explicit TFllxsd1(Dataset *headers, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {820, 520}; }

    QLineEdit *dh, *rq, *jsr, *hybm, *hymc, *ztbj, *dj, *zk, *ye, *zjf, *bcjf, *bz;
    QLabel *ST1, *Label1, *shbj;
    DataGrid *DBGrid1;
    QPushButton *BB1, *BB2, *BB3, *BB4, *BB5, *BB6;

    // Fills the window from the current header and opens its lines.
    void showCurrent();
    void firstBill(); // BB1
    void priorBill(); // BB2
    void nextBill();  // BB3
    void lastBill();  // BB4
    void print();     // BB5

    Dataset &lines() { return m_lines; }
    QString panelText(int panel) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // False (after saying so and closing) when the list's query is gone.
    bool requireHeaders();
    void move(bool (Dataset::*step)());
    void setButtons();
    void loadMember(const QString &card);

    QPointer<Dataset> m_headers;
    Dataset m_lines;
    QList<QLabel *> m_panels;
};
