// A command at the top of ui/ that reaches into one of its windows.
#include "ui/main/window.h"
