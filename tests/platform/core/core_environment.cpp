// Every test of this folder runs with the message core set up on the main
// thread, as the program has it.

#include <gtest/gtest.h>

#include "platform/message_loop.h"

namespace {

class MessageCoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override { platform::initialize(); }
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new MessageCoreEnvironment);

}  // namespace
