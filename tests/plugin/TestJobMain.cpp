// The test job library's main block: the job form's class.
#include "plugin/DLLBTCtrller.h"
#include "tests/plugin/TestJob.h"

static const rtl::TClassInfo* const formClass = SetBatchFormClass<TfrmPLGT01>();
