#pragma once
// An answer to a browser on a connection that stays open for its next request.

#include <string>

namespace corvane {

// Rewrites the header of an answer as it was built (HTTP/1.0 with
// "Connection: close") for a connection that stays open: HTTP/1.1, where a
// connection stays unless it says otherwise, and without the close. False,
// with the answer as it was, when its header has no Content-Length, so that
// only the end of the connection could tell where its body ends.
bool keepConnectionIn(std::string& answer);

}  // namespace corvane
