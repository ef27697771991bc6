/*
 * Converts between bytes and padded one-line Base64 through OpenSSL's block coders, which write
 * and accept no line breaks.
 */
#include "Platform/Values/Base64.h"

#include <openssl/evp.h>

#include <climits>

namespace platform {

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text)
{
    // OpenSSL takes an int length, and a text not made of whole four-character groups is refused.
    if (text.size() % 4 != 0 || text.size() > INT_MAX)
        return std::nullopt;
    std::vector<std::uint8_t> decoded(text.size() / 4 * 3);
    const int length = EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes, so up to two trailing '=' are taken off;
    // "QQ==" gives length 3, less 2, one byte.
    std::size_t padding = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it)
        ++padding;
    decoded.resize(static_cast<std::size_t>(length) - padding);
    return decoded;
}

std::string encodeBase64(std::span<const std::uint8_t> bytes)
{
    // Four characters per started group of three, plus the NUL EVP_EncodeBlock writes; 4 bytes
    // need 8 + 1.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace platform
