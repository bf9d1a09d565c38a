// The salon program: start-up, then the main window's event loop.
#include "startup.h"

#include <QApplication>
#include <QFont>
#if __has_include("widgets/fonts.h")
#include "widgets/fonts.h"
#define SALON_HAS_FONTS 1
#endif

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("salon"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    // Chinese glyphs by name: the default fallback draws Japanese shapes.
#ifdef SALON_HAS_FONTS
    Fonts::applyApplicationFont();
#else
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
#endif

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
