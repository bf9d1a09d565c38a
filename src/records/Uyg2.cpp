/*
 * Describes the employee picker as a PickerForm over table yg and runs it. It searches by name and
 * department, returns xm, and for each caller mark names the control that receives the chosen
 * name.
 */
#include "Uyg2.h"

#include "Utjyg1.h"
#include "Uyg1.h"
#include "db/datamodule.h"

PickerForm TFyg2::form()
{
    PickerForm s;
    s.objectName = QStringLiteral("TFyg2");
    s.caption = QStringLiteral("选择员工资料");
    s.what = QStringLiteral("员工");
    s.table = QStringLiteral("yg");
    s.columns = TFyg1::columns();
    s.searches = {{QStringLiteral("Edit1"), QStringLiteral("　　按姓名查询"), QStringLiteral("xm")},
                  {QStringLiteral("Edit2"), QStringLiteral("　　按部门查询"), QStringLiteral("bm")}};
    s.returns = QStringLiteral("xm");
    // Each mark maps xm to one control. tjcz and tjxs both use jsr, so for example "tjxs" sends
    // the name to the opener's jsr.
    const std::pair<const char *, const char *> marks[] = {
        {"tjdui", "Edit3"},  {"tjcg", "Edit2"},   {"tjcz", "jsr"},    {"tjxs", "jsr"},    {"tjrk", "Edit2"},
        {"tjyffx", "Edit3"}, {"tjysfx", "Edit3"}, {"tjfkfx", "Edit5"}, {"tjskfx", "Edit5"}, {"tjszfx", "Edit1"},
    };
    for (const auto &[mark, control] : marks)
        s.targets.insert(QString::fromLatin1(mark), {{QStringLiteral("xm"), QString::fromLatin1(control)}});
    // The picker's add action opens the employee add dialog over the picker.
    s.add = [](QWidget *picker) { TFtjyg1::runAdd(picker); };
    return s;
}

TFyg2::TFyg2(QWidget *opener)
    : TablePicker(form(), DM1->ADOC1, opener), Edit1(searchEdit(QStringLiteral("Edit1"))),
      Edit2(searchEdit(QStringLiteral("Edit2")))
{
}

bool TFyg2::pick(QWidget *opener, const QString &mark, std::function<void(const QString &)> chosen)
{
    TFyg2 picker(opener);
    return picker.run(mark, chosen);
}
