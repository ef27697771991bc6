#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A publisher's Ed25519 key pair made for the tests: its public key as an
// Info.plist's "SUPublicEDKey" holds it, its private key in a PEM file, and the
// signatures of archives made with it by the publisher's tool, sign-update.
class PublisherKey {
public:
    PublisherKey();
    PublisherKey(const PublisherKey&) = delete;
    PublisherKey& operator=(const PublisherKey&) = delete;
    ~PublisherKey();

    const std::string& publicKey() const { return publicKey_; }
    std::filesystem::path privateKeyFile() const { return folder_ / "private.pem"; }

    // The "sparkle:edSignature" of an archive of these bytes; empty when the tool failed.
    std::string sign(const std::string& archive) const;

private:
    std::filesystem::path folder_;
    std::string publicKey_;
};

// The key the tests' releases are signed with, unless a test makes another.
const PublisherKey& testPublisher();

// The publisher's signing tool of the build, run on `archive` with `privateKey`: what
// it printed (its standard output, then its standard error) and its exit status.
std::pair<std::string, int> runSignUpdate(const std::filesystem::path& archive, const std::filesystem::path& privateKey);

} // namespace testsupport
