/*
 * Sets up the condition dialog: its OK button is relabelled "查询" and runs the virtual runQuery,
 * and addDateRange adds the date range row.
 */
#include "querydialog.h"

#include "daterange.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>

QueryDialog::QueryDialog(QWidget *parent) : FormDialog(parent)
{
    setWindowTitle(QStringLiteral("按条件查询"));
    queryButton()->setText(QStringLiteral("查询"));
    connect(queryButton(), &QPushButton::clicked, this, [this] { runQuery(); });
}

DateRange *QueryDialog::addDateRange()
{
    // A repeated call returns the existing range, so the form never gets a second date row.
    if (m_range)
        return m_range;
    m_range = new DateRange(this);
    addRow(QString(), m_range, false);
    addToChain(m_range->checkBox());
    addToChain(m_range->fromEdit());
    addToChain(m_range->toEdit());
    return m_range;
}
