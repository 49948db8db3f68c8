#pragma once
// The check that a downloaded installer is the vendor's: a detached Ed25519
// signature over the installer's bytes, verified against the vendor's public
// key, which is built into the program (CORVANE_UPDATE_PUBLIC_KEY at
// configure time; README says how to make a key pair and sign).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

using UpdateKey = std::array<uint8_t, 32>;
inline constexpr std::size_t kUpdateSignatureBytes = 64;

// The raw key from its 64 hexadecimal digits (either case); empty for any other text.
std::optional<UpdateKey> parseUpdateKey(std::string_view hex);

// The key every download is checked against.
const UpdateKey& vendorUpdateKey();

// Whether signature (the 64 raw bytes Ed25519 gives) signs bytes under key.
bool updateSignatureVerifies(std::string_view bytes, std::string_view signature, const UpdateKey& key);

}  // namespace corvane
