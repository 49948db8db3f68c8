/*
 * Fetches the update host's version file and turns it into a record, or into nothing when there is
 * no update to offer. checkForNewerVersion drives the rest: one HTTP GET, then parseVersionFile,
 * which picks out each field through versionValue, then offeredAsNewer as the last gate. No state
 * is kept between calls.
 */
#include "update/version_check.h"

#include <algorithm>

#include "platform/http_get.h"
#include "settings/atoi32.h"

namespace corvane {

std::string versionValue(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size();
    const std::size_t end = text.find('\n', start);
    // Without a line feed after the key, the value runs to the end of the text.
    std::string value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::erase(value, '\r');
    return value;
}

VersionRecord parseVersionFile(const std::string& text) {
    // The text ends at its first NUL, as the text the read was terminated into did.
    const std::string terminated = text.substr(0, text.find('\0'));
    VersionRecord record;
    record.major = atoi32(versionValue(terminated, "VersionMajor: "));
    record.minor = atoi32(versionValue(terminated, "VersionMinor: "));
    record.beta = atoi32(versionValue(terminated, "VersionBeta: "));
    record.changes = versionValue(terminated, "Changes: ");
    record.versionText = versionValue(terminated, "VersionText: ");
    return record;
}

bool offeredAsNewer(const VersionRecord& record) {
    // The beta threshold is 4, not this program's own beta number.
    const bool earlyBeta = record.beta != 0 && record.beta <= 4;
    // 1.0 beta 4 gives false; 1.0 beta 5, 1.1 beta 2 and 1.0 with beta 0 give true.
    return !(earlyBeta && record.minor <= 0 && record.major <= 1);
}

std::optional<VersionRecord> checkForNewerVersion(const HostAndPort& host) {
    platform::HttpGetRequest request;
    request.agent = kVersionCheckerAgent;
    request.host = host.host;
    request.port = host.port;
    request.path = kVersionFilePath;
    request.referrer = kProgramVersionText;
    request.maxBytes = kVersionFileLimit;
    request.timeoutMs = kVersionCheckTimeoutMs;
    const platform::HttpGetResult answer = platform::httpGet(request);
    // No answer and a version not offered both return nullopt, so the caller cannot tell them
    // apart.
    if (!answer.answered) return std::nullopt;
    VersionRecord record = parseVersionFile(answer.body);
    if (!offeredAsNewer(record)) return std::nullopt;
    return record;
}

}  // namespace corvane
