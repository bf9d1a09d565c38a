/*
 * Unit-of-measure lookup window: run() shows it modally with a mark, and a chosen unit goes
 * through write() to the opener control that target() maps that mark to.
 */
#include "Udw1.h"

#include "Utjdw1.h"
#include "widgets/modal.h"

TFdw1::TFdw1(QWidget *opener) : LookupWindow(TFtjdw1::kind(), opener), m_opener(opener)
{
    setObjectName(QStringLiteral("TFdw1"));
}

void TFdw1::run(QWidget *opener, const QString &mark)
{
    TFdw1 w(opener);
    w.setMark(mark);
    Modal::exec(w);
}

QString TFdw1::target(const QString &mark)
{
    if (mark == QLatin1String("tjsp"))
        return QStringLiteral("Edit4");
    if (mark == QLatin1String("tjzp"))
        return QStringLiteral("Edit3");
    return {};
}

void TFdw1::write(const QString &value)
{
    writeToOpener(m_opener, target(mark()), value);
}

// LookupWindow holds the returned dialog in a unique_ptr and deletes it.
LookupDialog *TFdw1::newDialog()
{
    return new TFtjdw1(this);
}
