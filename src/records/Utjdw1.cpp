/*
 * Makes the unit lookup dialog; all its behaviour comes from the shared LookupKind for the dw
 * field that kind() returns.
 */
#include "Utjdw1.h"

TFtjdw1::TFtjdw1(QWidget *parent) : LookupDialog(kind(), parent)
{
    setObjectName(QStringLiteral("TFtjdw1"));
}

const LookupKind &TFtjdw1::kind()
{
    static const LookupKind k{
        QStringLiteral("dw"),           QStringLiteral("单位"),     QStringLiteral("计量单位设置"),
        QStringLiteral("计量单位"),     QStringLiteral("单位"),     QStringLiteral("新增计量单位"),
        QStringLiteral("修改计量单位"), QString(),                  false,
    };
    return k;
}
