// The library's entry: GetController and the class reference it creates controllers from.
#pragma once

#include "plugin/DLLBaseCtrller.h"

#include <string_view>

// A class reference to a controller class: makes a new instance with every field zero or
// unassigned. The controller module sets it while the library initialises.
using TDLLControllerClass = TDLLBaseController* (*)();
extern TDLLControllerClass DLLControllerClass;

// The text of the error raised when a class reference was never set: "KTR DLL Internal Error :",
// CR, then Not Assign "<name>" varible (the spelling the shells' logs have always carried).
std::string NotAssignedMessage(std::string_view referenceName);

extern "C" __attribute__((visibility("default"))) TDLLBaseController* GetController();
