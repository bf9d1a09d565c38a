/*
 * Builds the goods edit dialog: thirteen fields bound to the goods query, with category and unit
 * picked from their own lists and the picture named by a path shown beside the form. The
 * constructor lays out the rows, binds the fields and ends in add mode; prepareAdd or prepareEdit
 * then sets the mode and contents before the modal run. Saving reads the fields, fills in an empty
 * code and the stock value, marks new goods 打折, refuses a repeated code, name and unit when
 * adding, and writes the row. After an edit the dialog closes; after an add it stays open for the
 * next item.
 */
#include "Utjsp1.h"

#include "Udw1.h"
#include "Ulb1.h"
#include "Utjsp2.h"
#include "db/datamodule.h"
#include "widgets/look.h"
#include "widgets/moneyedit.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A function-local static, so it exists from its first use to the end of the program and is shared
// by every dialog; when empty, the real file dialog is used.
TFtjsp1::FileChooser &fileChooser()
{
    static TFtjsp1::FileChooser chooser;
    return chooser;
}

const QString NoCode = QStringLiteral("无");

} // namespace

void TFtjsp1::setFileChooser(FileChooser chooser)
{
    // The new chooser applies to every dialog opened later, not just to one instance.
    fileChooser() = std::move(chooser);
}

TFtjsp1::TFtjsp1(QWidget *parent) : EditDialog(parent)
{
    setObjectName(QStringLiteral("TFtjsp1"));
    setWindowTitle(QStringLiteral("新增商品资料"));

    auto button = [this](const QString &name, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(QStringLiteral("…"));
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto line = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    auto money = [this](const QString &name) {
        auto *e = new MoneyEdit(this);
        e->setObjectName(name);
        return e;
    };
    // A row of a field and what stands beside it.
    auto pair = [this](QWidget *field, QWidget *beside) {
        auto *box = new QWidget(this);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(field, 1);
        h->addWidget(beside);
        return box;
    };

    Edit1 = line(QStringLiteral("Edit1"));
    Look::pickerFilled(Edit1);
    SpeedButton1 = button(QStringLiteral("SpeedButton1"), QStringLiteral("选择商品类别"));
    // Each row that pairs a field with something beside it puts a wrapper widget into the form, so
    // the row is added with false and the field is chained separately.
    addRow(QStringLiteral("类别"), pair(Edit1, SpeedButton1), false);
    addToChain(Edit1);
    Edit2 = line(QStringLiteral("Edit2"));
    addRow(QStringLiteral("商品名称"), Edit2);
    Edit3 = line(QStringLiteral("Edit3"));
    addRow(QStringLiteral("商品编码"), Edit3);
    Edit4 = line(QStringLiteral("Edit4"));
    Look::pickerFilled(Edit4);
    SpeedButton2 = button(QStringLiteral("SpeedButton2"), QStringLiteral("选择计量单位"));
    addRow(QStringLiteral("计量单位"), pair(Edit4, SpeedButton2), false);
    addToChain(Edit4);
    Edit5 = money(QStringLiteral("Edit5"));
    addRow(QStringLiteral("采购单价"), Edit5);
    Edit6 = money(QStringLiteral("Edit6"));
    addRow(QStringLiteral("销售单价"), Edit6);
    Edit7 = money(QStringLiteral("Edit7"));
    addRow(QStringLiteral("数量提成"), Edit7);
    Edit8 = money(QStringLiteral("Edit8"));
    addRow(QStringLiteral("金额提成"), Edit8);
    Edit9 = money(QStringLiteral("Edit9"));
    addRow(QStringLiteral("库存数量"), Edit9);
    Edit10 = money(QStringLiteral("Edit10"));
    addRow(QStringLiteral("库存单价"), Edit10);
    Edit11 = money(QStringLiteral("Edit11"));
    // The base counts points per yuan: one point per 10 yuan is entered as 0.1.
    auto *hint = new QLabel(QStringLiteral("1元积几分，10元积1分，填写0.1"), this);
    hint->setObjectName(QStringLiteral("Label14"));
    addRow(QStringLiteral("积分基数"), pair(Edit11, hint), false);
    addToChain(Edit11);
    Edit12 = line(QStringLiteral("Edit12"));
    addRow(QStringLiteral("描述"), Edit12);
    Edit13 = line(QStringLiteral("Edit13"));
    SpeedButton3 = button(QStringLiteral("SpeedButton3"), QStringLiteral("选择对应图片"));
    addRow(QStringLiteral("备注图片"), pair(Edit13, SpeedButton3), false);
    addToChain(Edit13);

    // The picture at the right of the fields.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFixedSize(260, 300);
    Image1->setFrameShape(QFrame::StyledPanel);
    // Moves the form out of the base layout into a row beside the picture. If the base layout is
    // not a QVBoxLayout, the picture label is left out of every layout.
    if (auto *v = qobject_cast<QVBoxLayout *>(layout())) {
        v->removeItem(form());
        // The form must lose its parent before it is added to the new row, because a layout that
        // still has a parent is refused.
        form()->setParent(nullptr);
        auto *h = new QHBoxLayout;
        h->addLayout(form(), 1);
        h->addWidget(Image1, 0, Qt::AlignTop);
        v->insertLayout(0, h);
    }
    for (QLineEdit *e : {Edit2, Edit3, Edit12, Edit13})
        e->setMinimumWidth(220);

    // Category and unit come from their lists: a double click, the button, or
    // Enter on the empty field opens the list.
    for (QLineEdit *e : {Edit1, Edit4})
        e->installEventFilter(this);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFtjsp1::chooseCategory);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFtjsp1::chooseUnit);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFtjsp1::choosePicture);
    // Enter on an empty category opens the list; with text present it moves on, as other fields
    // do.
    setEnterAction(Edit1, [this] {
        if (trimmed(Edit1).isEmpty())
            chooseCategory();
        else
            enterFrom(Edit1);
    });
    setEnterAction(Edit4, [this] {
        if (trimmed(Edit4).isEmpty())
            chooseUnit();
        else
            enterFrom(Edit4);
    });

    // A code left empty is "无".
    connect(Edit3, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Setting the text here fires textChanged again, but the text is then 无 and not empty, so
        // it stops after one turn. selectAll lets the next keystroke replace 无.
        if (text.trimmed().isEmpty()) {
            Edit3->setText(NoCode);
            Edit3->selectAll();
        }
    });
    // The picture follows every change of the path, whether typed or chosen.
    connect(Edit13, &QLineEdit::textChanged, this,
            [this](const QString &path) { TFtjsp2::showPicture(Image1, path); });

    const auto field = [](QWidget *w, const char *name, FieldKind kind = FieldKind::Text, const QString &message = {}) {
        return Field{w, QString::fromLatin1(name), kind, message};
    };
    // The order and kinds here decide what readFields checks and which field receives focus on an
    // error message.
    setRecord(&DM1->AQsp1, {
                               field(Edit1, "lb", FieldKind::Required, QStringLiteral("类别不可为空！")),
                               field(Edit2, "ppgg", FieldKind::Required, QStringLiteral("品名规格型号不可为空！")),
                               field(Edit3, "txm"),
                               field(Edit4, "dw", FieldKind::Required, QStringLiteral("计量单位不可为空！")),
                               field(Edit5, "jj", FieldKind::Money),
                               field(Edit6, "xj", FieldKind::Money),
                               field(Edit7, "slt", FieldKind::Money),
                               field(Edit8, "jet", FieldKind::Money),
                               field(Edit9, "kcsl", FieldKind::Money),
                               field(Edit10, "kcjg", FieldKind::Money),
                               field(Edit11, "jfjs", FieldKind::Money),
                               field(Edit12, "ms"),
                               field(Edit13, "bz"),
                           });
    // Ends in add mode, so a dialog built without prepareAdd still starts with the defaults.
    prepareAdd();
}

void TFtjsp1::prepareAdd(const QString &caption)
{
    setMode(Mode::Add);
    setWindowTitle(caption);
    // Edit3 is left out of the clearing because it is set to 无 right below.
    for (QLineEdit *e : {Edit1, Edit2, Edit4, Edit12, Edit13})
        e->clear();
    Edit3->setText(NoCode);
    for (MoneyEdit *e : {Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11})
        e->setText(QStringLiteral("0"));
}

void TFtjsp1::prepareEdit()
{
    setMode(Mode::Edit);
    setWindowTitle(QStringLiteral("修改商品资料"));
    loadFields();
}

void TFtjsp1::runAdd(QWidget *opener, const QString &caption)
{
    TFtjsp1 d(opener);
    d.prepareAdd(caption);
    Modal::exec(d);
}

void TFtjsp1::runEdit(QWidget *opener)
{
    TFtjsp1 d(opener);
    d.prepareEdit();
    Modal::exec(d);
}

void TFtjsp1::chooseCategory()
{
    TFlb1::run(this);
}

void TFtjsp1::chooseUnit()
{
    TFdw1::run(this, QStringLiteral("tjsp"));
}

void TFtjsp1::choosePicture()
{
    const QString caption = QStringLiteral("选择对应图片");
    const QString filter = QStringLiteral("图像文件 (*.jpg *.jpeg *.png *.bmp *.gif)");
    // A test chooser, when set, stands in for QFileDialog with the same caption and filter.
    const QString path = fileChooser() ? fileChooser()(this, caption, filter)
                                       : QFileDialog::getOpenFileName(this, caption, QString(), filter);
    // A cancelled choice returns an empty path and leaves the current path in place.
    if (!path.isEmpty())
        Edit13->setText(QDir::toNativeSeparators(path));
}

bool TFtjsp1::eventFilter(QObject *watched, QEvent *event)
{
    // Only double clicks on the two list fields are consumed; every other event goes to the base
    // filter.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit1) {
            chooseCategory();
            return true;
        }
        if (watched == Edit4) {
            chooseUnit();
            return true;
        }
    }
    return EditDialog::eventFilter(watched, event);
}

void TFtjsp1::save()
{
    FieldValues values;
    if (!readFields(values))
        return;
    // The read value may be empty even though the field itself refills with 无, so the code is also
    // filled here.
    if (values.value(QStringLiteral("txm")).toText().isEmpty())
        values.insert(QStringLiteral("txm"), NoCode);
    // The stock value: quantity × unit price, kept as "0.00" shows it.
    const Money kcje = (values.value(QStringLiteral("kcsl")).toMoney() * values.value(QStringLiteral("kcjg")).toMoney()).rounded2();
    if (!kcje.isValid()) {
        Msg::info(this, QStringLiteral("库存金额") + Money::errorText(Money::ParseError::Overflow));
        Edit9->setFocus();
        return;
    }
    // An edit that leaves the quantity and the unit price as shown leaves the
    // stock value as the postings keep it.
    const Dataset *row = record();
    // Editing only the name keeps both numbers equal to the row's values, so kcje is left out and
    // the stored value stays. Changing either number, or adding, writes the new product.
    if (isAdd() || !row || values.value(QStringLiteral("kcsl")).toMoney() != row->money(QStringLiteral("kcsl"))
        || values.value(QStringLiteral("kcjg")).toMoney() != row->money(QStringLiteral("kcjg")))
        values.insert(QStringLiteral("kcje"), kcje);
    // Only new goods get 打折; an edit keeps the stored mark.
    if (isAdd())
        values.insert(QStringLiteral("ztbj"), QStringLiteral("打折"));
    // When adding, the row is a duplicate only if its code, name and unit all match an existing
    // one.
    if (!uniqueOnAdd(QStringLiteral("sp"), {QStringLiteral("txm"), QStringLiteral("ppgg"), QStringLiteral("dw")},
                     QStringLiteral("商品不可重复！"))
        || !writeRecord(values))
        return;
    if (!isAdd()) {
        accept();
        return;
    }
    // Ready for the next item of the same kind: a new code and name.
    Edit3->clear();
    Edit2->setFocus();
    Edit2->selectAll();
}
