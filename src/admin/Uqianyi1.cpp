/*
 * Reuses the database-setting dialog as a one-way move from the shop's file to a server. The
 * inherited fields give the address, Transfer copies the data, and the setting that makes the next
 * start use the server is written only after the copy succeeded.
 */
#include "Uqianyi1.h"

#include "databasesetting.h"

#include "core/shopfolder.h"
#include "db/connection.h"
#include "db/transfer.h"
#include "widgets/msg.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

TFqianyi1::TFqianyi1(QWidget *parent, const QString &file, const QString &shopFolder)
    : TFsjksz1(parent, shopFolder), m_file(file), m_shopFolder(shopFolder.isEmpty() ? ShopFolder::path() : shopFolder)
{
    setObjectName(QStringLiteral("TFqianyi1"));
    setWindowTitle(QStringLiteral("迁移到服务器"));
    // Checking RadioButton2 before hiding both buttons leaves the base class's server fields
    // enabled, because its showChoice enables them only while RadioButton2 is checked.
    RadioButton2->setChecked(true);
    RadioButton1->hide();
    RadioButton2->hide();
    BitBtn1->setText(QStringLiteral("迁移"));
    // Drops the base class's save handler from 迁移, so the button runs migrate alone and does not
    // also write the setting on its own.
    disconnect(BitBtn1, nullptr, this, nullptr);
    connect(BitBtn1, &QPushButton::clicked, this, &TFqianyi1::migrate);
}

void TFqianyi1::migrate()
{
    if (Connection::isServerSource(m_file)) {
        Msg::info(this, QStringLiteral("本机已在使用数据库服务器，不需要迁移！"));
        return;
    }
    const QString address = serverAddress();
    if (address.isEmpty())
        return;
    if (!Msg::ask(this, QStringLiteral("确定要把本机的数据迁移到服务器 %1 吗？\n数据文件保持不变。").arg(address)))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Transfer::Result r = Transfer::fileToServer(m_file, address);
    QApplication::restoreOverrideCursor();
    if (!r.ok) {
        Msg::error(this, QStringLiteral("迁移失败：%1").arg(r.error));
        return;
    }
    // Sums the per-table counts for the message. For example, rows {12, 300} report 2 tables and
    // 312 rows.
    qint64 rows = 0;
    for (qint64 n : r.rows)
        rows += n;
    QString error;
    // If this write fails, the data is already on the server while this computer stays on the
    // file.
    if (!DatabaseSetting::write(m_shopFolder, address, &error)) {
        Msg::error(this, QStringLiteral("数据已迁移到服务器，但本机的设置无法保存：%1").arg(error));
        return;
    }
    Msg::info(this, QStringLiteral("迁移完成：%1张表共%2行已复制到服务器，数据文件保持不变。\n"
                                   "重新启动本软件后使用服务器上的数据。")
                        .arg(r.rows.size())
                        .arg(rows));
    accept();
}
