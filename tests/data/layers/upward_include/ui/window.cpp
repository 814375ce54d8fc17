// Downward includes only: no complaint about this file.
#include "link/clone_protocol.h"
#include "model/codec.h"
#include <QWidget>
