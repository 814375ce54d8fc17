#pragma once

// Small helpers the three service windows share.

#include "ui/qt_text.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <string>

namespace rv47 {

/// Text colour of the grids' fixed labels.
inline const QColor kLabelColour(19, 58, 149);
/// Background of a tuning value typed as 0.
inline const QColor kMarkedZeroColour(255, 0, 0);

/// Moves a top-level window with the given client size to the middle of its screen.
void centreOnScreen(QWidget* window);

/// Title-bar buttons of the service windows: close only, no minimize or maximize.
inline constexpr Qt::WindowFlags kServiceWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint;

} // namespace rv47
