#pragma once
// Serving the files of the Images folder to phones, with the neutral
// extension ".img" standing for the kind the phone accepts.

#include <string>

#include "server/parsed_request.h"

namespace corvane {

// The complete answer to an image request (header and at most 8192 bytes of
// the file), or the not-found answer. Only the path's last segment names the
// file, always looked up in programFolder's Images folder, so no path reaches
// anything outside it.
std::string imageAnswer(const ParsedRequest& request, const std::string& programFolder);

}  // namespace corvane
