/*
 * Shows one checkbox per name in Schema::permissionNames(). For the operator picked in ComboBox1,
 * it ticks the permissions Operators::permissionsOf returns, and 授权 sends the whole ticked set to
 * Operators::grant at once. The operator list is refilled on every show with the combobox's
 * signals blocked, so no operator is picked and every box is clear until one is chosen. A box's
 * text serves as the permission name, both when reading held permissions and when granting them.
 */
#include "Uquanxian1.h"

#include "operators.h"

#include "db/datamodule.h"
#include "db/schema.h"
#include "widgets/msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The hint beside each permission, in the order of the permission names.
const char *const Hints[] = {"（店铺信息，操作员与权限，数据清空）", "（消费项目，厂商，会员，员工，赠品）",
                             "（采购商品，库存异动）", "（会员消费，兑换赠品）",
                             "（会员充款，员工提成，应收应付，收款付款）", "", ""};
} // namespace

TFquanxian1::TFquanxian1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFquanxian1"));
    setWindowTitle(QStringLiteral("权限设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(200);
    // Every change of operator reloads the boxes from the database, which discards ticks that were
    // not granted yet.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFquanxian1::showOperator);

    auto *group = new QGroupBox(QStringLiteral("选择权限"), this);
    auto *grid = new QGridLayout(group);
    // Hints is indexed with the same i, so it needs an entry for every permission name; it has
    // seven.
    const QStringList &names = Schema::permissionNames();
    for (int i = 0; i < names.size(); ++i) {
        auto *box = new QCheckBox(names[i], group);
        // Object names are one-based: the first permission's box is CB1.
        box->setObjectName(QStringLiteral("CB%1").arg(i + 1));
        boxes << box;
        grid->addWidget(box, i, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(Hints[i]), group), i, 1);
    }

    auto *bar = new QHBoxLayout;
    // Captures bar by reference; the lambda is only called below, while bar is still in scope.
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    // The helper adds each button to bar in call order, so 授权, 全选, 全否 and 关闭 appear left to right.
    BitBtn1 = button("BitBtn1", "授权");
    BitBtn2 = button("BitBtn2", "全选");
    BitBtn3 = button("BitBtn3", "全否");
    BitBtn4 = button("BitBtn4", "关闭");
    connect(BitBtn1, &QPushButton::clicked, this, &TFquanxian1::grant);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择操作员"), this));
    top->addWidget(ComboBox1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addLayout(bar);
}

void TFquanxian1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Blocking signals keeps clear, addItems and setCurrentIndex(-1) from calling showOperator
    // with a passing name.
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItems(Operators::names(DM1->ADOC1));
    // Index -1 leaves no operator picked, so currentText is empty and pressing 授权 now sends an
    // empty name to grant.
    ComboBox1->setCurrentIndex(-1);
    tickAll(false);
}

void TFquanxian1::showOperator()
{
    // A box is ticked exactly when its text appears among the held permissions.
    const QStringList held = Operators::permissionsOf(DM1->ADOC1, ComboBox1->currentText());
    for (QCheckBox *box : std::as_const(boxes))
        box->setChecked(held.contains(box->text()));
}

void TFquanxian1::tickAll(bool on)
{
    for (QCheckBox *box : std::as_const(boxes))
        box->setChecked(on);
}

void TFquanxian1::grant()
{
    QStringList granted;
    for (QCheckBox *box : std::as_const(boxes))
        if (box->isChecked())
            granted << box->text().trimmed();
    QString error;
    // Operators::grant decides every case, including refusing the built-in administrator; only
    // Done means anything was written.
    switch (Operators::grant(DM1->ADOC1, ComboBox1->currentText(), granted, &error)) {
    case Operators::Verdict::NoName:
        Msg::info(this, QStringLiteral("操作员不可为空！"));
        ComboBox1->setFocus();
        return;
    case Operators::Verdict::BuiltIn:
        Msg::warn(this, QStringLiteral("不可更改系统管理员权限！"));
        ComboBox1->setFocus();
        return;
    case Operators::Verdict::Failed:
        Msg::warn(this, QStringLiteral("权限设置失败：") + error);
        return;
    case Operators::Verdict::Done:
        Msg::info(this, QStringLiteral("权限设置成功！"));
        return;
    }
}
