/*
 * Category lookup window: run() shows it modally, and the chosen category is always written to the
 * opener's Edit1, with no mark involved.
 */
#include "Ulb1.h"

#include "Utjlb1.h"
#include "widgets/modal.h"

TFlb1::TFlb1(QWidget *opener) : LookupWindow(TFtjlb1::kind(), opener), m_opener(opener)
{
    setObjectName(QStringLiteral("TFlb1"));
}

void TFlb1::run(QWidget *opener)
{
    TFlb1 w(opener);
    Modal::exec(w);
}

void TFlb1::write(const QString &value)
{
    writeToOpener(m_opener, QStringLiteral("Edit1"), value);
}

LookupDialog *TFlb1::newDialog()
{
    return new TFtjlb1(this);
}
