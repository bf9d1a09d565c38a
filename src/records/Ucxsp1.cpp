/*
 * Builds the goods and stock query dialog and runs it on one of two shared datasets, chosen by the
 * hidden ST1 mark. Both use the same filter of three texts and a stock level. For "kc" it runs the
 * sums statement, reads the totals, then runs the rows statement on the same dataset and fills the
 * stock list's panels. For any other mark it runs only the rows and shows the row count. Without
 * setTarget the mark stays "sp" and no panel is filled.
 */
#include "Ucxsp1.h"

#include "core/session.h"
#include "db/datamodule.h"
#include "records/recordsqueries.h"
#include "widgets/listwindow.h"
#include "widgets/msg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

TFcxsp1::TFcxsp1(QWidget *parent) : QueryDialog(parent)
{
    setObjectName(QStringLiteral("TFcxsp1"));
    addMark(QStringLiteral("ST1"), QStringLiteral("sp"));
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("编码"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("名称"));
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("类别"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("库存＞0"), QStringLiteral("库存＝0"),
                         QStringLiteral("库存＜0")});
    addRow(QStringLiteral("库存"), ComboBox1);
    for (QLineEdit *e : {Edit1, Edit2, Edit3})
        e->setMinimumWidth(200);
}

void TFcxsp1::setTarget(const QString &mark, ListWindow *list)
{
    // The mark lives in the hidden label's text, found by object name, which mark() reads back.
    findChild<QLabel *>(QStringLiteral("ST1"))->setText(mark);
    m_list = list;
}

QString TFcxsp1::mark() const
{
    return findChild<QLabel *>(QStringLiteral("ST1"))->text();
}

void TFcxsp1::showEvent(QShowEvent *event)
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3})
        e->clear();
    QueryDialog::showEvent(event);
}

void TFcxsp1::runQuery()
{
    // Any mark other than "kc", including the initial "sp", runs the goods query.
    const bool stock = mark() == QLatin1String("kc");
    Dataset &q = stock ? DM1->AQkcfx1 : DM1->AQsp1;

    const RecordsQueries::GoodsFilter f{Edit1->text(), Edit2->text(), Edit3->text(),
                                         RecordsQueries::levelAt(ComboBox1->currentIndex())};
    // Each run replaces the dataset's statement; a failed open warns with the dataset's error and
    // returns false.
    auto run = [&](const RecordsQueries::Statement &s) {
        q.freeze();
        q.close();
        q.setStatement(s.lines, s.bindings, s.numberColumns);
        const bool ok = q.open();
        q.thaw();
        if (!ok)
            Msg::warn(this, q.lastError());
        return ok;
    };

    if (stock) {
        // The totals first, then the rows on the same query.
        Money quantity;
        Money value;
        // A failed sums query leaves both totals at their default while the rows still run.
        if (run(RecordsQueries::goodsQuerySums(f))) {
            quantity = q.money(QStringLiteral("zsl"));
            value = q.money(QStringLiteral("zje"));
        }
        // Running the rows replaces the sums statement, which is why the totals were read out
        // first.
        if (!run(RecordsQueries::goodsQueryRows(f)))
            return;
        if (m_list) {
            m_list->setPanelMoney(2, quantity);
            m_list->setPanelMoney(4, value);
            // Without permission to see stock prices, the value panel is blanked right after being
            // filled.
            if (!Session::current().stockPrices())
                m_list->setPanelText(4, QString());
        }
    } else {
        if (!run(RecordsQueries::goodsQueryRows(f)))
            return;
        // The row count is that of the rows statement just opened.
        if (m_list)
            m_list->setPanelText(1, QString::number(q.recordCount()));
    }
    accept();
}
