/*
 * Makes the category lookup dialog, set up by a LookupKind for the lb field with its captions, the
 * entry 服务类 and the flag true.
 */
#include "Utjlb1.h"

TFtjlb1::TFtjlb1(QWidget *parent) : LookupDialog(kind(), parent)
{
    setObjectName(QStringLiteral("TFtjlb1"));
}

const LookupKind &TFtjlb1::kind()
{
    static const LookupKind k{
        QStringLiteral("lb"),           QStringLiteral("类别"),         QStringLiteral("商品类别设置"),
        QStringLiteral("类别"),         QStringLiteral("类别"),         QStringLiteral("新增商品类别"),
        QStringLiteral("修改商品类别"), QStringLiteral("服务类"),       true,
    };
    return k;
}
