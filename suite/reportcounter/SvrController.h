// The interface a job's server library hands out through its export
//   extern "C" ISvrController* GetSvrController();
// Execute is the first method and takes the run parameters; a failed run raises an exception
// derived from std::exception. Release frees the object (the caller never deletes it).
#pragma once

#include "platform/ole/Variant.h"

namespace reportcounter {

class ISvrController {
public:
    // For program kind "B": [job number, company id, user id, option values, company database,
    // sub-job number, product id].
    virtual void Execute(const ole::Variant& params) = 0;
    virtual void Release() = 0;

protected:
    ~ISvrController() = default;
};

using GetSvrControllerFn = ISvrController* (*)();

} // namespace reportcounter
