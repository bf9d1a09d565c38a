#pragma once

#include "widgets/listwindow.h"

class DateRange;
class QLabel;

// "会员账户明细": the ledger of one member, newest first: when, what kind,
// which document, and for the balance, the points and the total consumption
// the change and the value after it, with the operator. A date range filters
// the lines; print and export as every list. The foot says whether the
// ledger explains the member's stored values, and in red by how much it does
// not.
class TFkhls1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFkhls1(QWidget *parent = nullptr);

    // Shows the ledger of the member of row `id`.
    void showMember(qint64 id, const QString &bm, const QString &mc);
    // The current member of the member list, in the child window of `from`
    // (standing alone when `from` is not inside the main window).
    static TFkhls1 *open(QWidget *from, qint64 id, const QString &bm, const QString &mc);

    qint64 memberId() const { return m_id; }
    DateRange *range() const { return m_range; }
    QLabel *checkLine() const { return m_check; }

    void runQuery();   // SB77
    void printRows();  // SB88
    void exportGrid(); // SB99
    // The foot line: the invariant check of the member.
    void showCheck();

private:
    Dataset *m_lines;
    DateRange *m_range;
    QLabel *m_check;
    qint64 m_id = 0;
    QString m_bm;
    QString m_mc;
};
