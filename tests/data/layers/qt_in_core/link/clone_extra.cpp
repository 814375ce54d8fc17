// A plain protocol file that pulls in Qt.
#include "link/clone_protocol.h"
#include <QByteArray>
