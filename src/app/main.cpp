// The salon program: start-up, then the main window's event loop.
#include "startup.h"
#include "translations.h"

#include "admin/databasesetting.h"
#include "core/shopfolder.h"
#include "core/tracelog.h"
#include "db/connection.h"
#include "widgets/fonts.h"
#include "widgets/msg.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("salon"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    // Chinese glyphs by name: the default fallback draws Japanese shapes.
    Fonts::applyApplicationFont();
    installQtTranslations();

    // "--database postgresql://host/db?user=…": this computer works on the
    // shop's database on a server instead of the file in its folder (the
    // password comes from the user's ~/.pgpass, never from the command line).
    QString source;
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--database"));
    if (at > 0 && at + 1 < args.size())
        source = args.at(at + 1);

    // Else the setting of 系统 → 数据库设置, kept in the shop's folder.
    const QString shop = ShopFolder::path();
    if (source.isEmpty())
        source = DatabaseSetting::read(shop);

    // The shop's folder: made ready on the first start (a new shop gets its
    // database file there, unless it works on a server, and its templates).
    QString error;
    ShopFolder::CreateDatabase createFile;
    if (source.isEmpty())
        createFile = &Connection::createDatabase;
    if (!ShopFolder::prepare(shop, ShopFolder::dataFolder(), createFile, &error)) {
        Msg::error(nullptr, error);
        return 1;
    }

    // The run log in the shop's folder: errors, database failures and a
    // backtrace should the program end unexpectedly.
    const TraceLog::Start trace = TraceLog::start(shop);
    TraceLog::installCrashHandlers();

    int code = 0;
    {
        Startup startup(shop);
        startup.setDatabaseSource(source);
        startup.setLastRun(trace.lastRunAbnormal, trace.logPath);
        switch (startup.run()) {
        case Startup::Result::Running:
            code = app.exec();
            break;
        case Startup::Result::DatabaseFailed:
            code = 1;
            break;
        case Startup::Result::LoginCancelled:
            break;
        }
    }
    TraceLog::finish();
    return code;
}
