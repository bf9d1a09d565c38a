/*
 * Shows every employee from DM1->AQyg1 in a grid. Toolbar buttons and a pop-up delete hand the
 * work to the employee record dialog TFtjyg1, to deleteCurrent and to GridExport. The column list
 * is shared with the employee picker, and openAll reloads the dataset the window reads.
 */
#include "Uyg1.h"

#include "Utjyg1.h"
#include "db/datamodule.h"
#include "records/recordsqueries.h"
#include "reports/export.h"
#include "widgets/look.h"

#include <QAction>
#include <QToolButton>

TFyg1::TFyg1(QWidget *parent) : ListWindow(&DM1->AQyg1, parent)
{
    setObjectName(QStringLiteral("TFyg1"));
    setWindowTitle(QStringLiteral("员工资料"));
    Look::cream(this);

    connect(addButton(QStringLiteral("SB66"), QStringLiteral("新增")), &QToolButton::clicked, this,
            &TFyg1::addEmployee);
    connect(addButton(QStringLiteral("SB77"), QStringLiteral("修改")), &QToolButton::clicked, this,
            &TFyg1::editEmployee);
    connect(addButton(QStringLiteral("SB88"), QStringLiteral("删除")), &QToolButton::clicked, this,
            &TFyg1::deleteEmployee);
    connect(addButton(QStringLiteral("SB99"), QStringLiteral("导出")), &QToolButton::clicked, this,
            &TFyg1::exportGrid);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    connect(addPopupAction(QStringLiteral("N1"), QStringLiteral("删除")), &QAction::triggered, this,
            &TFyg1::deleteEmployee);
    // A double click takes the same checked edit path as SB77.
    connect(grid(), &DataGrid::rowDoubleClicked, this, &TFyg1::editEmployee);

    grid()->setColumns(columns());
    // Two status panels, the first 80 wide; panel 0 carries the employee count after its label.
    setPanels(2, {80});
    setCountPanel(0, QStringLiteral("员工数："));

    openAll();
}

QList<GridColumn> TFyg1::columns()
{
    // Sex and ID number are centred; the other columns keep the default alignment.
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    return {
        {QStringLiteral("xm"), QStringLiteral("姓名")},
        {QStringLiteral("xb"), QStringLiteral("性别"), centre},
        {QStringLiteral("zw"), QStringLiteral("职务")},
        {QStringLiteral("bm"), QStringLiteral("部门")},
        {QStringLiteral("dh"), QStringLiteral("电话")},
        {QStringLiteral("dz"), QStringLiteral("住址")},
        {QStringLiteral("jbgz"), QStringLiteral("基本工资")},
        {QStringLiteral("sfz"), QStringLiteral("身份证号"), centre},
        {QStringLiteral("bz"), QStringLiteral("备注")},
    };
}

bool TFyg1::openAll()
{
    Dataset &q = DM1->AQyg1;
    // The dataset is frozen while its statement is swapped and thawed whether or not open
    // succeeds; the result goes back to the caller.
    q.freeze();
    q.close();
    q.setStatement(RecordsQueries::employees().lines);
    const bool ok = q.open();
    q.thaw();
    return ok;
}

void TFyg1::addEmployee()
{
    TFtjyg1::runAdd(this);
}

void TFyg1::editEmployee()
{
    // Editing needs a current row; requireRows stops here otherwise.
    if (!requireRows())
        return;
    TFtjyg1::runEdit(this);
}

void TFyg1::deleteEmployee()
{
    deleteCurrent(QStringLiteral("确定要删除此员工么？"));
}

void TFyg1::exportGrid()
{
    GridExport::exportList(*this);
}
