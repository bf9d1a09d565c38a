#include "startup.h"

#include "Udl1.h"
#include "filecheck.h"
#include "Umain1.h"
#include "Uqd1.h"

#include "admin/Uhuifu1.h"
#include "core/shopfolder.h"
#include "core/tracelog.h"
#include "db/changes.h"
#include "db/datamodule.h"
#include "db/tills.h"
#include "widgets/look.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

#include <sys/vfs.h>

void initResources()
{
#ifdef SALON_HAS_ASSETS
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(assets);
        done = true;
    }
#endif
}

namespace {

void waitPainting(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
}

} // namespace

Startup::Startup(const QString &folder)
    : m_folder(folder.isEmpty() ? ShopFolder::path() : folder), m_wait(waitPainting),
      m_fsType(&Startup::fileSystemType)
{
    initResources();
}

Startup::~Startup()
{
    // A check under way is broken off: the program is ending.
    m_check.reset();
    m_main.reset();
    m_watch.reset();
    // A program that ends without the main window's exit (the login
    // cancelled) takes its row away too.
    if (m_presence && m_presence->isStarted() && m_dm && m_dm->ADOC1.ensureOpen())
        m_presence->stop(m_dm->ADOC1);
    m_presence.reset();
    if (DM1 == m_dm.get())
        DM1 = nullptr;
    m_dm.reset();
}

QString Startup::databaseSource() const
{
    if (!m_source.isEmpty())
        return m_source;
    return QDir(m_folder).filePath(databaseFileName());
}

QString Startup::databaseFileName()
{
    return ShopFolder::databaseFileName();
}

QString Startup::databaseMissingText()
{
    return QStringLiteral("数据库文件丢失，软件无法运行，请重新复制本软件！");
}

QString Startup::databaseReadOnlyText()
{
    return QStringLiteral("数据库文件“%1”是只读的，软件无法保存数据，不能运行。\n"
                          "请在这个文件的属性中去掉“只读”，并确认当前用户可以写入软件所在的文件夹，"
                          "然后重新打开本软件。")
        .arg(databaseFileName());
}

QString Startup::databaseDamagedText(const QString &detail)
{
    return QStringLiteral("数据库文件“%1”已损坏，或不是本软件的数据文件，软件无法使用它。\n（%2）\n\n"
                          "请不要重新复制本软件，那样会覆盖店里的数据。\n"
                          "可以从软件文件夹里的“数据备份库”选最近的备份文件恢复；"
                          "现在的数据文件会另存在“数据备份库”里，以便技术人员修复。\n\n"
                          "要现在恢复数据库吗？")
        .arg(databaseFileName(), detail);
}

QString Startup::databaseBusyText()
{
    return QStringLiteral("数据库文件“%1”正被另一个程序使用，暂时打不开（文件没有损坏）。\n"
                          "请稍后再打开本软件；如果一直这样，请先退出其他正在使用这份数据的程序。")
        .arg(databaseFileName());
}

QString Startup::networkFileSystemText()
{
    return QStringLiteral("数据库文件“%1”放在网络上的共享文件夹里（NFS、SMB 或 CIFS）。\n"
                          "共享的数据文件在网络中断或几台电脑同时保存时可能损坏。"
                          "几台电脑要共用数据，必须共用一台数据库服务器，而不是共用一个数据文件；"
                          "只有一台电脑时，请把软件和数据放在这台电脑自己的硬盘上。")
        .arg(databaseFileName());
}

bool Startup::isNetworkFileSystem(qint64 type)
{
    switch (quint32(type)) {
    case 0x6969u:     // NFS
    case 0x517Bu:     // SMB
    case 0xFE534D42u: // SMB2
    case 0xFF534D42u: // CIFS
        return true;
    default:
        return false;
    }
}

qint64 Startup::fileSystemType(const QString &path)
{
    struct statfs fs = {};
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return 0;
    return qint64(quint32(fs.f_type));
}

void Startup::announce()
{
    Connection &c = m_dm->ADOC1;
    // Rows left by programs that ended without taking theirs away.
    Tills::forgetGone(c);
    m_presence = std::make_unique<Tills::Presence>();
    QString error;
    if (m_presence->start(c, &error))
        Tills::setCurrent(m_presence.get());
    else
        TraceLog::error(QStringLiteral("无法登记本程序：") + error);
}

QString Startup::lastRunAbnormalText(const QString &logPath)
{
    return QStringLiteral("上次运行没有正常结束（可能是程序出错退出，或电脑突然断电、被强行关闭）。\n"
                          "经过的情况记在运行记录里：\n%1\n"
                          "如果这种情况再次出现，请把这个文件交给维护电脑的人员。")
        .arg(QDir::toNativeSeparators(logPath));
}

Startup::Fault Startup::openDatabase(QString *detail)
{
    m_dm.reset();
    m_dm = std::make_unique<TDM1>(databaseSource());
    *detail = m_dm->errorText();
    if (!m_dm->isReady()) {
        switch (m_dm->ADOC1.error()) {
        case Connection::Error::Missing:
            return Fault::Missing;
        case Connection::Error::ReadOnly:
            return Fault::ReadOnly;
        case Connection::Error::TooNew:
        case Connection::Error::UpgradeFailed:
            return Fault::Version;
        case Connection::Error::Busy:
            // Locked by another program: the file is sound.
            return Fault::Busy;
        default:
            // Another key, a damaged page, a file without the shop's tables.
            return Fault::Damaged;
        }
    }
    // A damaged page shows only when it is read. Before the login, the pages
    // everything starts from: the root of every table and index, a few pages
    // each however many years of data the file holds. Reading every page
    // (seconds on a large file after the computer started) follows the
    // login in the background. A server keeps its pages whole itself.
    Connection &c = m_dm->ADOC1;
    const auto check = c.isServer() ? c.integrityCheck(false) : c.rootCheck();
    if (!check && c.error() == Connection::Error::Busy) {
        *detail = c.errorText();
        return Fault::Busy;
    }
    if (!check || *check != QStringLiteral("ok")) {
        *detail = check ? *check : c.errorText();
        return Fault::Damaged;
    }
    return Fault::None;
}

bool Startup::reportFault(Fault fault, const QString &detail)
{
    switch (fault) {
    case Fault::None:
        return true;
    case Fault::Missing:
        Msg::error(nullptr, databaseMissingText());
        return false;
    case Fault::ReadOnly:
        Msg::error(nullptr, databaseReadOnlyText());
        return false;
    case Fault::Busy:
        // Never a restore for a lock: the file is the shop's and sound.
        Msg::error(nullptr, databaseBusyText());
        return false;
    case Fault::Version:
        // A file of a newer program, or an older one that could not be
        // upgraded, is left as it was and says so.
        Msg::error(nullptr, detail);
        return false;
    case Fault::Damaged:
        break;
    }
    TraceLog::error(databaseDamagedText(detail));
    const Msg::Answer answer = Msg::show(nullptr, {QStringLiteral("错误"), Msg::Icon::Error,
                                                   databaseDamagedText(detail), Msg::Buttons::YesNo});
    if (answer != Msg::Answer::Yes)
        return false;
    // The restore dialog checks the backup before it replaces anything and
    // keeps the damaged file beside the backups.
    m_dm->ADOC1.close();
    TFhuifu1 restore(nullptr, m_dm.get());
    restore.setBeforeLogin(true);
    return Modal::exec(restore) == QDialog::Accepted;
}

Startup::Result Startup::run()
{
    if (m_lastRunAbnormal)
        Msg::warn(nullptr, lastRunAbnormalText(m_logPath));

    auto splash = std::make_unique<TFqd1>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QElapsedTimer shown;
    shown.start();

    // The database: missing, under another key, damaged or read-only, the
    // program cannot work; the connection never creates a file in its place.
    // A restored backup is opened and checked like the file it replaced.
    QString detail;
    for (Fault fault = openDatabase(&detail); fault != Fault::None; fault = openDatabase(&detail)) {
        splash.reset();
        const bool restored = reportFault(fault, detail);
        m_dm.reset();
        if (!restored)
            return Result::DatabaseFailed;
    }
    // The splash stays up for a second in all; opening and checking the
    // database takes part of that second.
    if (splash)
        m_wait(int(std::max<qint64>(0, 1000 - shown.elapsed())));
    DM1 = m_dm.get();
    m_watch = std::make_unique<ChangeWatch>(m_dm->ADOC1, watchIntervalMs);

    m_main = std::make_unique<TFmain1>();
    m_main->setProgramFolder(m_folder);
    m_main->showNavigationChart();

    if (splash) {
        splash->hide();
        splash.reset();
    }

    // Several computers on one file over the network: said once, and the
    // program goes on.
    const QString path = m_dm->ADOC1.path();
    if (m_fsType && isNetworkFileSystem(m_fsType(path)))
        Msg::warn(nullptr, networkFileSystemText());
    announce();

    {
        TFdl1 login;
        if (Modal::exec(login) != QDialog::Accepted)
            return Result::LoginCancelled;
    }
    m_main->showMaximized();
    startFileCheck();
    return Result::Running;
}

void Startup::startFileCheck()
{
    if (m_dm->ADOC1.isServer())
        return;
    m_check = std::make_unique<FileCheck>(m_dm->ADOC1.path());
    // Delivered to the main window's thread; the main window outlives the
    // check (the destructor stops it first).
    QObject::connect(m_check.get(), &FileCheck::checked, m_main.get(),
                     [this](FileCheck::Outcome outcome, const QString &detail) {
                         switch (outcome) {
                         case FileCheck::Outcome::Damaged:
                             // Said as a window says the damage it meets, and
                             // written to the run log with the message.
                             Look::reportReadFailure(m_main.get(), detail, Connection::Error::Damaged);
                             break;
                         case FileCheck::Outcome::NotRun:
                             TraceLog::error(QStringLiteral("数据文件的检查没有做完：") + detail);
                             break;
                         case FileCheck::Outcome::Sound:
                         case FileCheck::Outcome::Stopped:
                             break;
                         }
                     });
    m_check->start(QThread::LowestPriority);
}
