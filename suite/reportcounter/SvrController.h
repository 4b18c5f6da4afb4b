// The interface a job's server library hands out through its export
//   extern "C" ISvrController* GetSvrController();
// Execute is the first method and takes the run parameters; a failed run raises an exception
// derived from std::exception, one that succeeded may say what it did through RunMessage.
// Release frees the object (the caller never deletes it).
#pragma once

#include "platform/ole/Variant.h"

#include <string>

namespace reportcounter {

class ISvrController {
public:
    // For program kind "B": [job number, company id, user id, option values, company database,
    // sub-job number, product id].
    virtual void Execute(const ole::Variant& params) = 0;
    virtual void Release() = 0;
    // What a run that succeeded has to report (what it wrote, what it passed over); the runner
    // records it as the run's message. Libraries without anything to say keep this one.
    virtual std::string RunMessage() const { return {}; }

protected:
    ~ISvrController() = default;
};

using GetSvrControllerFn = ISvrController* (*)();

} // namespace reportcounter
