// The publisher's signing tool:
//   sign-update <release archive> <private key>
// prints on its standard output, in one line, the Base64 of the Ed25519 signature of
// the archive's bytes: the value of the "sparkle:edSignature" attribute of the
// release's enclosure in the update feed. The private key is a PEM file (as
// "openssl genpkey -algorithm ed25519" writes it) whose public key the application's
// Info.plist holds as "SUPublicEDKey", not protected by a pass phrase (the tool asks
// for none). Says why it failed in one line on its standard
// error. Exit status: 0 signed, 1 not signed, 2 the arguments make no request.
#include "Platform/Files/FileRead.h"
#include "Platform/Sparkle/SUUpdater.h"
#include "Platform/Values/Base64.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using KeyHandle = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Asked for the pass phrase of a protected key: none is given, and it is noted.
int refusePassPhrase(char*, int, int, void* asked)
{
    *static_cast<bool*>(asked) = true;
    return -1;
}

// The Ed25519 key of the PEM file at `path`; null when there is none. `protectedKey`
// tells that the file holds a key sealed by a pass phrase.
KeyHandle readPrivateKey(const std::string& path, bool& protectedKey)
{
    const std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "r"), std::fclose);
    KeyHandle key(file ? PEM_read_PrivateKey(file.get(), nullptr, refusePassPhrase, &protectedKey) : nullptr,
                  EVP_PKEY_free);
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        key.reset();
    return key;
}

std::optional<std::vector<std::uint8_t>> sign(EVP_PKEY* key, const std::vector<std::uint8_t>& archive)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::vector<std::uint8_t> signature(EVP_PKEY_get_size(key));
    std::size_t length = signature.size();
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &length, archive.data(), archive.size()) != 1)
        return std::nullopt;
    signature.resize(length);
    return signature;
}

int fail(const std::string& problem, int status)
{
    std::cerr << "sign-update: " << problem << std::endl;
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: sign-update <release archive> <private key>", 2);
    bool protectedKey = false;
    const KeyHandle key = readPrivateKey(argv[2], protectedKey);
    if (protectedKey)
        return fail(std::string("\u201c") + argv[2] +
                        "\u201d is protected by a pass phrase: sign with a copy of the key that is not", 1);
    if (!key)
        return fail(std::string("\u201c") + argv[2] + "\u201d is no Ed25519 private key in PEM form", 1);
    std::vector<std::uint8_t> archive;
    if (!platform::readWholeFile(argv[1], archive, platform::SUUpdater::maximumUpdateSize))
        return fail(std::string("\u201c") + argv[1] + "\u201d could not be read", 1);
    const auto signature = sign(key.get(), archive);
    if (!signature)
        return fail("the archive could not be signed", 1);
    std::cout << platform::encodeBase64(*signature) << std::endl;
    return 0;
}
