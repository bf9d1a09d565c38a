/*
 * Dialog that writes a backup of the open database to a file the operator names. The constructor
 * fills Edit1 with today's proposed name in the backup folder derived from the connection's path.
 * browse replaces that name through chooseFile and remembers the confirmed path. runBackup checks
 * the name, asks about overwriting only when the file dialog has not already asked, copies through
 * the connection, and closes the dialog either way.
 */
#include "Ubeifen1.h"

#include "datafiles.h"

#include "core/clock.h"
#include "db/datamodule.h"
#include "widgets/msg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString Filter = QStringLiteral("数据备份文件（*.bak）(*.bak)");
}

TFbeifen1::TFbeifen1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFbeifen1"));
    setWindowTitle(QStringLiteral("数据备份（请先关闭其他窗口）"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    m_folder = DM1 ? DataFiles::backupFolder(DM1->ADOC1.path()) : QString();
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(360);
    Edit1->setText(QDir(m_folder).filePath(DataFiles::proposedBackupName(Clock::today())));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    BitBtn1 = new QPushButton(QStringLiteral("备份"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }

    chooseFile = [this](const QString &folder, const QString &name) {
        QFileDialog d(this, QStringLiteral("保存数据备份文件"), folder, Filter);
        d.setAcceptMode(QFileDialog::AcceptSave);
        // The suffix is the dialog's, so that the name it confirms (and
        // asks about when it exists) is the file written.
        d.setDefaultSuffix(QStringLiteral("bak"));
        d.selectFile(QDir(folder).filePath(name));
        // Gives the first selected file when the dialog is accepted, and an empty string when it
        // is cancelled or nothing is selected; browse treats the empty string as no change.
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().constFirst()
                                                                              : QString();
    };
    connect(SpeedButton1, &QToolButton::clicked, this, &TFbeifen1::browse);
    connect(BitBtn1, &QPushButton::clicked, this, &TFbeifen1::runBackup);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in an empty field opens the file dialog; with a name in the field it starts the
    // backup, just as the 备份 button does.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        if (Edit1->text().trimmed().isEmpty())
            browse();
        else
            runBackup();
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
    layout->addWidget(new QLabel(QStringLiteral("保存数据备份文件"), this));
    layout->addLayout(row);
    layout->addLayout(buttons);
}

void TFbeifen1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Edit1->setFocus();
}

void TFbeifen1::browse()
{
    // chopped(4) drops the last four characters of the proposed name, its ".bak", so the dialog's
    // default suffix adds it back exactly once.
    const QString chosen = chooseFile(m_folder, DataFiles::proposedBackupName(Clock::today()).chopped(4));
    if (!chosen.isEmpty()) {
        Edit1->setText(chosen);
        // Recorded so that runBackup does not ask a second time about overwriting this same path;
        // any later edit of the field makes the two texts differ, and the question comes back.
        m_confirmed = chosen;
    }
}

void TFbeifen1::runBackup()
{
    // Trimmed, so the path compared with m_confirmed and written is the one without surrounding
    // spaces.
    const QString target = Edit1->text().trimmed();
    if (target.isEmpty()) {
        Msg::info(this, QStringLiteral("数据库备份文件不可为空！"));
        browse();
        return;
    }
    // A file of that name is replaced only when the operator says so (the
    // file dialog asked already for the name it confirmed).
    if (QFileInfo::exists(target) && target != m_confirmed
        && !Msg::ask(this, QStringLiteral("文件“%1”已存在，要覆盖它吗？").arg(QDir::toNativeSeparators(target))))
        return;
    // The copy is taken through the open connection: the windows keep
    // their rows, and other programs may go on working meanwhile.
    const DataFiles::Result r = DataFiles::backup(DM1->ADOC1, target);
    if (r.ok)
        Msg::info(this, QStringLiteral("数据库备份成功！"));
    else
        Msg::info(this, QStringLiteral("数据库备份失败！\n") + r.detail);
    // Closes with accept after success and failure alike; only the message shown tells them apart.
    accept();
}
