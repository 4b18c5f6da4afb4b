// Text is measured and drawn with Qt's fonts, which need a GUI application (offscreen here);
// the view tests need widgets, so it is a QApplication.
#include "tests/support/GuiEnvironment.h"

#include <QApplication>

namespace {

[[maybe_unused]] auto* const gGui =
    testing_support::AddGuiEnvironment<QApplication>("test_vcl_ctrls");

} // namespace
