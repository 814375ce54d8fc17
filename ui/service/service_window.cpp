/*
 * Centres a window on the usable area of its screen, and leaves it in place when there is no
 * screen.
 */
#include "ui/service/service_window.h"

#include <QGuiApplication>
#include <QScreen>

namespace rv47 {

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace rv47
