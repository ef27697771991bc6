/*
 * Makes a throwaway Ed25519 key pair for the tests and signs archives with it by running the
 * build's signing tool. The constructor makes a private temporary folder, writes the private key
 * there as PEM and keeps the raw public key in Base64. `sign` writes each archive into that same
 * folder and hands it, with the key file, to `runSignUpdate`. The destructor removes the folder
 * with everything in it.
 */
#include "UpdateSigning.h"

#include "Platform/Values/Base64.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <fstream>
#include <memory>

namespace testsupport {

PublisherKey::PublisherKey()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "bg-publisher-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                                  EVP_PKEY_free);
    std::array<std::uint8_t, 32> raw{};
    std::size_t length = raw.size();
    const std::unique_ptr<FILE, decltype(&fclose)> file(fopen(privateKeyFile().c_str(), "w"), fclose);
    // Any failure here leaves `publicKey_` empty; the folder, if it was made, is still removed by
    // the destructor.
    if (!key || !file || EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &length) != 1 ||
        PEM_write_PrivateKey(file.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return;
    publicKey_ = platform::encodeBase64(raw);
}

PublisherKey::~PublisherKey()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string PublisherKey::sign(const std::string& archive) const
{
    const auto file = folder_ / "archive.zip";
    std::ofstream(file, std::ios::binary) << archive;
    auto [printed, status] = runSignUpdate(file, privateKeyFile());
    if (status != 0 || printed.empty())
        return {};
    printed.pop_back(); // its newline
    return printed;
}

const PublisherKey& testPublisher()
{
    // Made once on first use and shared by every test in the process; its folder goes when the
    // process exits.
    static const PublisherKey key;
    return key;
}

std::pair<std::string, int> runSignUpdate(const std::filesystem::path& archive, const std::filesystem::path& privateKey)
{
    // Single quotes keep paths with spaces as one shell word each, and 2>&1 sends the tool's
    // errors into the same pipe so they end up in `printed`.
    const std::string command = std::string("'") + BG_SIGN_UPDATE_TOOL + "' '" + archive.string() + "' '" +
                                privateKey.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {{}, -1};
    std::string printed;
    std::array<char, 4096> buffer{};
    for (std::size_t count; (count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        printed.append(buffer.data(), count);
    const int status = ::pclose(pipe);
    // A tool ended by a signal reports -1, the same as a pipe that could not be opened.
    return {printed, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

} // namespace testsupport
