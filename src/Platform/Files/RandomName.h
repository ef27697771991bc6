#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The random part of the private names the programs give their own entries beside
// the user's: six letters or digits.
inline constexpr std::size_t randomNameSuffixLength = 6;
inline constexpr std::string_view randomNameSuffixLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string randomNameSuffix();

} // namespace platform
