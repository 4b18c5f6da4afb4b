// A Qt application for the length of a test program (offscreen unless QT_QPA_PLATFORM says
// otherwise): text needs Qt's fonts, views need widgets. Header only; the program links Qt.
// What the program needs once the application exists (installing views, registering classes
// and resources) runs after it is made.
#pragma once

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace testing_support {

template <class App> class TGuiEnvironment : public ::testing::Environment {
public:
    explicit TGuiEnvironment(std::string name, std::function<void()> then = {})
        : FName(std::move(name)), FThen(std::move(then)) {}
    void SetUp() override {
        if (!QCoreApplication::instance()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            FArgv[0] = FName.data();
            FApp = std::make_unique<App>(FArgc, FArgv);
        }
        if (FThen) FThen();
    }
    void TearDown() override { FApp.reset(); }

private:
    std::string FName;
    std::function<void()> FThen;
    int FArgc = 1;
    char* FArgv[2] = {nullptr, nullptr};
    std::unique_ptr<App> FApp;
};

// Adds the environment to the program: AddGuiEnvironment<QApplication>("test_x"), or with what
// to do once the application exists: AddGuiEnvironment<QApplication>("test_x", [] { ... }).
template <class App>
::testing::Environment* AddGuiEnvironment(const char* name, std::function<void()> then = {}) {
    return ::testing::AddGlobalTestEnvironment(new TGuiEnvironment<App>(name, std::move(then)));
}

} // namespace testing_support
