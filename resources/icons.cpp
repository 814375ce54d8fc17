#include "resources/icons.h"

#include <array>

namespace rv47 {

QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 256}) {
        icon.addFile(QStringLiteral(":/rv47/rv47-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

QString toolbarPicturePath(const QString& key) {
    // Button keys as the toolbar dispatches on them; the comparison is exact.
    static constexpr std::array kKeys = {"New",  "Open", "Save",  "Print",
                                         "Read", "Com",  "Write", "About"};
    for (const char* k : kKeys) {
        if (key == QLatin1String(k)) {
            return QStringLiteral(":/rv47/toolbar/%1.png").arg(key.toLower());
        }
    }
    return {};
}

QIcon toolbarIcon(const QString& key) {
    const QString path = toolbarPicturePath(key);
    if (path.isEmpty()) {
        return {};
    }
    // Both renders by hand: Qt looks for "@2x" files only when the
    // application's own pixel ratio is above one, not per screen.
    QIcon icon;
    icon.addFile(path, QSize(16, 16));
    icon.addFile(QString(path).replace(QLatin1String(".png"), QLatin1String("@2x.png")),
                 QSize(32, 32));
    return icon;
}

} // namespace rv47
