/*
 * Builds the supplier edit dialog: nine line edits bound, in order, to the fields of the supplier
 * query, with only the name required. Call prepareAdd or prepareEdit before showing it; runAdd and
 * runEdit do that and then open it modally. Saving reads the fields, refuses a name that already
 * exists when adding, writes the row and finishes through the base dialog.
 */
#include "Utjghs1.h"

#include "db/datamodule.h"
#include "widgets/modal.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

const QStringList &TFtjghs1::fields()
{
    // The i-th name is bound to Edit(i+1) in the constructor, so this list must keep the same
    // order and length as the labels list there.
    static const QStringList f{"mc", "lxr", "lxdh", "lxdz", "lxcz", "yb", "yhmc", "yhzh", "bz"};
    return f;
}

TFtjghs1::TFtjghs1(QWidget *parent) : EditDialog(parent)
{
    setObjectName(QStringLiteral("TFtjghs1"));
    auto *note = new QLabel(QStringLiteral("带＊为必填项"), this);
    note->setObjectName(QStringLiteral("Label10"));
    note->setStyleSheet(QStringLiteral("color: #c00000;"));
    form()->addRow(note);
    const QStringList labels{"　　名称", "　联系人", "联系方式", "联系地址", "传真号码",
                             "邮政编码", "开户银行", "银行帐号", "备注说明"};
    for (int i = 0; i < labels.size(); ++i) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        e->setMinimumWidth(260);
        // The name row holds a wrapper widget with the star, so it is added with false and the
        // edit itself is then put into the chain.
        if (i == 0) {
            // The required name carries the star of the note.
            auto *row = new QWidget(this);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(e, 1);
            auto *star = new QLabel(QStringLiteral("＊"), row);
            star->setStyleSheet(QStringLiteral("color: #c00000;"));
            h->addWidget(star);
            addRow(labels[i], row, false);
            addToChain(e);
        } else {
            addRow(labels[i], e);
        }
        m_edits << e;
    }
    // The postal code: at most six digits.
    m_edits[5]->setMaxLength(6);
    m_edits[5]->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_edits[5]));
    QList<Field> map;
    for (int i = 0; i < m_edits.size(); ++i)
        map.append({m_edits[i], fields()[i]});
    // Entry 0 is the name, the only required field.
    map[0].kind = FieldKind::Required;
    map[0].message = QStringLiteral("名称不可为空！");
    setRecord(&DM1->AQghs1, map);
}

void TFtjghs1::prepareAdd()
{
    setWindowTitle(QStringLiteral("新增厂商资料"));
    setMode(Mode::Add);
    clearFields();
}

void TFtjghs1::prepareEdit()
{
    setWindowTitle(QStringLiteral("修改厂商资料"));
    setMode(Mode::Edit);
    const Dataset &q = DM1->AQghs1;
    // A longer postal code from an import is shown whole, not cut to six.
    m_edits[5]->setMaxLength(std::max(6, int(q.text(QStringLiteral("yb")).size())));
    loadFields();
}

void TFtjghs1::runAdd(QWidget *parent)
{
    TFtjghs1 d(parent);
    d.prepareAdd();
    Modal::exec(d);
}

void TFtjghs1::runEdit(QWidget *parent)
{
    TFtjghs1 d(parent);
    d.prepareEdit();
    Modal::exec(d);
}

void TFtjghs1::save()
{
    FieldValues values;
    // The checks short-circuit: a field error stops before the duplicate check, and a duplicate
    // stops before anything is written.
    if (readFields(values) && uniqueOnAdd(QStringLiteral("ghs"), QStringLiteral("mc"), QStringLiteral("厂商不可重复！"))
        && writeRecord(values))
        finishSave();
}
