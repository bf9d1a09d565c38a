/*
 * Dialog for the shop's settings row: twelve text fields, the print mode and the printers. load
 * runs on every show; it copies the row into the widgets and fills the port list and both printer
 * lists afresh. save writes the widgets back through the same open row, reopening the settings
 * when needed, and closes the dialog only when the post succeeds. printTest builds print settings
 * from the widgets as shown, without saving them. The edits list and fields() are matched by
 * index, so their orders must agree.
 */
#include "Udanwei1.h"

#include "db/datamodule.h"
#include "reports/printservice.h"
#include "reports/receiptprint.h"
#include "reports/receipttext.h"
#include "widgets/msg.h"

#include <QCheckBox>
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

    // Captions for the first eight edits only; edits 9 to 12 sit under the two footnote captions
    // instead.
    const char *const labels[] = {"店铺名称", "打印抬头", "负责人", "电话", "传真", "地址", "备注1", "备注2"};
    // Twelve edits, one per entry of fields(); each has the dialog as its event filter, so Enter
    // moves the focus.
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
        // Two label-edit pairs per row: i = 5 puts its label at row 2, column 2, and its edit at
        // column 3.
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), i / 2, (i % 2) * 2);
        grid->addWidget(edits[i], i / 2, (i % 2) * 2 + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("销售单据脚注（上下2行）"), this), 4, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("销售小票脚注（上下2行）"), this), 4, 2, 1, 2);
    // Edits 9 and 10 are the two lines of the bill footnote, and 11 and 12 those of the receipt
    // footnote; each spans two columns.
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
    // Editable without inserting, so a device or address typed in stays only as the current text,
    // which save reads with currentText.
    CBdk->setEditable(true);
    CBdk->setInsertPolicy(QComboBox::NoInsert);
    CBdk->setMinimumWidth(200);
    CBdk->setToolTip(QStringLiteral("并口小票打印机的设备，一般为 /dev/lp0；USB 接口的为 /dev/usb/lp0 等；"
                                    "网络小票打印机填它的地址和端口，例如 192.168.1.100:9100"));
    CBxp = new QComboBox(group);
    CBxp->setObjectName(QStringLiteral("CBxp"));
    CBxp->setToolTip(QStringLiteral("USB口打印小票时使用的打印机（系统打印服务中的打印机）"));
    CBdj = new QComboBox(group);
    CBdj->setObjectName(QStringLiteral("CBdj"));
    CBdj->setToolTip(QStringLiteral("打印销售单据和各种报表时使用的打印机"));
    CBkd = new QComboBox(group);
    CBkd->setObjectName(QStringLiteral("CBkd"));
    // save stores the item data, 58 or 80, as xpkd, not the caption.
    CBkd->addItem(QStringLiteral("58 毫米"), 58);
    CBkd->addItem(QStringLiteral("80 毫米"), 80);
    CBqz = new QCheckBox(QStringLiteral("打印后切纸"), group);
    CBqz->setObjectName(QStringLiteral("CBqz"));
    CBqz->setToolTip(QStringLiteral("并口（或网络）小票打印完后走纸并切纸；打印机没有切刀时不要勾选"));
    BitBtn3 = new QPushButton(QStringLiteral("打印测试"), group);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    connect(BitBtn3, &QPushButton::clicked, this, &TFdanwei1::printTest);
    auto *port = new QGridLayout;
    port->addWidget(new QLabel(QStringLiteral("小票打印机端口"), group), 0, 0);
    port->addWidget(CBdk, 0, 1);
    port->addWidget(CBqz, 0, 2);
    port->addWidget(new QLabel(QStringLiteral("小票打印机"), group), 1, 0);
    port->addWidget(CBxp, 1, 1);
    auto *width = new QHBoxLayout;
    width->addWidget(new QLabel(QStringLiteral("纸宽"), group));
    width->addWidget(CBkd);
    port->addLayout(width, 1, 2);
    port->addWidget(new QLabel(QStringLiteral("单据报表打印机"), group), 2, 0);
    port->addWidget(CBdj, 2, 1);
    port->addWidget(BitBtn3, 2, 2);
    port->setColumnStretch(1, 1);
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

// Pairs each mode button with the text stored in dy; load, save and chosenMode all read this list,
// so they agree on which text each button stands for.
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
    const QString defaultPrinter = QStringLiteral("系统默认打印机");
    fillPrinters(CBxp, {{defaultPrinter, QString()}}, s.text(QStringLiteral("xpdyj")));
    fillPrinters(CBdj,
                 {{defaultPrinter, QString()}, {QStringLiteral("每次询问（打印对话框）"), ReceiptPrint::AskEachTime}},
                 s.text(QStringLiteral("djdyj")));
    const int width = s.text(QStringLiteral("xpkd")).toInt();
    // Only a stored 80 selects 80 mm; any other value selects 58 mm, including 0 from an
    // unreadable one.
    CBkd->setCurrentIndex(width == 80 ? 1 : 0);
    CBqz->setChecked(s.text(QStringLiteral("qzbj")).toInt() != 0);
    const QString mode = s.text(QStringLiteral("dy"));
    // RB3 is checked first, so a stored mode that matches no button leaves 不打印 selected.
    RB3->setChecked(true);
    for (const auto &[button, value] : modes())
        if (mode == value)
            button->setChecked(true);
}

void TFdanwei1::save()
{
    Dataset &s = DM1->ATdanwei1;
    // Stops before any change when the settings cannot be reopened, the row set is empty or edit
    // mode is refused; the warning shows the row's last error.
    if ((!s.isOpen() && !DM1->reopenSettings()) || s.isEmpty() || !s.edit()) {
        Msg::warn(this, QStringLiteral("店铺信息保存失败：") + s.lastError());
        return;
    }
    for (int i = 0; i < edits.size(); ++i)
        s.set(fields()[i], edits[i]->text().trimmed());
    // If no button is checked, dy keeps its stored value.
    for (const auto &[button, value] : modes())
        if (button->isChecked())
            s.set(QStringLiteral("dy"), value);
    s.set(QStringLiteral("xpdk"), CBdk->currentText().trimmed());
    // The item data is stored, not the caption, so the "（找不到）" that fillPrinters adds never
    // reaches the row.
    s.set(QStringLiteral("xpdyj"), CBxp->currentData().toString());
    s.set(QStringLiteral("djdyj"), CBdj->currentData().toString());
    s.set(QStringLiteral("xpkd"), QString::number(CBkd->currentData().toInt()));
    s.set(QStringLiteral("qzbj"), CBqz->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (!s.post()) {
        // Read before cancel, so the message shows the failure from post itself.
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

void TFdanwei1::fillPrinters(QComboBox *box, const QList<std::pair<QString, QString>> &fixed, const QString &stored)
{
    box->clear();
    for (const auto &[text, value] : fixed)
        box->addItem(text, value);
    for (const QString &name : PrintService::printers())
        box->addItem(name, name);
    // Looks for the stored value among the items' data. When nothing matches, for example a
    // printer removed since, an extra item captioned with "（找不到）" keeps the stored value, so
    // saving again leaves it unchanged.
    int i = box->findData(stored);
    if (i < 0) {
        box->addItem(stored + QStringLiteral("（找不到）"), stored);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

QString TFdanwei1::chosenMode() const
{
    for (const auto &[button, value] : modes())
        if (button->isChecked())
            return value;
    // Reached only when no button is checked; the test then runs as 不打印.
    return QStringLiteral("不打印");
}

bool TFdanwei1::printTest()
{
    ReceiptPrint::ShopSettings shop;
    shop.mode = chosenMode();
    // edit(2) is Edit2, the field mcdy, used as the test receipt's heading.
    shop.heading = edit(2)->text().trimmed();
    shop.port = CBdk->currentText().trimmed();
    shop.receiptPrinter = CBxp->currentData().toString();
    shop.documentPrinter = CBdj->currentData().toString();
    shop.rollWidthMm = CBkd->currentData().toInt();
    shop.cut = CBqz->isChecked();
    const ReceiptPrint::Printed printed = ReceiptPrint::printTest(this, shop);
    if (!printed.ok) {
        Msg::warn(this, QStringLiteral("打印测试失败：%1。").arg(printed.error));
        return false;
    }
    QString where;
    // The success message names where the receipt went: the port's device path in parallel mode,
    // the bill printer's caption for 普通单据, and otherwise the receipt printer's caption.
    if (shop.mode == QStringLiteral("并口小票")) {
        where = ReceiptText::portPath(shop.port);
    } else {
        const bool form = shop.mode == QStringLiteral("普通单据");
        where = form ? CBdj->currentText() : CBxp->currentText();
    }
    QString text = QStringLiteral("测试小票已送到 %1，请查看打印机。").arg(where);
    if (!printed.note.isEmpty())
        text += QStringLiteral("\r") + printed.note + QStringLiteral("。");
    Msg::info(this, text);
    return true;
}

bool TFdanwei1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int i = edits.indexOf(qobject_cast<QLineEdit *>(watched));
        if (i >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Enter in edit i moves the focus to edit i + 1, wrapping from Edit12 (i = 11) to
            // Edit1 because 12 % 12 is 0; the event is consumed there.
            edits[(i + 1) % edits.size()]->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
