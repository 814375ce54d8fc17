// A model file that reaches up into the windows.
#include "model/codec.h"
#include "ui/prompts.h"
