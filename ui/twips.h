#pragma once

// Window layouts are drawn in twips, 1440 to the inch (15 to a pixel at
// 96 dpi). They are turned into pixels once, with the screen's logical DPI.

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include "model/numbers.h"

namespace rv47 {

/// Pixels per twip on the primary screen.
inline double pixelsPerTwip() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return (dpi > 0 ? dpi : 96.0) / 1440.0;
}

/// A length in twips as whole pixels; a half pixel goes to the even neighbour.
inline int twips(int length) {
    return static_cast<int>(roundHalfEven(length * pixelsPerTwip()));
}

/// A rectangle given in twips (left, top, width, height) as pixels.
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

} // namespace rv47
