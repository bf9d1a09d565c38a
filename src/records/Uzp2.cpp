/*
 * Describes the gift picker as a PickerForm over table zp and runs it. It searches by code and
 * name and returns ppgg. It fills the exchange dialog's controls only for mark "tjdui". done adds
 * one more step after every close with that mark.
 */
#include "Uzp2.h"

#include "Utjzp1.h"
#include "db/datamodule.h"

PickerForm TFzp2::form()
{
    PickerForm s;
    s.objectName = QStringLiteral("TFzp2");
    s.caption = QStringLiteral("选择赠品资料");
    s.what = QStringLiteral("增品");
    s.table = QStringLiteral("zp");
    s.columns = {
        {QStringLiteral("txm"), QStringLiteral("编码")},
        {QStringLiteral("ppgg"), QStringLiteral("赠品名称")},
        {QStringLiteral("dw"), QStringLiteral("单位")},
        {QStringLiteral("sl"), QStringLiteral("库存数量")},
        {QStringLiteral("jfjs"), QStringLiteral("所需积分")},
    };
    s.searches = {{QStringLiteral("Edit1"), QStringLiteral("按增品编码查询"), QStringLiteral("txm")},
                  {QStringLiteral("Edit2"), QStringLiteral("按赠品名称查询"), QStringLiteral("ppgg")}};
    s.returns = QStringLiteral("ppgg");
    s.targets = {{QStringLiteral("tjdui"),
                  {{QStringLiteral("txm"), QStringLiteral("Edit4")},
                   {QStringLiteral("ppgg"), QStringLiteral("Edit5")},
                   {QStringLiteral("dw"), QStringLiteral("Edit6")},
                   {QStringLiteral("jfjs"), QStringLiteral("Edit7")}}}};
    // The picker's add action opens the gift add dialog over the picker.
    s.add = [](QWidget *picker) { TFtjzp1::runAdd(picker); };
    // The picker opens at 720 by 440, without the cream look the employee picker keeps.
    s.size = {720, 440};
    s.cream = false;
    return s;
}

TFzp2::TFzp2(QWidget *opener)
    : TablePicker(form(), DM1->ADOC1, opener), Edit1(searchEdit(QStringLiteral("Edit1"))),
      Edit2(searchEdit(QStringLiteral("Edit2")))
{
}

bool TFzp2::pick(QWidget *opener, const QString &mark)
{
    TFzp2 picker(opener);
    return picker.run(mark);
}

void TFzp2::done(int result)
{
    // The base close runs first; SAO is then written for tjdui whatever the result, a cancel
    // included.
    TablePicker::done(result);
    if (mark() == QLatin1String("tjdui"))
        writeToOpener(opener(), QStringLiteral("SAO"), QStringLiteral("sao"));
}
