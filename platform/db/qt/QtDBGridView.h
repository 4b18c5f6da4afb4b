// The Qt view of the grid package's data grid (GUI processes only).
#pragma once

namespace db::qt {

// Registers the view of TwwDBGrid (done at load time as well; safe to call again).
void RegisterDBGridViews();

} // namespace db::qt
