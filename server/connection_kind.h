#pragma once
// The kinds of user data the program puts on a connection record. The kind
// is the first field of every kind's record, so that a notification's
// handler can tell them apart before it knows which record it holds.

#include <cstdint>

namespace corvane {

namespace ConnectionKind {
enum : int32_t { PhoneRequest = 1, UpdateDownload = 2 };
}

// The kind of a record's user data; 0 when it has none.
inline int32_t connectionKind(const void* userData) {
    return userData != nullptr ? *static_cast<const int32_t*>(userData) : 0;
}

}  // namespace corvane
