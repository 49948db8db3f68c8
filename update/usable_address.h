#pragma once
// Which of the PC's addresses phones can reach: the first one that is not
// the broadcast address, the loopback address or in a private or
// link-local range, since a phone on the mobile network reaches none of those.

#include <cstdint>
#include <vector>

namespace corvane {

// The first usable address of the list (each in network byte order), in
// list order; 0 when none is.
uint32_t usableAddress(const std::vector<uint32_t>& addresses);

// The usable address among the addresses of the PC's host name; 0 when the
// name does not resolve or none of its addresses is usable.
uint32_t currentUsableAddress();

}  // namespace corvane
