/*
 * Calls the registration function of each control unit in a fixed order, from the standard
 * controls to the tab sets; whether a repeated call repeats any work depends on each unit's own
 * function.
 */
#include "platform/vcl/CommonCtrls.h"

#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Spin.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Tabs.h"
#include "platform/vcl/TreeView.h"

namespace vcl {

void RegisterCommonCtrls() {
    RegisterStdCtrls();
    RegisterMask();
    RegisterButtons();
    RegisterComCtrls();
    RegisterExtCtrls();
    RegisterMenus();
    RegisterSpin();
    RegisterGrids();
    RegisterTreeView();
    RegisterTabs();
}

} // namespace vcl
