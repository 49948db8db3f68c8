// Linked into every test program that needs windows or fonts: the GUI is set
// up once on the main thread, on Qt's offscreen platform, as the program has
// it without a display.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gui.h"

namespace {

class OffscreenGui : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "corvane_gui_tests";
        static char* argv[] = {name, nullptr};
        platform::initializeGui(argc, argv);
    }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new OffscreenGui);

}  // namespace
