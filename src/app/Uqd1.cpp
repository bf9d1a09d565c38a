/*
 * Makes a frameless 498×356 splash window whose picture label fills it and scales the splash image
 * to that size; when a primary screen exists, the window is centred in that screen's available
 * area.
 */
#include "Uqd1.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TFqd1::TFqd1(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFqd1"));
    setFixedSize(498, 356);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(rect());
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap(QStringLiteral(":/images/splash.jpg")));
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        move(desk.center() - rect().center());
    }
}
