// The pickers' tests: a scripted responder standing in for the user of a modal run, and keys
// delivered as a control receives them (the form's key preview first).
#pragma once

#include "platform/vcl/Forms.h"

#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace picker_test {

constexpr uint16_t kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24;

inline void Key(vcl::TWinControl* control, uint16_t key, vcl::TShiftState shift = {}) {
    control->DoKeyDown(key, shift);
}

inline void Char(vcl::TWinControl* control, char32_t ch) {
    control->DoKeyPress(ch);
}

// Headless: no views, the responder acts in the modal run through the given function.
class HeadlessPicker : public ::testing::Test {
protected:
    void SetUp() override {
        FViews = vcl::ViewsEnabled();
        vcl::SetViewsEnabled(false);
    }
    void TearDown() override { vcl::SetViewsEnabled(FViews); }
    template <class Form> void OnModal(std::function<void(Form&)> act) {
        Dialogs.R->Modal = [act](vcl::TCustomForm& form) {
            auto* f = dynamic_cast<Form*>(&form);
            ASSERT_NE(f, nullptr) << "another form ran modally: " << form.ClassName();
            act(*f);
        };
    }
    testing_support::ScriptedDialogs Dialogs;

private:
    bool FViews = false;
};

} // namespace picker_test
