// A name lookup of the connection plug-in outlives the plug-in: the program
// deletes and unloads it at its end whatever lookups still run, and the
// process must come through their ends. A program of its own, so that no
// other handle keeps the library loaded.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "connection_plugin_abi.h"
#include "platform/dynamic_library.h"
#include "platform/message_loop.h"
#include "platform/window_registry.h"

namespace {

// The threads of this process now.
int threadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return -1;
}

TEST(ConnectionUnload, LookupsStillUnderWayWhenThePluginIsUnloadedEndUnharmed) {
    platform::initialize();
    const platform::Hwnd window = platform::createMessageWindow(
        [](platform::Hwnd, platform::UINT, platform::WPARAM, platform::LPARAM) { return platform::LRESULT{0}; });
    const int before = threadCount();
    for (int round = 0; round < 20; ++round) {
        const platform::LibraryHandle library = platform::loadLibrary(CONNECTION_PLUGIN);
        ASSERT_NE(library, nullptr) << platform::lastLibraryError();
        const auto connect = platform::findExportAs<ConnectProc>(library, "Connect");
        const auto destroy = platform::findExportAs<DeleteProc>(library, "Delete");
        ASSERT_NE(connect, nullptr);
        ASSERT_NE(destroy, nullptr);
        // Resolved from the hosts file, each takes a little while on its thread.
        for (int i = 0; i < 5; ++i) connect("localhost", 9, static_cast<CvHandle>(window), 1);
        destroy();
        platform::unloadLibrary(library);
    }
    // Every lookup thread runs to its end, after its library was unloaded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (threadCount() > before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(threadCount(), before);
    platform::destroyWindow(window);
}

}  // namespace
