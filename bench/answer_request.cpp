// The request path on its own: a phone known by its cookie asks for the main
// menu, as bench/phone_load's load tool asks for it, against the program as it
// starts from the load measurement's settings file with the load
// measurement's menu plug-ins. Reports the time per request and the heap
// allocations per request.
//
//     build/bench/answer_request_bench

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/allocation_count.h"
#include "bench/fixtures/bench_settings_text.h"
#include "menu/plugin_loader.h"
#include "server/held_answers.h"
#include "server/login_throttle.h"
#include "server/request_cycle.h"
#include "settings/settings_file.h"

namespace corvane {
namespace {

constexpr const char* kCookie = "5f1c0a6e2b7d4e39a8c1f0b2d3e4a5b6c7d8e9f0";
constexpr const char* kAgent = "BenchPhone/1.0 (WAP 1.1)";
constexpr const char* kPort = "8080";

// What the load tool sends for every request.
std::string loadToolRequest() {
    return std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1:") + kPort + "\r\nCookie: ID10=" + kCookie +
           "\r\nUser-Agent: " + kAgent + "\r\nAccept: text/vnd.wap.wml\r\nConnection: close\r\n\r\n";
}

std::string folderOfExecutable() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

// The program's state after start-up: the settings file read into a folder of
// its own, the bench menu plug-ins beside this executable bound.
struct Program {
    std::string Folder;
    LoadedPlugins Plugins;
    std::vector<UserRecord> Users;
    UserRecord SingleUser;
    PreferenceGroup ProgramGroup;
    HeldAnswers Held;
    LoginThrottle Throttle;
    ConnectionRecord Connection{};

    Program() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
        Folder = pattern;
        std::ofstream(Folder + "/" + kSettingsFileName, std::ios::binary)
            << bench::benchSettingsText(kPort, kCookie, kAgent);
        Plugins = loadPlugins(folderOfExecutable());
        if (Plugins.Menus.empty()) throw std::runtime_error("no bench menu plug-ins beside the executable");
        ProgramGroup.ID = kProgramGroupId;
        const SettingsHost host{Folder, "", Users, SingleUser, ProgramGroup, Plugins.Menus};
        std::optional<LoadedSettings> loaded = loadSettings(host);
        if (!loaded || loaded->Damage) throw std::runtime_error("the bench settings did not load");
        for (PreferenceGroup& group : loaded->Groups) {
            if (group.ID == kProgramGroupId) ProgramGroup.Preferences = group.Preferences;
        }
        Connection.peerAddress = "127.0.0.1";
        Connection.localAddress = "127.0.0.1";
        Connection.peerHost = "127.0.0.1";
        Connection.port = 8080;
    }
    ~Program() {
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    ServerContext context() {
        ServerContext context;
        context.ProgramFolder = Folder;
        context.Menus = &Plugins.Menus;
        context.Users = &Users;
        context.SingleUser = &SingleUser;
        context.ProgramGroup = &ProgramGroup;
        context.Held = &Held;
        context.Throttle = &Throttle;
        return context;
    }
};

Program& program() {
    static Program instance;
    return instance;
}

void reportAllocations(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs/request"] = benchmark::Counter(
        static_cast<double>(bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
}

// answerRequest: parsing, recognition and the main menu deck with its header.
void answerRequestForKnownPhone(benchmark::State& state) {
    Program& p = program();
    const ServerContext context = p.context();
    const std::string request = loadToolRequest();
    const std::string first = answerRequest(context, request, p.Connection);
    if (first.rfind("HTTP/1.0 200 OK\r\n", 0) != 0 || first.find("Log out bench") == std::string::npos) {
        state.SkipWithError("the phone was not answered with its main menu");
        return;
    }
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(answerRequest(context, request, p.Connection));
    reportAllocations(state, before);
}
BENCHMARK(answerRequestForKnownPhone);

// What the main window does for one WM_CONN_DATA of a whole request: the
// connection's fresh request state, the bytes as the plug-in hands them over,
// the answer (no plug-in sends it here) and the release of the state.
void connectionDataForKnownPhone(benchmark::State& state) {
    Program& p = program();
    const ServerContext context = p.context();
    const std::string request = loadToolRequest();
    std::vector<char> block(sizeof(uint16_t) + request.size());
    const auto count = static_cast<uint16_t>(request.size());
    std::memcpy(block.data(), &count, sizeof count);
    std::memcpy(block.data() + sizeof count, request.data(), request.size());
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        ConnectionRecord connection = p.Connection;
        onConnectionAccepted(&connection);
        onConnectionData(context, block.data(), &connection);
        sendDueAnswers(context);
        connection.release(connection.userData);
    }
    reportAllocations(state, before);
}
BENCHMARK(connectionDataForKnownPhone);

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
