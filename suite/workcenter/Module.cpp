// RanvelWorkCenter.so: the work center as an in-process server library, found by
// CreateOleObject through the registry file. The pickers it shows (LookupWindows.h) come from
// the hosting program, which links and exports them (docs/workcenter.md).
#include "suite/workcenter/WorkCenter.h"

extern "C" __attribute__((visibility("default"))) ole::IDispatch*
CreateAutomationObject(const char*) {
    return workcenter::NewManager(workcenter::ConfigFromInstallation());
}
