// Every test of this folder runs with the GUI set up on the main thread, on
// Qt's offscreen platform, as the program has it without a display.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gui.h"

namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "dialogs_tests";
        static char* argv[] = {name, nullptr};
        platform::initializeGui(argc, argv);
    }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace
