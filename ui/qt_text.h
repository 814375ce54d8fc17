#pragma once

// The core speaks UTF-8 std::string; the windows speak QString.

#include <QString>

#include <string>

namespace rv47 {

inline QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

inline std::string ss(const QString& text) {
    return text.toStdString();
}

} // namespace rv47
