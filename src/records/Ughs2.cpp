#include "Ughs2.h"

#include "Ughs1.h"
#include "Utjghs1.h"
#include "Ulbdw.h"
#include "db/datamodule.h"
#include "widgets/datagrid.h"
#include "widgets/modal.h"

#include <QLineEdit>
#include <QPushButton>

TFghs2::TFghs2(QWidget *parent) : Picker(&DM1->AQghs1, QStringLiteral("厂商"), parent)
{
    setObjectName(QStringLiteral("TFghs2"));
    setWindowTitle(QStringLiteral("选择厂商资料"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 251, 240)); // cream
    setPalette(p);
    resize(900, 460);

    grid()->setColumns(TFghs1::columns());
    Edit1 = addSearchField(QStringLiteral("Edit1"), QStringLiteral("按厂商名称名称"));
    Edit2 = addSearchField(QStringLiteral("Edit2"), QStringLiteral("按联系地址查询"));
    addChooseButton();
    connect(addButton(QStringLiteral("xin"), QStringLiteral("新增")), &QPushButton::clicked, this,
            &TFghs2::addSupplier);
    addCloseButton();
    setSearch([this] { runSearch(); });
}

const QHash<QString, QString> &TFghs2::targets()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("tjcg"), QStringLiteral("Edit1")},
        {QStringLiteral("tjyffx"), QStringLiteral("Edit1")},
        {QStringLiteral("xgkc3"), QStringLiteral("ghs")},
    };
    return table;
}

QString TFghs2::targetControl(const QString &mark)
{
    return targets().value(mark);
}

bool TFghs2::pick(QWidget *opener, const QString &mark, std::function<void(const QString &)> chosen)
{
    TFghs2 picker(opener);
    picker.setMark(mark);
    bool picked = false;
    picker.setOnChosen([&](Dataset &q) {
        const QString mc = q.text(QStringLiteral("mc"));
        writeToOpener(opener, targetControl(mark), mc);
        if (chosen)
            chosen(mc);
        picked = true;
    });
    Modal::exec(picker);
    return picked;
}

void TFghs2::runSearch()
{
    Dataset &q = DM1->AQghs1;
    q.freeze();
    q.close();
    QStringList sql{QStringLiteral("SELECT * FROM ghs"), QStringLiteral("where mc like :mc escape '\\'")};
    Bindings bindings{{QStringLiteral(":mc"), containsPattern(Edit1->text())}};
    if (!Edit2->text().trimmed().isEmpty()) {
        sql << QStringLiteral("and lxdz like :lxdz escape '\\'");
        bindings.emplace_back(QStringLiteral(":lxdz"), containsPattern(Edit2->text()));
    }
    sql << QStringLiteral("order by id");
    q.setStatement(sql, bindings);
    q.open();
    q.thaw();
}

void TFghs2::addSupplier()
{
    TFtjghs1::runAdd(this);
}

void TFghs2::showEvent(QShowEvent *event)
{
    Picker::showEvent(event);
    grid()->fitColumns();
}
