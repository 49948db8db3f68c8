#pragma once
// The version check: the newest published version as the update host
// describes it in /NewestVersion.txt, and whether it counts as newer than
// this program ("1.0 Beta 2").

#include <cstdint>
#include <optional>
#include <string>

#include "update/update_host.h"

namespace corvane {

// What this program sends as the referrer of its requests to the update host.
inline constexpr const char* kProgramVersionText = "1.0 Beta 2";
inline constexpr const char* kVersionCheckerAgent = "Corvane Version Checker";
inline constexpr const char* kVersionFilePath = "/NewestVersion.txt";
// The version file is short; more than this is never read.
inline constexpr std::size_t kVersionFileLimit = 19'999;
// A check stuck on the network gives up by then, well inside the main
// window's 10 s wait for the monitor thread at shut-down.
inline constexpr unsigned kVersionCheckTimeoutMs = 5'000;

struct VersionRecord {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t beta = 0;  // 0: a final release
    std::string changes;
    std::string versionText;
};

// The value of key: everything after its first occurrence up to the next
// line feed, without any carriage return; empty when the key is absent.
std::string versionValue(const std::string& text, const std::string& key);

// The record the version file describes; missing keys give zeros and empty texts.
VersionRecord parseVersionFile(const std::string& text);

// Whether the record is offered to the user. Only a beta of 1.0 numbered
// 1 to 4, or an older one, is thrown away; a final release, beta 5 and up,
// and any higher minor or major number are offered.
bool offeredAsNewer(const VersionRecord& record);

// Fetches the version file from the host (agent, referrer, no proxy, at
// most kVersionFileLimit bytes, within kVersionCheckTimeoutMs) and returns
// its record when it is offered; empty when the host cannot be reached, the
// read fails or the version does not count as newer.
std::optional<VersionRecord> checkForNewerVersion(const HostAndPort& host);

}  // namespace corvane
