// A window that uses the top of ui/: no complaint about this file.
#include "ui/commands.h"
