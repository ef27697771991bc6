#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The bytes a Base64 text (RFC 4648, padded, on one line) stands for; null when it
// is not such a text.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

// The padded Base64 text of `bytes`, on one line.
std::string encodeBase64(std::span<const std::uint8_t> bytes);

} // namespace platform
