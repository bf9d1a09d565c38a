#include "startup.h"

#include "Udl1.h"
#include "Umain1.h"
#include "Uqd1.h"

#include "admin/Uhuifu1.h"
#include "core/tracelog.h"
#include "db/changes.h"
#include "db/datamodule.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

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
    : m_folder(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder), m_wait(waitPainting)
{
    initResources();
}

Startup::~Startup()
{
    m_main.reset();
    m_watch.reset();
    if (DM1 == m_dm.get())
        DM1 = nullptr;
    m_dm.reset();
}

QString Startup::databaseFileName()
{
    return QStringLiteral("REDIrid1.mdb");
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
    m_dm = std::make_unique<TDM1>(QDir(m_folder).filePath(databaseFileName()));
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
        default:
            // Another key, a damaged page, a file without the shop's tables.
            return Fault::Damaged;
        }
    }
    // A damaged page shows only when it is read: read them all now, before
    // the shop works on the file (and takes a damaged list for an empty one).
    const auto check = m_dm->ADOC1.scalar(QStringLiteral("PRAGMA quick_check"));
    if (!check || check->toText() != QStringLiteral("ok")) {
        *detail = check ? check->toText() : m_dm->ADOC1.errorText();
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
    // The splash stays up for a second in all; reading a large file through
    // takes part of that second.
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

    {
        TFdl1 login;
        if (Modal::exec(login) != QDialog::Accepted)
            return Result::LoginCancelled;
    }
    m_main->showMaximized();
    return Result::Running;
}
