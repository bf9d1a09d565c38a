#include "Ucxkh1.h"

#include "Ukh1.h"
#include "core/clock.h"
#include "widgets/daterange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

TFcxkh1::TFcxkh1(QWidget *parent) : QueryDialog(parent)
{
    setObjectName(QStringLiteral("TFcxkh1"));
    setWindowTitle(QStringLiteral("按条件查询"));
    queryButton()->setText(QStringLiteral("查询"));

    DateRange *range = addDateRange();
    Edit1 = addLineEdit(QStringLiteral("Edit1"), QStringLiteral("卡号"));
    Edit2 = addLineEdit(QStringLiteral("Edit2"), QStringLiteral("姓名"));
    ComboBox1 = addField(QStringLiteral("生日"), new QComboBox(this));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("今天"), QStringLiteral("明天"), QStringLiteral("后天")});
    ComboBox2 = addField(QStringLiteral("状态"), new QComboBox(this));
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("全部"), QStringLiteral("可用"), QStringLiteral("不可用")});
    Edit3 = addLineEdit(QStringLiteral("Edit3"), QStringLiteral("电话"));
    Edit4 = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("地址"));
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->setMinimumWidth(220);

    // The focus starts on the card number; Enter in the address queries.
    setChain({Edit1, Edit2, ComboBox1, ComboBox2, Edit3, Edit4, range->checkBox(), range->fromEdit(),
              range->toEdit()});
    setEnterAction(Edit4, [this] { queryButton()->click(); });
}

void TFcxkh1::showEvent(QShowEvent *event)
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->clear();
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    dateRange()->reset();
    QueryDialog::showEvent(event);
}

TFcxkh1::Conditions TFcxkh1::conditions() const
{
    Conditions c;
    c.bm = Edit1->text();
    c.mc = Edit2->text();
    c.lxdh = Edit3->text();
    c.lxdz = Edit4->text();
    c.birthday = ComboBox1->currentIndex();
    c.state = ComboBox2->currentIndex();
    c.dates = dateRange()->isChecked();
    c.from = dateRange()->from();
    c.to = dateRange()->to();
    return c;
}

QStringList TFcxkh1::lines(const Conditions &c, const QDate &today, Bindings &bindings)
{
    QStringList out;
    // Card number and name always: empty ones match every member.
    out << QStringLiteral("where bm like :bm escape '\\'");
    bindings.emplace_back(QStringLiteral(":bm"), containsPattern(c.bm));
    out << QStringLiteral("and mc like :mc escape '\\'");
    bindings.emplace_back(QStringLiteral(":mc"), containsPattern(c.mc));
    if (!c.lxdh.trimmed().isEmpty()) {
        out << QStringLiteral("and lxdh like :lxdh escape '\\'");
        bindings.emplace_back(QStringLiteral(":lxdh"), containsPattern(c.lxdh));
    }
    if (!c.lxdz.trimmed().isEmpty()) {
        out << QStringLiteral("and lxdz like :lxdz escape '\\'");
        bindings.emplace_back(QStringLiteral(":lxdz"), containsPattern(c.lxdz));
    }
    if (c.birthday >= 1 && c.birthday <= 3) {
        // Birthdays are "yyyymmdd": the day's month and day end the text.
        const QDate day = today.addDays(c.birthday - 1);
        out << QStringLiteral("and csrq like :sr");
        bindings.emplace_back(QStringLiteral(":sr"), u'%' + day.toString(QStringLiteral("MMdd")));
    }
    if (c.state == 1)
        out << QStringLiteral("and ztbj='可用'");
    else if (c.state == 2)
        out << QStringLiteral("and ztbj='不可用'");
    if (c.dates) {
        out << QStringLiteral("and kkrq>=:rq1 and kkrq<=:rq2");
        bindings.emplace_back(QStringLiteral(":rq1"), c.from.toString(QStringLiteral("yyyy-MM-dd")));
        bindings.emplace_back(QStringLiteral(":rq2"), c.to.toString(QStringLiteral("yyyy-MM-dd")));
    }
    return out;
}

void TFcxkh1::runQuery()
{
    Bindings bindings;
    const QStringList where = lines(conditions(), Clock::today(), bindings);
    TFkh1::query(where, bindings);
    accept();
}
