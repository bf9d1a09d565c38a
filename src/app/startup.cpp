#include "startup.h"

#include "Udl1.h"
#include "Umain1.h"
#include "Uqd1.h"

#include "db/datamodule.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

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

Startup::Result Startup::run()
{
    auto splash = std::make_unique<TFqd1>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_wait(1000);

    // The database: missing, under another key or damaged, the program
    // cannot work; the connection never creates a file in its place.
    m_dm = std::make_unique<TDM1>(QDir(m_folder).filePath(databaseFileName()));
    if (!m_dm->isReady()) {
        // A file of a newer program, or an older one that could not be
        // upgraded, is left as it was and says so; it is not missing.
        const Connection::Error error = m_dm->ADOC1.error();
        const bool version = error == Connection::Error::TooNew || error == Connection::Error::UpgradeFailed;
        const QString text = version ? m_dm->errorText() : databaseMissingText();
        splash.reset();
        m_dm.reset();
        Msg::error(nullptr, text);
        return Result::DatabaseFailed;
    }
    DM1 = m_dm.get();

    m_main = std::make_unique<TFmain1>();
    m_main->setProgramFolder(m_folder);
    m_main->showNavigationChart();

    splash->hide();
    splash.reset();

    {
        TFdl1 login;
        if (Modal::exec(login) != QDialog::Accepted)
            return Result::LoginCancelled;
    }
    m_main->showMaximized();
    return Result::Running;
}
