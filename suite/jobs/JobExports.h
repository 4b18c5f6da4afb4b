// The exports of WODB57S.so besides the report counter's GetSvrController
// (suite/reportcounter/SvrController.h).
#pragma once

#include "suite/reportcounter/SvrController.h"

#include <string>

#define JOBS_EXPORT __attribute__((visibility("default")))

namespace jobs {

// extern "C" void ConfirmWriteOff(const ole::Variant& params, std::string* message)
// params: [company id, user id, company database ("" : the company's, from KTRMB), document
// type, document number]. Confirms the pending write-off in the installation's database and
// puts what it did into *message; raises (std::exception) when it is refused or fails, with
// nothing changed.
using ConfirmWriteOffFn = void (*)(const ole::Variant& params, std::string* message);

} // namespace jobs
