#include "Uyg2.h"

#include "Ulbdw.h"
#include "Utjyg1.h"
#include "Uyg1.h"
#include "db/datamodule.h"
#include "widgets/datagrid.h"
#include "widgets/modal.h"

#include <QLineEdit>
#include <QPushButton>

TFyg2::TFyg2(QWidget *parent) : Picker(&DM1->AQyg1, QStringLiteral("员工"), parent)
{
    setObjectName(QStringLiteral("TFyg2"));
    setWindowTitle(QStringLiteral("选择员工资料"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 251, 240)); // cream
    setPalette(p);
    resize(860, 460);

    grid()->setColumns(TFyg1::columns());
    Edit1 = addSearchField(QStringLiteral("Edit1"), QStringLiteral("　　按姓名查询"));
    Edit2 = addSearchField(QStringLiteral("Edit2"), QStringLiteral("　　按部门查询"));
    addChooseButton();
    connect(addButton(QStringLiteral("xin"), QStringLiteral("新增")), &QPushButton::clicked, this,
            &TFyg2::addEmployee);
    addCloseButton();
    setSearch([this] { runSearch(); });
}

const QHash<QString, QString> &TFyg2::targets()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("tjdui"), QStringLiteral("Edit3")},  {QStringLiteral("tjcg"), QStringLiteral("Edit2")},
        {QStringLiteral("tjcz"), QStringLiteral("jsr")},     {QStringLiteral("tjxs"), QStringLiteral("jsr")},
        {QStringLiteral("tjrk"), QStringLiteral("Edit2")},   {QStringLiteral("tjyffx"), QStringLiteral("Edit3")},
        {QStringLiteral("tjysfx"), QStringLiteral("Edit3")}, {QStringLiteral("tjfkfx"), QStringLiteral("Edit5")},
        {QStringLiteral("tjskfx"), QStringLiteral("Edit5")}, {QStringLiteral("tjszfx"), QStringLiteral("Edit1")},
    };
    return table;
}

QString TFyg2::targetControl(const QString &mark)
{
    return targets().value(mark);
}

bool TFyg2::pick(QWidget *opener, const QString &mark, std::function<void(const QString &)> chosen)
{
    TFyg2 picker(opener);
    picker.setMark(mark);
    bool picked = false;
    picker.setOnChosen([&](Dataset &q) {
        const QString xm = q.text(QStringLiteral("xm"));
        writeToOpener(opener, targetControl(mark), xm);
        if (chosen)
            chosen(xm);
        picked = true;
    });
    Modal::exec(picker);
    return picked;
}

void TFyg2::runSearch()
{
    Dataset &q = DM1->AQyg1;
    q.freeze();
    q.close();
    QStringList sql{QStringLiteral("SELECT * FROM yg"), QStringLiteral("where xm like :xm escape '\\'")};
    Bindings bindings{{QStringLiteral(":xm"), containsPattern(Edit1->text())}};
    if (!Edit2->text().trimmed().isEmpty()) {
        sql << QStringLiteral("and bm like :bm escape '\\'");
        bindings.emplace_back(QStringLiteral(":bm"), containsPattern(Edit2->text()));
    }
    sql << QStringLiteral("order by id");
    q.setStatement(sql, bindings);
    q.open();
    q.thaw();
}

void TFyg2::addEmployee()
{
    TFtjyg1::runAdd(this);
}

void TFyg2::showEvent(QShowEvent *event)
{
    Picker::showEvent(event);
    grid()->fitColumns();
}
