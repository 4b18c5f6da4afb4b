// ReportCounterS.so: the report counter as an in-process server library. CreateOleObject finds
// it through the registry file; every object of the process shares one queue store, and the
// process's runner of the queue (docs/reportcounter.md, "In-process host").
#include "suite/reportcounter/ReportCounter.h"

extern "C" __attribute__((visibility("default"))) ole::IDispatch*
CreateAutomationObject(const char*) {
    using namespace reportcounter;
    return NewInProcessCounter(ConfigFromInstallation());
}
