/*
 * Dialog that restores the database from a backup file the operator picks. runRestore hands the
 * work to Stage::run, which asks the confirming question. Inside that work DataFiles::restore
 * checks the file, and the connection is let go only in its callback, after the progress reaches
 * 50. Afterwards the dialog closes on success; otherwise it stays open and shows why the file was
 * refused or the failure detail.
 */
#include "Uhuifu1.h"

#include "Ustage.h"
#include "datafiles.h"

#include "db/datamodule.h"
#include "widgets/msg.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// With no module passed, the global DM1 is used; if both are null the dialog still opens, but
// runRestore returns right after its empty-name check.
TFhuifu1::TFhuifu1(QWidget *parent, TDM1 *dm) : QDialog(parent), m_dm(dm ? dm : DM1)
{
    setObjectName(QStringLiteral("TFhuifu1"));
    setWindowTitle(QStringLiteral("数据恢复（请先关闭其他窗口）"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    m_folder = m_dm ? DataFiles::backupFolder(m_dm->ADOC1.path()) : QString();
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(360);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    BitBtn1 = new QPushButton(QStringLiteral("恢复"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }

    chooseFile = [this](const QString &folder) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("打开数据备份文件"), folder,
                                            QStringLiteral("数据备份文件（*.bak）(*.bak)"));
    };
    connect(SpeedButton1, &QToolButton::clicked, this, &TFhuifu1::browse);
    connect(BitBtn1, &QPushButton::clicked, this, &TFhuifu1::runRestore);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        if (Edit1->text().trimmed().isEmpty())
            browse();
        else
            runRestore();
    });

    auto *row = new QHBoxLayout;
    row->addWidget(Edit1, 1);
    row->addWidget(SpeedButton1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(new QLabel(QStringLiteral("打开数据备份文件"), this));
    layout->addLayout(row);
    layout->addLayout(buttons);
}

void TFhuifu1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Cleared at each show, so a path from an earlier opening is not offered again.
    Edit1->clear();
    Edit1->setFocus();
}

void TFhuifu1::browse()
{
    // A cancelled file dialog gives an empty path, which leaves the field as it was.
    const QString chosen = chooseFile(m_folder);
    if (!chosen.isEmpty())
        Edit1->setText(chosen);
}

void TFhuifu1::runRestore()
{
    const QString source = Edit1->text().trimmed();
    if (source.isEmpty()) {
        Msg::info(this, QStringLiteral("数据库备份文件不可为空！"));
        browse();
        return;
    }
    TDM1 *dm = m_dm;
    if (!dm)
        return;
    // Starts as Good; restore fills it in when it refuses the file, and refusal.ok() below
    // separates that case from other failures.
    DataFiles::FileCheck refusal;
    refusal.verdict = DataFiles::Verdict::Good;
    DataFiles::Result r;
    Stage::Work work;
    work.kind = Stage::Kind::Restore;
    work.question = QStringLiteral("真的要恢复数据库吗？");
    work.beforeLogin = m_beforeLogin;
    // r and refusal are captured by reference, so their outcome is read below once Stage::run has
    // returned.
    work.run = [&](const Stage::Progress &progress) {
        progress(10, QStringLiteral("正在检查数据备份文件…"));
        // The connection is let go inside restore's callback, after the progress reaches 50, not
        // before restore is called.
        r = DataFiles::restore(dm->ADOC1, source, m_folder, &refusal, [dm, &progress] {
            progress(50, QStringLiteral("正在恢复数据库…"));
            DataFiles::letGo(*dm);
        });
        // The work reports r.ok to Stage::run as its outcome.
        return r.ok;
    };
    // Refused, or the question cancelled: the dialog stays.
    if (!Stage::run(this, *dm, work).ran)
        return;
    if (r.ok) {
        Msg::info(this, QStringLiteral("数据库恢复成功！\n恢复前的数据已保存为：") + r.keptCopy);
        accept();
        return;
    }
    // A file that is no sound backup is refused; the data is untouched. Any
    // other failure leaves the connection to the next query.
    if (!refusal.ok())
        Msg::info(this, DataFiles::refusalText(refusal));
    else
        Msg::info(this, QStringLiteral("数据库恢复失败！\n") + r.detail);
}
