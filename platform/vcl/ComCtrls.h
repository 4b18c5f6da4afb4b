// The common controls: list views, page controls with tab sheets, tool bars and status bars.
// The umbrella over their own headers for existing includers.
#pragma once

#include "platform/vcl/ListView.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/ToolBar.h"

