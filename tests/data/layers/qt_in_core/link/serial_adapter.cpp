// The Qt adapter of the folder: Qt is its job.
#include "link/serial_adapter.h"
#include <QSerialPort>
