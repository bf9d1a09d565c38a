#include "Ukh2.h"

#include "Ukh1.h"
#include "Utjkh1.h"
#include "db/datamodule.h"
#include "members/memberqueries.h"
#include "widgets/datagrid.h"

PickerForm TFkh2::form()
{
    PickerForm s;
    s.objectName = QStringLiteral("TFkh2");
    s.caption = QStringLiteral("选择会员资料");
    s.what = QStringLiteral("会员");
    s.table = QStringLiteral("kh");
    s.columns = TFkh1::columns();
    s.searches = {{QStringLiteral("Edit1"), QStringLiteral("按会员卡号查询"), QStringLiteral("bm")},
                  {QStringLiteral("Edit2"), QStringLiteral("按会员姓名查询"), QStringLiteral("mc")}};
    s.returns = QStringLiteral("bm");
    const QList<PickerTarget> card{{QStringLiteral("bm"), QStringLiteral("hybm")}};
    const QList<PickerTarget> edit1{{QStringLiteral("bm"), QStringLiteral("Edit1")}};
    s.targets = {{QStringLiteral("tjxs"), card},
                 {QStringLiteral("tjcz"), card},
                 {QStringLiteral("tjdui"), edit1},
                 {QStringLiteral("tjysfx"), edit1}};
    // A member added here has no level yet: one must be picked. The member
    // dialog writes through the member query and reads the new row's id from
    // it; while no member list shows the query, it stands open on no rows.
    s.add = [](QWidget *picker) {
        Dataset &q = DM1->AQkh1;
        const bool closed = !q.isOpen();
        if (closed) {
            q.setStatement(MemberQueries::noMembers().lines);
            q.open();
        }
        TFtjkh1::runAdd(picker, false);
        if (closed)
            q.close();
    };
    s.size = {980, 480};
    s.cream = false;
    return s;
}

TFkh2::TFkh2(QWidget *opener)
    : TablePicker(form(), DM1->ADOC1, opener), Edit1(searchEdit(QStringLiteral("Edit1"))),
      Edit2(searchEdit(QStringLiteral("Edit2")))
{
    grid()->setRowStyle(TFkh1::rowStyle());
}

bool TFkh2::pick(QWidget *opener, const QString &mark, std::function<void(const QString &)> chosen)
{
    TFkh2 picker(opener);
    return picker.run(mark, chosen);
}
