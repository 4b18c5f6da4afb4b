// A Qt application for the length of a test program (offscreen unless QT_QPA_PLATFORM says
// otherwise): text needs Qt's fonts, views need widgets. Header only; the program links Qt.
#pragma once

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testing_support {

template <class App> class TGuiEnvironment : public ::testing::Environment {
public:
    explicit TGuiEnvironment(std::string name) : FName(std::move(name)) {}
    void SetUp() override {
        if (QCoreApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        FArgv[0] = FName.data();
        FApp = std::make_unique<App>(FArgc, FArgv);
    }
    void TearDown() override { FApp.reset(); }

private:
    std::string FName;
    int FArgc = 1;
    char* FArgv[2] = {nullptr, nullptr};
    std::unique_ptr<App> FApp;
};

// Adds the environment to the program: AddGuiEnvironment<QApplication>("test_x").
template <class App>::testing::Environment* AddGuiEnvironment(const char* name) {
    return ::testing::AddGlobalTestEnvironment(new TGuiEnvironment<App>(name));
}

} // namespace testing_support
