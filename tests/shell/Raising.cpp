// A plug-in whose library never sets its controller class: GetController raises the internal
// error.
#include "plugin/DLLFunc.h"
