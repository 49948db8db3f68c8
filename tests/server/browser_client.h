#pragma once
// A browser on the secure listener whose requests go straight through
// answerRequest on the secure port.

#include "request_cycle_fixture.h"
#include "tests/support/browser_client.h"

namespace corvane::testing {

inline constexpr int32_t kSecurePort = 8443;

class Browser : public BrowserClient {
public:
    explicit Browser(const ServerFixture& server)
        : BrowserClient([&server](const std::string& request) { return server.answer(request, kSecurePort); }) {}
};

}  // namespace corvane::testing
