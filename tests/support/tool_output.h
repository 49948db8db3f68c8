#pragma once
// What a command-line tool prints, for tests that check the program
// against a tool that knows the format.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace corvane::test {

// What command prints on stdout and stderr, run by the shell; a command
// that fails fails the test.
inline std::string outputOf(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = ::pclose(pipe);
    if (status != 0) ADD_FAILURE() << command << " failed: " << output;
    return output;
}

// The SHA-256 fingerprint of a PEM certificate as the openssl tool prints it ("AB:12:...").
inline std::string opensslFingerprint(const std::string& certificateFile) {
    const std::string printed = outputOf("openssl x509 -noout -fingerprint -sha256 -in '" + certificateFile + "'");
    const std::string prefix = "sha256 Fingerprint=";
    if (printed.rfind(prefix, 0) != 0) return "not printed: " + printed;
    return printed.substr(prefix.size(), printed.find('\n') - prefix.size());
}

}  // namespace corvane::test
