/*
 * Calls StaticClassInfo for each of the six common-control classes, only on the first call,
 * through a function-local static; later calls do nothing.
 */
#include "platform/vcl/ComCtrls.h"

namespace vcl {

void RegisterComCtrls() {
    static const bool done = [] {
        for (const TClassInfo* c :
             {&TListView::StaticClassInfo(), &TPageControl::StaticClassInfo(),
              &TTabSheet::StaticClassInfo(), &TToolBar::StaticClassInfo(),
              &TToolButton::StaticClassInfo(), &TStatusBar::StaticClassInfo()})
            (void)c;
        return true;
    }();
    (void)done;
}

} // namespace vcl
