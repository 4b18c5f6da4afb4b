// The Qt views of the grid package's data grid and mapped combo box (GUI processes only).
#pragma once

namespace db::qt {

// Registers the views of TwwDBGrid and TwwDBComboBox (done at load time as well; safe to call
// again).
void RegisterDBGridViews();

} // namespace db::qt
