#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

// The Info.plist key of a bundle's publisher key: the Base64 of a raw 32-byte
// Ed25519 public key.
inline constexpr const char* publicEDKeyInfoKey = "SUPublicEDKey";

// Why `archive` is not a release of the publisher whose key is `publicKey` (as the
// Info.plist holds it), given `signature` (the Base64 of the 64-byte Ed25519 signature
// of the archive's bytes, as a feed's enclosure holds it); none when it is. A missing
// key or signature is a reason too.
std::optional<std::string> releaseSignatureProblem(std::span<const std::uint8_t> archive, const std::string& publicKey,
                                                   const std::string& signature);

} // namespace platform
