/*
 * Registers one GUI application for the test binary, and gives each test a shown 400 x 300 lookup
 * form that is deleted afterwards.
 */
#include "tests/components/Fixture.h"

#include "tests/support/GuiEnvironment.h"

#include <QGuiApplication>

namespace {
[[maybe_unused]] auto* const gGui =
    testing_support::AddGuiEnvironment<QGuiApplication>("test_components");
} // namespace

ComponentsTest::ComponentsTest() {
    Form = vcl::Create<TLookupForm>(nullptr);
    Form->SetBounds(0, 0, 400, 300);
    Form->Show();
}

ComponentsTest::~ComponentsTest() {
    delete Form;
}
