/*
 * The member list over the shared dataset DM1->AQkh1. A file-scope QPointer remembers the most
 * recently constructed list, so the static query can find it and write its total balance into
 * panel 3. query runs two statements in turn on the same dataset: first the sum of ye, then the
 * member rows. After an import, add, edit or successful delete, showListedTotals recomputes the
 * balance from the rows now loaded. The usability mark is changed in place through edit, set and
 * post on the dataset.
 */
#include "Ukh1.h"

#include "Ucxkh1.h"
#include "Ukhls1.h"
#include "Utjkh1.h"
#include "core/session.h"
#include "db/datamodule.h"
#include "members/memberqueries.h"
#include "reports/Udr1.h"
#include "reports/export.h"
#include "reports/reportforms.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

namespace {

// As a QPointer, this becomes null when the window is destroyed, so instance() then returns
// nullptr; each new list replaces the previous one here.
QPointer<TFkh1> openList;

const QString Usable = QStringLiteral("可用");
const QString Blocked = QStringLiteral("不可用");
// The default customer is recognised by its card number bm equal to this text.
const QString DefaultCustomer = QStringLiteral("0");

} // namespace

// Declared here because the constructor's recount lambda uses it before its definition.
static void showListedTotals(TFkh1 &list);

TFkh1::TFkh1(QWidget *parent) : ListWindow(&DM1->AQkh1, parent)
{
    setObjectName(QStringLiteral("TFkh1"));
    setWindowTitle(QStringLiteral("会员资料"));
    resize(sizeHint());

    struct Button
    {
        const char *name;
        const char *caption;
        void (TFkh1::*slot)();
    };
    const Button buttons[] = {
        {"SB33", "导入", &TFkh1::importMembers}, {"SB44", "新增", &TFkh1::addMember},
        {"SB55", "修改", &TFkh1::editMember},    {"SB66", "删除", &TFkh1::deleteMember},
        {"SB77", "查询", &TFkh1::queryMembers},  {"SB88", "打印", &TFkh1::printMembers},
        {"SB99", "导出", &TFkh1::exportGrid},    {"mingxi", "账户明细", &TFkh1::showHistory},
    };
    for (const Button &b : buttons)
        connect(addButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption)), &QToolButton::clicked, this,
                b.slot);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    addRedLegend(QStringLiteral("不可用会员"));

    connect(addPopupAction(QStringLiteral("N2"), QStringLiteral("删除")), &QAction::triggered, this,
            &TFkh1::deleteMember);
    connect(addPopupAction(QStringLiteral("N3"), QStringLiteral("改标记：不可用")), &QAction::triggered, this,
            &TFkh1::markBlocked);
    connect(addPopupAction(QStringLiteral("N4"), QStringLiteral("改标记：可用")), &QAction::triggered, this,
            &TFkh1::markUsable);
    connect(addPopupAction(QStringLiteral("N5"), QStringLiteral("账户明细")), &QAction::triggered, this,
            &TFkh1::showHistory);
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TFkh1::editMember);

    setUpGrid(grid());
    setPanels(5, {80, 80, 80, 120});
    setCountPanel(0, QStringLiteral("客户数："));
    setRecount([this] { showListedTotals(*this); });

    // openList must be set before query() runs, so that query finds this window through instance()
    // and fills panel 3.
    openList = this;
    query();
}

TFkh1::~TFkh1() = default;

TFkh1 *TFkh1::instance()
{
    return openList.data();
}

QList<GridColumn> TFkh1::columns()
{
    const auto col = [](const char *field, const char *title) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title)};
    };
    QList<GridColumn> c{
        col("bm", "会员卡号"), col("mc", "会员姓名"), col("xb", "性别"),     col("dj", "会员等级"),
        col("zk", "会员折扣"), col("ye", "卡内余额"), col("zxf", "总消费"),  col("zjf", "总积分"),
        col("csrq", "出生日期"), col("lxdh", "联系方式"), col("lxdz", "联系地址"), col("bz", "备注"),
        col("kkrq", "开卡日期"), col("ztbj", "可用标记"),
    };
    // Index 2 is xb, 5 is ye and 13 is ztbj, following the list above.
    c[2].alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    c[5].background = RowStyles::Balance;
    c[13].alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    return c;
}

RowStyleRule TFkh1::rowStyle()
{
    // A row is drawn red when its ztbj text equals Blocked.
    return RowStyles::redWhen(
        [](const Dataset &ds, int row) { return RowStyles::textIs(ds, row, QStringLiteral("ztbj"), Blocked); });
}

void TFkh1::setUpGrid(DataGrid *grid)
{
    grid->setColumns(columns());
    grid->setRowStyle(rowStyle());
}

bool TFkh1::query(const QStringList &conditions, const Bindings &bindings)
{
    Dataset &q = DM1->AQkh1;
    q.freeze();
    q.close();
    const auto sum = MemberQueries::balanceSum(conditions, bindings);
    q.setStatement(sum.lines, sum.bindings, sum.numberColumns);
    // A failed sum query does not stop the row query. The total is then invalid, as it also is
    // when the sum returns no row.
    bool ok = q.open();
    // No member at all sums to nothing: the total is 0.
    const Money total = ok && !q.isEmpty() ? q.money(QStringLiteral("ye")) : Money::invalid();

    q.close();
    const auto rows = MemberQueries::memberRows(conditions, bindings);
    q.setStatement(rows.lines, rows.bindings);
    // q.open() is written before `&& ok`, so the rows are opened even after the sum failed; the
    // result is true only when both opened.
    ok = q.open() && ok;
    q.thaw();

    // query is static, so the panel is updated only when a member list exists.
    if (TFkh1 *list = instance())
        list->showBalance(total);
    return ok;
}

void TFkh1::showBalance(Money total)
{
    setPanelMoney(3, total);
}

// After a delete, an add or an edit the panels follow the rows listed.
static void showListedTotals(TFkh1 &list)
{
    // ye is summed over every loaded record by column index; for example, rows of 100.00 and 50.50
    // show 150.50. A missing or closed dataset shows an invalid amount instead.
    Dataset *q = list.dataset();
    Money sum;
    if (q && q->isOpen()) {
        const int col = q->columnIndex(QStringLiteral("ye"));
        for (int row = 0; row < q->recordCount(); ++row)
            sum += q->valueAt(row, col).toMoney();
    }
    list.showBalance(q && q->isOpen() ? sum : Money::invalid());
}

void TFkh1::importMembers()
{
    if (!requireOpen())
        return;
    // The totals are recomputed from the import's callback, and only once the dataset is confirmed
    // open.
    TFdr1::run(this, QStringLiteral("kh"), [this] { showListedTotals(*this); });
}

void TFkh1::addMember()
{
    // The totals are recomputed after the dialog returns, whether or not a member was added.
    TFtjkh1::runAdd(this);
    showListedTotals(*this);
}

void TFkh1::editMember()
{
    // The administrator check comes before the row check, so a non-administrator is refused even
    // on an empty list.
    if (!Session::current().isAdministrator()) {
        Msg::warn(this, QStringLiteral("对不起，你无权修改会员资料！"));
        return;
    }
    if (!requireRows())
        return;
    if (dataset()->text(QStringLiteral("bm")) == DefaultCustomer) {
        Msg::warn(this, QStringLiteral("不可修改默认顾客！"));
        return;
    }
    TFtjkh1::runEdit(this);
    showListedTotals(*this);
}

void TFkh1::deleteMember()
{
    if (!requireRows(QStringLiteral("没有数据可删除，请先查询！")))
        return;
    if (dataset()->text(QStringLiteral("bm")) == DefaultCustomer) {
        Msg::warn(this, QStringLiteral("不可删除默认顾客！"));
        return;
    }
    // The totals follow only when deleteCurrent reports the row gone.
    if (deleteCurrent(QStringLiteral("确定要删除此会员么？")))
        showListedTotals(*this);
}

void TFkh1::queryMembers()
{
    TFcxkh1 d(this);
    Modal::exec(d);
}

void TFkh1::printMembers()
{
    if (!requirePrintable())
        return;
    ReportForms::preview(ReportForms::Caller::TFkh1, *dataset(), {}, this);
}

void TFkh1::exportGrid()
{
    GridExport::exportList(*this);
}

void TFkh1::showHistory()
{
    if (!requireRows(QStringLiteral("没有会员可查看，请先查询！")))
        return;
    const Dataset &q = *dataset();
    TFkhls1::open(this, q.id(), q.text(QStringLiteral("bm")), q.text(QStringLiteral("mc")));
}

void TFkh1::markBlocked()
{
    changeMark(Blocked);
}

void TFkh1::markUsable()
{
    changeMark(Usable);
}

void TFkh1::changeMark(const QString &mark)
{
    if (!requireRows(QStringLiteral("没有会员可修改！")))
        return;
    Dataset &q = *dataset();
    // Asking for the mark the row already has only warns; nothing is written.
    if (q.text(QStringLiteral("ztbj")) == mark) {
        Msg::warn(this, QStringLiteral("“%1”标记，无须修改！").arg(mark));
        return;
    }
    if (!q.edit()) {
        Msg::warn(this, q.lastError());
        return;
    }
    q.set(QStringLiteral("ztbj"), mark);
    // When post fails, the pending edit is cancelled so the dataset leaves edit mode. On a
    // conflict, the dataset is also refreshed.
    if (!q.post()) {
        Msg::warn(this, q.lastError());
        q.cancel();
        if (q.lastErrorIsConflict())
            q.refresh();
    }
}
