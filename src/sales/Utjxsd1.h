#pragma once

#include "sales/billlines.h"
#include "sales/posting.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

class DataGrid;
class Dataset;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// The till: the consumption bill window "新增会员消费单". The operator names
// the salesperson, loads the member by card number, adds goods line by line
// (usually a bar-code scanner typing a code and Enter), and holds the bill
// (F8) or checks it out (F7). The lines are the shared line query `AQxsc1`;
// every saved bill goes through the rules of posting.h.
class TFtjxsd1 : public QWidget
{
    Q_OBJECT
public:
    explicit TFtjxsd1(QWidget *parent = nullptr);
    ~TFtjxsd1() override;

    // Header band and bill fields.
    QLineEdit *jsr;
    QDateEdit *DateTimePicker1;
    QLabel *Label1; // "会员消费单"
    QLabel *ST1;    // "新增" or "修改"
    QLabel *shbj;   // the red "未审核"
    QLineEdit *dh;
    QLineEdit *hybm, *mm, *hymc, *ye, *dj, *zk, *ztbj, *zjf, *bcjf, *bz;
    QLineEdit *txm, *ppgg;
    // The goods found for the code (hidden).
    QLineEdit *lb, *dw, *zkbj, *yjg, *cbjg, *jfjs;
    QLineEdit *E1, *E2;
    DataGrid *DBGrid1;
    QPushButton *BB2, *newButton, *BB4, *BB5, *BB6;
    QToolButton *SB1, *SB2, *SB3, *SB4, *SpeedButton1, *SpeedButton2, *SpeedButton3;
    QMenu *PopupMenu1;

    static QString notOpenText() { return QStringLiteral("数据表未打开，关闭窗口后重新打开！"); }

    Dataset &lines() const;
    Posting::Mode mode() const;
    bool isNewMode() const;

    // Buttons and keys.
    void newBill();        // new, F6
    void addLine();        // SB1, F9, Enter in the code
    void deleteLine();     // SB2, F10
    void changeQuantity(); // SB3, F11
    void changePrice();    // SB4, F12
    void holdBill();       // BB5, F8
    void checkout();       // BB4, F7
    void openHeldBills();  // BB2, F5
    void pickEmployee();   // SpeedButton1
    void pickMember();     // SpeedButton2
    void pickGoods();      // SpeedButton3
    void closeWindow();    // BB6, Esc

    // A line of quantity 1 for goods chosen elsewhere (the goods picker).
    bool addGoodsLine(const BillLines::Goods &goods);
    // The member checks before goods entry; false (with message and focus)
    // when no usable member is loaded.
    bool memberReady();

    // Totals over the shown lines into E1, E2 and bcjf.
    void recomputeTotals();
    Money totalQuantity() const;
    Money totalAmount() const;
    Money totalPoints() const;

    // The bill as the window shows it, for saving.
    Posting::BillHeader header() const;

    // A held bill taken back by the held-bill picker.
    struct HeldBill
    {
        QString dh, rq, jsr, hybm, bz;
        Money bcjf, hjsl, hjje;
    };
    void loadHeldBill(const HeldBill &bill);

    // After a confirmed checkout: the next bill. False when the daily limit
    // was reached (the window then closes).
    bool afterCheckout();

    // The goods picker opened by this window, while it is open.
    QWidget *goodsPicker() const { return m_goodsPicker; }

    // The found member's level (for points and the receipt).
    QString memberLevel() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void wireKeys();
    bool handleKey(QWidget *field, int key);
    void loadMember();
    void findGoods();
    void onNumberChanged();
    void openPendingLines(const QString &number);
    void openLinesWithout(const QString &mark);
    void repriceLines();
    bool requireOpen();
    bool checksBeforeSave();
    void clearForNext();
    bool advanceNumber();
    void abandonHeldBill();
    void settlePending(const QStringList &numbers);
    void clearGoods();
    int fieldIndex(const QString &field) const;

    QString m_memberPassword;
    bool m_memberFound = false;
    bool m_loadingHeld = false;
    bool m_started = false;
    bool m_closing = false;
    // Numbers that may have pending lines of this window.
    QSet<QString> m_pending;
    QPointer<QWidget> m_goodsPicker;
};
