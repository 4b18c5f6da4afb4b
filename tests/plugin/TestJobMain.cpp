// The test job library's main block: the job form's class.
#include "plugin/DLLBTCtrller.h"
#include "tests/plugin/TestJob.h"

#include "platform/win/FileVersion.h"

ORVANE_FILE_VERSION("1.0.0.0")

static const rtl::TClassInfo* const formClass = SetBatchFormClass<TfrmPLGT01>();
