/*
 * Decides whether archive bytes carry a valid Ed25519 signature made with the publisher key from
 * the installed Info.plist, using OpenSSL. releaseSignatureProblem checks in a fixed order: the
 * key is present, then decodes to 32 bytes and loads, then the signature is present, then decodes
 * to 64 bytes, then verifies. It returns the reason of the first check that fails.
 */
#include "Platform/Sparkle/ReleaseSignature.h"

#include "Platform/Values/Base64.h"

#include <openssl/evp.h>

#include <memory>

namespace platform {

namespace {

// In Base64, 32 bytes take 44 characters ending in one '=', and 64 bytes take 88 characters ending
// in "==".
constexpr std::size_t publicKeySize = 32;
constexpr std::size_t signatureSize = 64;

using KeyHandle = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

KeyHandle publisherKey(const std::string& text)
{
    const auto raw = decodeBase64(text);
    if (!raw || raw->size() != publicKeySize)
        return {nullptr, EVP_PKEY_free};
    // EVP_PKEY_new_raw_public_key gives null for bytes it cannot load, so callers test the handle
    // rather than the size alone.
    return {EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size()), EVP_PKEY_free};
}

bool verifies(EVP_PKEY* key, std::span<const std::uint8_t> signature, std::span<const std::uint8_t> archive)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // OpenSSL verifies Ed25519 in one shot: the init takes no digest, and EVP_DigestVerify is
    // given the whole message at once, so the archive must be wholly in memory.
    return context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) == 1 &&
           EVP_DigestVerify(context.get(), signature.data(), signature.size(), archive.data(), archive.size()) == 1;
}

} // namespace

std::optional<std::string> releaseSignatureProblem(std::span<const std::uint8_t> archive, const std::string& publicKey,
                                                   const std::string& signature)
{
    // The key is checked before the signature, so an unsigned release for an application that
    // names no key is reported as having no key.
    if (publicKey.empty())
        return std::string("the installed application names no publisher\u2019s key (") + publicEDKeyInfoKey + ")";
    const KeyHandle key = publisherKey(publicKey);
    if (!key)
        return std::string("the installed application\u2019s ") + publicEDKeyInfoKey + " is no Ed25519 public key";
    if (signature.empty())
        return "the release is not signed";
    const auto signatureBytes = decodeBase64(signature);
    if (!signatureBytes || signatureBytes->size() != signatureSize)
        return "the release\u2019s signature is no Ed25519 signature";
    if (!verifies(key.get(), *signatureBytes, archive))
        return "the release is not signed by the application\u2019s publisher";
    return std::nullopt;
}

} // namespace platform
