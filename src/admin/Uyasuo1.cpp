/*
 * Implements the compaction dialog. The compact button hands Stage::run a work item that carries a
 * question and a run function. The dialog then reports the outcome and closes. The run function
 * closes the shared queries and the connection with DataFiles::letGo before DataFiles::compact
 * rewrites the database.
 */
#include "Uyasuo1.h"

#include "Ustage.h"
#include "datafiles.h"

#include "db/datamodule.h"
#include "widgets/msg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFyasuo1::TFyasuo1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFyasuo1"));
    setWindowTitle(QStringLiteral("压缩数据（请先关闭其他窗口）"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    BitBtn1 = new QPushButton(QStringLiteral("压缩"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    connect(BitBtn1, &QPushButton::clicked, this, &TFyasuo1::runCompaction);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(new QLabel(QStringLiteral("1、压缩数据能有效减少数据文件大小，提高软件运行速度"), this));
    layout->addWidget(new QLabel(QStringLiteral("2、软件使用一段时间后，数据会越来越多，文件越来越大"), this));
    layout->addLayout(buttons);
}

void TFyasuo1::runCompaction()
{
    // The run lambda fills r by reference, so r must outlive Stage::run; it is read only after run
    // returns.
    DataFiles::Result r;
    Stage::Work work;
    work.kind = Stage::Kind::Compaction;
    work.question = QStringLiteral("确定要压缩当前数据库吗？");
    work.run = [&r](const Stage::Progress &progress) {
        progress(10, QStringLiteral("正在压缩数据库，请稍候…"));
        // Every shared query and the connection are closed first, so nothing of this program holds
        // the database while compact rewrites it.
        DataFiles::letGo(*DM1);
        r = DataFiles::compact(DM1->ADOC1);
        return r.ok;
    };
    // The result is reported only when Stage::run says the work ran; otherwise no message appears.
    // In every case the dialog then closes with accept.
    if (Stage::run(this, *DM1, work).ran) {
        if (r.ok)
            Msg::info(this, QStringLiteral("数据库压缩成功！"));
        else
            Msg::info(this, QStringLiteral("数据库压缩失败！\n") + r.detail);
    }
    accept();
}
