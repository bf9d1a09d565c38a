/*
 * Builds the About dialog: a picture on the left and, on the right, the product name, a version
 * line, a description of the program's features and menus, a rights notice, and a 确定 button that
 * accepts. The dialog only shows text and reads nothing but the application's version.
 */
#include "Ugy1.h"

#include "widgets/look.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFgy1::TFgy1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFgy1"));
    setWindowTitle(QStringLiteral("关于本软件"));
    // Has a close button and a system menu, so the window can be closed from its frame as well as
    // with 确定.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Look::cream(this);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setFixedSize(160, 220);
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap(QStringLiteral(":/images/about.jpg")));

    auto *product = new QLabel(QStringLiteral("Darudov软件__美容美发版"), this);
    product->setObjectName(QStringLiteral("Label1"));
    QFont big = product->font();
    big.setPixelSize(18);
    big.setBold(true);
    product->setFont(big);

    // Falls back to "1.0" when the application has no version set, so the line never ends at the
    // colon.
    const QString version = QCoreApplication::applicationVersion().isEmpty()
                                ? QStringLiteral("1.0")
                                : QCoreApplication::applicationVersion();
    auto *versionLine = new QLabel(QStringLiteral("版本信息：") + version, this);
    versionLine->setObjectName(QStringLiteral("Label2"));

    auto *about = new QLabel(QStringLiteral("美容美发店铺的会员消费、进销存与财务管理软件：\n"
                                            "会员储值与积分、消费收银、采购与库存、\n"
                                            "应收应付与费用收支、报表打印与导出。\n\n"
                                            "菜单：系统、资料、业务、查询统计、财务、帮助。\n"
                                            "操作方法见“帮助 → 使用说明”。"),
                             this);
    about->setObjectName(QStringLiteral("Label3"));
    auto *rights = new QLabel(QStringLiteral("版权所有 © Darudov软件，保留一切权利。"), this);
    rights->setObjectName(QStringLiteral("Label4"));

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button, it closes the dialog on Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->addWidget(product);
    text->addSpacing(8);
    text->addWidget(versionLine);
    text->addSpacing(8);
    text->addWidget(about);
    // The stretch pushes the rights line and the button to the bottom of the text column.
    text->addStretch();
    text->addWidget(rights);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    text->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    // Aligned to the top, so the fixed 160 by 220 picture stays at the top when the text column is
    // taller.
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(text);
}
