#pragma once

// The program's font: one that shows Chinese as well as Latin text, in the
// point size a window asks for. Where none of the named faces is installed,
// the platform's own fallback picks a font for the Chinese characters.

#include <QApplication>
#include <QFont>
#include <QStringList>

namespace rv47 {

inline QFont programFont(double points) {
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("PingFang SC"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC"), font.family()});
    font.setPointSizeF(points);
    return font;
}

} // namespace rv47
