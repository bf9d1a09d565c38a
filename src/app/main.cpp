// The salon program: start-up, then the main window's event loop.
#include "startup.h"
#include "translations.h"

#include "widgets/fonts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("salon"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    // Chinese glyphs by name: the default fallback draws Japanese shapes.
    Fonts::applyApplicationFont();
    installQtTranslations();

    Startup startup;
    switch (startup.run()) {
    case Startup::Result::Running:
        return app.exec();
    case Startup::Result::DatabaseFailed:
        return 1;
    case Startup::Result::LoginCancelled:
        break;
    }
    return 0;
}
