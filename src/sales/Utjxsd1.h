#pragma once

#include "sales/bill.h"
#include "sales/billlines.h"
#include "sales/linerules.h"
#include "sales/posting.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class DataGrid;
class Dataset;
class Lookup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// The till: the consumption bill window "新增会员消费单". The operator names
// the salesperson, loads the member by card number, adds goods line by line
// (usually a bar-code scanner typing a code and Enter), and holds the bill
// (F8) or checks it out (F7). The bill itself, its number, lines and saving,
// is the till's Bill (bill.h); this window holds the layout and the keys, and
// its dialogs work on the Bill, never on the window. The grid shows the
// shared line query `AQxsc1` for display.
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

    // The shared line query the grid shows (for display only).
    Dataset &lines() const;
    // The bill number on screen.
    QString billNumber() const;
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

    // The totals of the bill's lines into E1, E2 and bcjf.
    void recomputeTotals();
    // What the bill's lines add up to, as stored.
    LineRules::Totals totals() const;
    // Shows the bill's lines again, standing on the line `id` when given.
    void showLines(qint64 id = -1);
    // The line the grid stands on (0 when none).
    qint64 currentLineId() const;
    // Shows a line rule's refusal or failure; true when it went through.
    bool lineRuleDone(const LineRules::Result &r, const QString &failure);

    // The bill being entered (nullptr without a data module).
    Bill *bill() const { return m_bill.get(); }

    // The bill as the operator filled it, for saving.
    Posting::BillHeader header() const;

    // A held bill taken back by the held-bill picker.
    using HeldBill = ::HeldBill;
    // Shows a held bill the Bill has taken back.
    void loadHeldBill(const HeldBill &bill);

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
    void mendLeftovers();
    bool requireOpen();
    bool checksBeforeSave();
    void clearForNext();
    bool advanceNumber();
    // Shows a Bill failure to open a number; the window closes.
    void numberRefused(const Bill::Result &r);
    // The next bill after one was saved: a new bill keeps the salesperson and
    // the date; a held bill taken back is followed by a fresh bill.
    void nextAfterSave(Posting::Mode savedMode);
    void showNumber();
    void clearGoods();
    // Opens the line edit (a TFxgxsmx1 kind) on the current line.
    void editLine(int kind);

    QString m_memberPassword;
    bool m_memberFound = false;
    bool m_loadingHeld = false;
    bool m_started = false;
    bool m_closing = false;
    bool m_mended = false;
    std::unique_ptr<Bill> m_bill;
    QPointer<QWidget> m_goodsPicker;
    std::unique_ptr<Lookup> m_lookup;
};
