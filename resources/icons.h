#pragma once

// The program icon and the toolbar pictures, compiled into the program from
// resources/resources.qrc. Resource paths:
//   :/rv47/rv47.svg                     scalable program icon
//   :/rv47/rv47-16.png ... rv47-256.png program icon at 16, 32, 48 and 256 px
//   :/rv47/toolbar/<name>.png           16 x 16 toolbar pictures, <name> one of
//                                       new open save print read com write about
//   :/rv47/toolbar/<name>@2x.png        the same at 32 x 32, for screens scaled by two

#include <QIcon>
#include <QString>

namespace rv47 {

/// The program icon with all its rendered sizes, for window icons and the about box.
QIcon programIcon();

/// Resource path of a toolbar picture, by the button's key ("New", "Open", "Save",
/// "Print", "Read", "Com", "Write", "About"); empty for any other key.
QString toolbarPicturePath(const QString& key);

/// The toolbar picture of a button key, with its 16 and 32 px renders; a null
/// icon for an unknown key.
QIcon toolbarIcon(const QString& key);

} // namespace rv47
