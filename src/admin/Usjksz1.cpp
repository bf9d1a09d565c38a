/*
 * Edits where this computer's data lives. The constructor loads the saved setting from the shop's
 * folder into the radio buttons and fields. serverAddress checks the fields and joins them into an
 * address string, and save writes that string back through DatabaseSetting (an empty string when
 * the local file is chosen). testConnection opens the address without upgrading it, to report
 * whether tables exist there. TFqianyi1 derives from this dialog and reuses serverAddress under
 * its own button handler.
 */
#include "Usjksz1.h"

#include "databasesetting.h"

#include "core/shopfolder.h"
#include "db/connection.h"
#include "widgets/msg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFsjksz1::TFsjksz1(QWidget *parent, const QString &shopFolder)
    : QDialog(parent), m_folder(shopFolder.isEmpty() ? ShopFolder::path() : shopFolder)
{
    setObjectName(QStringLiteral("TFsjksz1"));
    setWindowTitle(QStringLiteral("数据库设置"));
    RadioButton1 = new QRadioButton(QStringLiteral("本机数据文件（一台电脑）"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("数据库服务器（几台电脑共用）"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto field = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Edit1 = field("Edit1");
    Edit2 = field("Edit2");
    Edit3 = field("Edit3");
    Edit4 = field("Edit4");
    // Clearing the input mask leaves the port as free text; serverAddress checks it.
    Edit2->setInputMask(QString());
    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button(QStringLiteral("确定"), "BitBtn1");
    BitBtn2 = button(QStringLiteral("取消"), "BitBtn2");
    BitBtn3 = button(QStringLiteral("测试连接"), "BitBtn3");

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器地址"), Edit1);
    form->addRow(QStringLiteral("端口"), Edit2);
    form->addRow(QStringLiteral("数据库"), Edit3);
    form->addRow(QStringLiteral("用户"), Edit4);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RadioButton1);
    layout->addWidget(RadioButton2);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("密码不保存在本软件里：请写在本机用户的 ~/.pgpass 文件中。\n"
                                                "设置在下次启动本软件时生效。"),
                                 this));
    layout->addLayout(buttons);

    const QString source = DatabaseSetting::read(m_folder);
    // An empty host from the saved setting selects RadioButton1, the local file; any host selects
    // the server.
    const DatabaseSetting::Server s = DatabaseSetting::parse(source);
    (s.host.isEmpty() ? RadioButton1 : RadioButton2)->setChecked(true);
    Edit1->setText(s.host);
    // The port is shown as parsed, even when no server is set.
    Edit2->setText(QString::number(s.port));
    // An empty database or user name is filled with salon as the default.
    Edit3->setText(s.database.isEmpty() ? QStringLiteral("salon") : s.database);
    Edit4->setText(s.user.isEmpty() ? QStringLiteral("salon") : s.user);
    // Called once by hand because setChecked above ran before the toggled connection existed; from
    // then on the signal keeps the fields in step.
    showChoice();

    // Watching only RadioButton1 is enough: the two buttons are exclusive, so every switch toggles
    // it.
    connect(RadioButton1, &QRadioButton::toggled, this, &TFsjksz1::showChoice);
    connect(BitBtn1, &QPushButton::clicked, this, &TFsjksz1::save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TFsjksz1::testConnection);
}

void TFsjksz1::showChoice()
{
    const bool server = RadioButton2->isChecked();
    // The four fields and 测试连接 are usable only while the server choice is checked.
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Edit3),
                       static_cast<QWidget *>(Edit4), static_cast<QWidget *>(BitBtn3)})
        w->setEnabled(server);
}

QString TFsjksz1::serverAddress()
{
    DatabaseSetting::Server s;
    s.host = Edit1->text().trimmed();
    bool portOk = false;
    // toInt parses the trimmed text. For example, "5432" gives 5432 with portOk true, while "abc"
    // or an empty field sets portOk false.
    s.port = Edit2->text().trimmed().toInt(&portOk);
    s.database = Edit3->text().trimmed();
    s.user = Edit4->text().trimmed();
    if (s.host.isEmpty()) {
        Msg::info(this, QStringLiteral("服务器地址不可为空！"));
        Edit1->setFocus();
        return {};
    }
    // Rejects text that is not a number, plus 0, negatives and values such as 70000.
    if (!portOk || s.port <= 0 || s.port > 65535) {
        Msg::info(this, QStringLiteral("端口必须是1到65535之间的数字！"));
        Edit2->setFocus();
        return {};
    }
    // Focus goes to Edit3 when the database is empty, otherwise to Edit4.
    if (s.database.isEmpty() || s.user.isEmpty()) {
        Msg::info(this, QStringLiteral("数据库和用户不可为空！"));
        (s.database.isEmpty() ? Edit3 : Edit4)->setFocus();
        return {};
    }
    // Reached only when every field passed its check.
    return DatabaseSetting::address(s);
}

void TFsjksz1::testConnection()
{
    const QString address = serverAddress();
    if (address.isEmpty())
        return;
    Connection c(address);
    // Only a look: a database found empty is not made the shop's here.
    c.setUpgradeOnOpen(false);
    // On failure, errorText carries the reason shown to the operator.
    if (!c.open()) {
        Msg::error(this, QStringLiteral("连接失败：%1").arg(c.errorText()));
        return;
    }
    // Any table at all counts as the shop's data already being on the server.
    const int tables = c.tableCount();
    Msg::info(this, tables > 0 ? QStringLiteral("连接成功，服务器上已有本店的数据。")
                               : QStringLiteral("连接成功。服务器上的数据库是空的，第一次使用时会建立数据表。"));
}

void TFsjksz1::save()
{
    // source stays empty when the local file is chosen.
    QString source;
    if (RadioButton2->isChecked()) {
        source = serverAddress();
        if (source.isEmpty())
            return;
    }
    QString error;
    // Nothing is written after a failed field check. A failed write keeps the dialog open and
    // shows the error.
    if (!DatabaseSetting::write(m_folder, source, &error)) {
        Msg::error(this, error);
        return;
    }
    Msg::info(this, QStringLiteral("设置已保存，重新启动本软件后生效。"));
    accept();
}
