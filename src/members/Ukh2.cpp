#include "Ukh2.h"

#include "Ukh1.h"
#include "Utjkh1.h"
#include "db/datamodule.h"
#include "widgets/datagrid.h"
#include "widgets/modal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The control `name` of the opener's own window (not of a dialog it opened).
QWidget *openerControl(QWidget *opener, const QString &name)
{
    if (!opener || name.isEmpty())
        return nullptr;
    if (opener->objectName() == name)
        return opener;
    const QList<QWidget *> all = opener->findChildren<QWidget *>(name);
    for (QWidget *w : all)
        if (w->window() == opener->window())
            return w;
    return nullptr;
}

void writeInto(QWidget *control, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(control); c && c->isEditable())
        c->setEditText(text);
    else if (auto *l = qobject_cast<QLabel *>(control))
        l->setText(text);
}

} // namespace

TFkh2::TFkh2(QWidget *parent) : Picker(&DM1->AQkh1, QStringLiteral("会员"), parent)
{
    setObjectName(QStringLiteral("TFkh2"));
    setWindowTitle(QStringLiteral("选择会员资料"));
    resize(980, 480);

    TFkh1::setUpGrid(grid());
    Edit1 = addSearchField(QStringLiteral("Edit1"), QStringLiteral("按会员卡号查询"));
    Edit2 = addSearchField(QStringLiteral("Edit2"), QStringLiteral("按会员姓名查询"));
    addChooseButton();
    connect(addButton(QStringLiteral("xin"), QStringLiteral("新增")), &QPushButton::clicked, this, &TFkh2::addMember);
    addCloseButton();
    setSearch([this] { runSearch(); });
}

const QHash<QString, QString> &TFkh2::targets()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("tjxs"), QStringLiteral("hybm")},
        {QStringLiteral("tjcz"), QStringLiteral("hybm")},
        {QStringLiteral("tjdui"), QStringLiteral("Edit1")},
        {QStringLiteral("tjysfx"), QStringLiteral("Edit1")},
    };
    return table;
}

QString TFkh2::targetControl(const QString &mark)
{
    return targets().value(mark);
}

bool TFkh2::pick(QWidget *opener, const QString &mark, std::function<void(const QString &)> chosen)
{
    TFkh2 picker(opener);
    picker.setMark(mark);
    bool picked = false;
    picker.setOnChosen([&](Dataset &q) {
        const QString bm = q.text(QStringLiteral("bm"));
        writeInto(openerControl(opener, targetControl(mark)), bm);
        if (chosen)
            chosen(bm);
        picked = true;
    });
    Modal::exec(picker);
    return picked;
}

void TFkh2::runSearch()
{
    Dataset &q = DM1->AQkh1;
    q.freeze();
    q.close();
    q.setStatement({QStringLiteral("SELECT * FROM kh"),
                    QStringLiteral("where bm like :bm escape '\\'"),
                    QStringLiteral("and mc like :mc escape '\\'"),
                    QStringLiteral("order by id")},
                   {{QStringLiteral(":bm"), containsPattern(Edit1->text())}, {QStringLiteral(":mc"), containsPattern(Edit2->text())}});
    q.open();
    q.thaw();
}

void TFkh2::showEvent(QShowEvent *event)
{
    Picker::showEvent(event);
    // The columns fit the members first shown.
    grid()->fitColumns();
}

void TFkh2::addMember()
{
    TFtjkh1::runAdd(this, false);
}
