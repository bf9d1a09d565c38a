#pragma once

#include "db/sqlvalue.h"
#include "widgets/listwindow.h"

#include <QStringList>

// The member list "会员资料": import, add, edit, delete, query, print and
// export of the member cards, and the usable marks of the pop-up menu.
// The default customer (card "0") can be neither edited nor deleted; editing
// is reserved to the operator "系统管理员".
class TFkh1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFkh1(QWidget *parent = nullptr);
    ~TFkh1() override;

    // The size the list opens with inside the main window.
    QSize sizeHint() const override { return {1000, 540}; }

    // The fourteen columns of the member grids (list and picker) and their
    // colours: the balance on light cyan, blocked members in red.
    static QList<GridColumn> columns();
    static RowStyleRule rowStyle();
    // Sets a member grid up with those columns and colours.
    static void setUpGrid(DataGrid *grid);

    // Runs the member query with the condition lines (after "from kh"): first
    // the balance sum, then the rows "order by id". The open list shows the
    // count in panel 1 and the sum in panel 3.
    static bool query(const QStringList &conditions = {}, const Bindings &bindings = {});
    // The open member list, or nullptr.
    static TFkh1 *instance();

    void importMembers();  // SB33
    void addMember();      // SB44
    void editMember();     // SB55, double click
    void deleteMember();   // SB66, N2
    void queryMembers();   // SB77
    void printMembers();   // SB88
    void exportGrid();     // SB99
    void markBlocked();    // N3 "改标记：不可用"
    void markUsable();     // N4 "改标记：可用"
    void showHistory();    // mingxi, N5 "账户明细"

    // Panel 3: the total balance.
    void showBalance(Money total);

private:
    void changeMark(const QString &mark);
};
