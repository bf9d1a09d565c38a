#include "Udanwei1.h"

#include "db/datamodule.h"
#include "reports/receipttext.h"
#include "widgets/msg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFdanwei1::TFdanwei1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFdanwei1"));
    setWindowTitle(QStringLiteral("填写店铺信息"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    const char *const labels[] = {"店铺名称", "打印抬头", "负责人", "电话", "传真", "地址", "备注1", "备注2"};
    for (int i = 0; i < 12; ++i) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        e->setMinimumWidth(220);
        e->installEventFilter(this);
        edits << e;
    }
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    for (int i = 0; i < 8; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), i / 2, (i % 2) * 2);
        grid->addWidget(edits[i], i / 2, (i % 2) * 2 + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("销售单据脚注（上下2行）"), this), 4, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("销售小票脚注（上下2行）"), this), 4, 2, 1, 2);
    grid->addWidget(edits[8], 5, 0, 1, 2);
    grid->addWidget(edits[9], 6, 0, 1, 2);
    grid->addWidget(edits[10], 5, 2, 1, 2);
    grid->addWidget(edits[11], 6, 2, 1, 2);

    auto *group = new QGroupBox(QStringLiteral("打印机设置"), this);
    auto *g = new QGridLayout(group);
    auto radio = [&](const char *name, const char *caption) {
        auto *r = new QRadioButton(QString::fromUtf8(caption), group);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    RB1 = radio("RB1", "并口打印小票（不需安装打印驱动）");
    RB4 = radio("RB4", "USB口打印小票1（需要安装打印驱动）");
    RB2 = radio("RB2", "打印销售单据（普通针式打印机）");
    RB3 = radio("RB3", "暂时不打印（电脑上没有打印机）");
    RB5 = radio("RB5", "USB口打印小票2（需要安装打印驱动）");
    g->addWidget(RB1, 0, 0);
    g->addWidget(RB4, 0, 1);
    g->addWidget(RB2, 1, 0);
    g->addWidget(RB5, 1, 1);
    g->addWidget(RB3, 2, 0);
    g->addWidget(new QLabel(QStringLiteral("（串口小票打印机，选择USB口打印小票）"), group), 2, 1);
    RB3->setChecked(true);

    CBdk = new QComboBox(group);
    CBdk->setObjectName(QStringLiteral("CBdk"));
    CBdk->setEditable(true);
    CBdk->setInsertPolicy(QComboBox::NoInsert);
    CBdk->setMinimumWidth(200);
    CBdk->setToolTip(QStringLiteral("并口小票打印机的设备，一般为 /dev/lp0；USB 接口的为 /dev/usb/lp0 等"));
    BitBtn3 = new QPushButton(QStringLiteral("打印测试"), group);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    connect(BitBtn3, &QPushButton::clicked, this, &TFdanwei1::printTest);
    auto *port = new QHBoxLayout;
    port->addWidget(new QLabel(QStringLiteral("小票打印机端口"), group));
    port->addWidget(CBdk, 1);
    port->addWidget(BitBtn3);
    g->addLayout(port, 3, 0, 1, 2);

    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    connect(BitBtn1, &QPushButton::clicked, this, &TFdanwei1::save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addLayout(grid);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

const QStringList &TFdanwei1::fields()
{
    static const QStringList f{"mczc", "mcdy", "lxr", "dh", "cz", "dz", "bz1", "bz2", "dybz1", "dybz2", "dybz3", "dybz4"};
    return f;
}

QList<std::pair<QRadioButton *, QString>> TFdanwei1::modes() const
{
    return {{RB1, QStringLiteral("并口小票")},
            {RB2, QStringLiteral("普通单据")},
            {RB3, QStringLiteral("不打印")},
            {RB4, QStringLiteral("USB口小票1")},
            {RB5, QStringLiteral("USB口小票2")}};
}

void TFdanwei1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    load();
    edits[0]->setFocus();
}

void TFdanwei1::load()
{
    Dataset &s = DM1->ATdanwei1;
    if (!s.isOpen())
        DM1->reopenSettings();
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(s.text(fields()[i]));
    CBdk->clear();
    CBdk->addItems(ReceiptText::knownPorts());
    const QString port = s.text(QStringLiteral("xpdk"));
    CBdk->setCurrentText(port.isEmpty() ? ReceiptText::defaultPort() : port);
    const QString mode = s.text(QStringLiteral("dy"));
    RB3->setChecked(true);
    for (const auto &[button, value] : modes())
        if (mode == value)
            button->setChecked(true);
}

void TFdanwei1::save()
{
    Dataset &s = DM1->ATdanwei1;
    if ((!s.isOpen() && !DM1->reopenSettings()) || s.isEmpty() || !s.edit()) {
        Msg::warn(this, QStringLiteral("店铺信息保存失败：") + s.lastError());
        return;
    }
    for (int i = 0; i < edits.size(); ++i)
        s.set(fields()[i], edits[i]->text().trimmed());
    for (const auto &[button, value] : modes())
        if (button->isChecked())
            s.set(QStringLiteral("dy"), value);
    s.set(QStringLiteral("xpdk"), CBdk->currentText().trimmed());
    if (!s.post()) {
        const QString error = s.lastError();
        s.cancel();
        if (s.lastErrorIsConflict()) {
            // Changed meanwhile by another window: read again, say so.
            s.refresh();
            Msg::warn(this, error);
            return;
        }
        Msg::warn(this, QStringLiteral("店铺信息保存失败：") + error);
        return;
    }
    Msg::info(this, QStringLiteral("店铺信息保存成功！"));
    accept();
}

bool TFdanwei1::printTest()
{
    const QString device = ReceiptText::portPath(CBdk->currentText());
    if (!ReceiptText::writeToPort(this, ReceiptText::testPage(edit(2)->text().trimmed()), CBdk->currentText()))
        return false;
    Msg::info(this, QStringLiteral("测试小票已送到 %1，请查看打印机。").arg(device));
    return true;
}

bool TFdanwei1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int i = edits.indexOf(qobject_cast<QLineEdit *>(watched));
        if (i >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            edits[(i + 1) % edits.size()]->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
