#include "Uzp2.h"

#include "Utjzp1.h"
#include "Ulbdw.h"
#include "db/datamodule.h"
#include "widgets/datagrid.h"
#include "widgets/modal.h"

#include <QLineEdit>
#include <QPushButton>

TFzp2::TFzp2(QWidget *parent) : Picker(&DM1->AQzp1, QStringLiteral("增品"), parent)
{
    setObjectName(QStringLiteral("TFzp2"));
    setWindowTitle(QStringLiteral("选择赠品资料"));
    resize(720, 440);

    grid()->setColumns({
        {QStringLiteral("txm"), QStringLiteral("编码")},
        {QStringLiteral("ppgg"), QStringLiteral("赠品名称")},
        {QStringLiteral("dw"), QStringLiteral("单位")},
        {QStringLiteral("sl"), QStringLiteral("库存数量")},
        {QStringLiteral("jfjs"), QStringLiteral("所需积分")},
    });
    Edit1 = addSearchField(QStringLiteral("Edit1"), QStringLiteral("按增品编码查询"));
    Edit2 = addSearchField(QStringLiteral("Edit2"), QStringLiteral("按赠品名称查询"));
    addChooseButton();
    connect(addButton(QStringLiteral("xin"), QStringLiteral("新增")), &QPushButton::clicked, this,
            &TFzp2::addGift);
    addCloseButton();
    setSearch([this] { runSearch(); });
}

QStringList TFzp2::targetControls(const QString &mark)
{
    if (mark == QLatin1String("tjdui"))
        return {QStringLiteral("Edit4"), QStringLiteral("Edit5"), QStringLiteral("Edit6"), QStringLiteral("Edit7")};
    return {};
}

bool TFzp2::pick(QWidget *opener, const QString &mark)
{
    TFzp2 picker(opener);
    picker.setMark(mark);
    bool picked = false;
    picker.setOnChosen([&](Dataset &q) {
        const QStringList targets = targetControls(mark);
        const QStringList fields{"txm", "ppgg", "dw", "jfjs"};
        for (int i = 0; i < targets.size(); ++i)
            writeToOpener(opener, targets[i], q.text(fields[i]));
        picked = true;
    });
    Modal::exec(picker);
    return picked;
}

void TFzp2::runSearch()
{
    Dataset &q = DM1->AQzp1;
    q.freeze();
    q.close();
    q.setStatement({QStringLiteral("SELECT * FROM zp"),
                    QStringLiteral("where txm like :txm escape '\\'"),
                    QStringLiteral("and ppgg like :ppgg escape '\\'"),
                    QStringLiteral("order by id")},
                   {{QStringLiteral(":txm"), containsPattern(Edit1->text())}, {QStringLiteral(":ppgg"), containsPattern(Edit2->text())}});
    q.open();
    q.thaw();
}

void TFzp2::addGift()
{
    TFtjzp1::runAdd(this);
}

void TFzp2::done(int result)
{
    Picker::done(result);
    if (mark() == QLatin1String("tjdui"))
        writeToOpener(parentWidget(), QStringLiteral("SAO"), QStringLiteral("sao"));
}

void TFzp2::showEvent(QShowEvent *event)
{
    Picker::showEvent(event);
    grid()->fitColumns();
}
