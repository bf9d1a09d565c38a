/*
 * Supplier picker: form() describes the whole picker as data, and pick() runs a TablePicker built
 * from it. That data covers the columns shared with the supplier list, two search fields, the
 * returned field and the per-mark targets.
 */
#include "Ughs2.h"

#include "Ughs1.h"
#include "Utjghs1.h"
#include "db/datamodule.h"

PickerForm TFghs2::form()
{
    PickerForm s;
    s.objectName = QStringLiteral("TFghs2");
    s.caption = QStringLiteral("选择厂商资料");
    s.what = QStringLiteral("厂商");
    s.table = QStringLiteral("ghs");
    s.columns = TFghs1::columns();
    s.searches = {{QStringLiteral("Edit1"), QStringLiteral("按厂商名称查询"), QStringLiteral("mc")},
                  {QStringLiteral("Edit2"), QStringLiteral("按联系地址查询"), QStringLiteral("lxdz")}};
    s.returns = QStringLiteral("mc");
    const QList<PickerTarget> name{{QStringLiteral("mc"), QStringLiteral("Edit1")}};
    // The "xgkc3" mark writes the name into the opener's control "ghs" rather than "Edit1".
    s.targets = {{QStringLiteral("tjcg"), name},
                 {QStringLiteral("tjyffx"), name},
                 {QStringLiteral("xgkc3"), {{QStringLiteral("mc"), QStringLiteral("ghs")}}}};
    // The picker's add button opens the supplier add dialog with the picker as its parent.
    s.add = [](QWidget *picker) { TFtjghs1::runAdd(picker); };
    s.size = {900, 460};
    return s;
}

TFghs2::TFghs2(QWidget *opener)
    : TablePicker(form(), DM1->ADOC1, opener), Edit1(searchEdit(QStringLiteral("Edit1"))),
      Edit2(searchEdit(QStringLiteral("Edit2")))
{
}

bool TFghs2::pick(QWidget *opener, const QString &mark, std::function<void(const QString &)> chosen)
{
    TFghs2 picker(opener);
    return picker.run(mark, chosen);
}
