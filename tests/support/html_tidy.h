#pragma once
// HTML Tidy (Debian package "tidy", installed by tools/bootstrap.sh) over a
// page, for the tests that hold pages to it: warnings and errors both count.

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace corvane::test {

struct TidyResult {
    int ExitCode = -1;
    std::string Output;
};

inline TidyResult tidyOver(const std::string& page) {
    static std::atomic<int> pages{0};
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("corvane-page-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(pages++) + ".html");
    std::ofstream(file, std::ios::binary) << page;
    TidyResult result;
    const std::string command = "tidy -errors -quiet " + file.string() + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe != nullptr) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.Output += buffer;
        const int status = ::pclose(pipe);
        result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::remove(file);
    return result;
}

}  // namespace corvane::test
