/*
 * Runs the sign-update tool on a freshly planted archive and checks its output against the built
 * application. A signature made with the development key must verify under the public key stored
 * in the bundle's info dictionary, and the private key's text must appear in no file of the
 * bundle. A second test gives the tool a file that is not a key, a missing archive and a
 * pass-phrase-protected key made by openssl. Each of these must end with status 1 and one prefixed
 * message.
 */
#include "Platform/Bundle/Bundle.h"
#include "Platform/Sparkle/ReleaseSignature.h"
#include "Platform/Tools/ToolProcess.h"
#include "TestRoot.h"
#include "UpdateSigning.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using SignUpdate = testsupport::PlatformRootTest;

// The build's own key pair serves the tests and the demo: what the publisher's tool
// signs with the development private key verifies against the built application's
// key, and no file of the bundles holds the private key.
TEST_F(SignUpdate, TheDevelopmentKeySignsWhatTheBuiltApplicationAccepts)
{
    // The key path is fixed at build time; when it names no file, the build signs with a
    // publisher's key and there is no development pair to check.
    if (!fs::exists(BG_DEVELOPMENT_SIGNING_KEY))
        GTEST_SKIP() << "the build names a publisher's key: it made no development key pair";
    const std::string bytes = "PK\x03\x04 a release";
    const fs::path archive = testsupport::plantFile(testsupport::platformRootFolder() / "release.zip", bytes);
    const auto [printed, status] = testsupport::runSignUpdate(archive, BG_DEVELOPMENT_SIGNING_KEY);
    ASSERT_EQ(status, 0) << printed;
    // The printed signature must end in a newline, which the call below cuts off, so only the bare
    // signature is verified.
    ASSERT_TRUE(printed.ends_with("\n"));
    const platform::Bundle built(BG_APP_BUNDLE);
    const platform::Value* key = built.objectForInfoDictionaryKey(platform::publicEDKeyInfoKey);
    ASSERT_TRUE(key && key->asText());
    const std::vector<std::uint8_t> archiveBytes(bytes.begin(), bytes.end());
    // A nullopt result means the signature was found sound for exactly these archive bytes under
    // the bundle's public key.
    EXPECT_EQ(platform::releaseSignatureProblem(archiveBytes, *key->asText(), printed.substr(0, printed.size() - 1)),
              std::nullopt);
    const std::string privateKey = testsupport::readFileText(BG_DEVELOPMENT_SIGNING_KEY);
    for (const auto& entry : fs::recursive_directory_iterator(BG_APP_BUNDLE)) {
        const std::string contents = entry.is_regular_file() ? testsupport::readFileText(entry.path()) : "";
        EXPECT_EQ(contents.find(privateKey), std::string::npos) << "the private key is in " << entry.path();
    }
}

// What it cannot sign is said in one line on the standard error.
TEST_F(SignUpdate, SaysWhyItCannotSign)
{
    const fs::path archive = testsupport::plantFile(testsupport::platformRootFolder() / "release.zip", "zip");
    const fs::path notAKey = testsupport::plantFile(testsupport::platformRootFolder() / "key.pem", "not a key");
    const fs::path missing = testsupport::platformRootFolder() / "missing.zip";
    const auto& key = testsupport::testPublisher().privateKeyFile();
    const fs::path sealed = testsupport::platformRootFolder() / "sealed.pem";
    // openssl writes a real Ed25519 key encrypted under a pass phrase, so the tool meets a valid
    // PEM key that it cannot open.
    auto sealing = platform::ToolProcess::launch("/usr/bin/openssl",
                                                 {"genpkey", "-algorithm", "ed25519", "-aes-256-cbc", "-pass",
                                                  "pass:secret", "-out", sealed.string()},
                                                 platform::ToolProcess::Capture::Nothing);
    ASSERT_TRUE(sealing);
    ASSERT_EQ(sealing->waitForExit(), 0);
    struct Case {
        fs::path archive;
        fs::path key;
        std::string said;
    };
    const Case cases[] = {
        {archive, notAKey, "\u201c" + notAKey.string() + "\u201d is no Ed25519 private key in PEM form"},
        {missing, key, "\u201c" + missing.string() + "\u201d could not be read"},
        {archive, sealed,
         "\u201c" + sealed.string() + "\u201d is protected by a pass phrase: sign with a copy of the key that is not"},
    };
    for (const Case& each : cases) {
        const auto [printed, status] = testsupport::runSignUpdate(each.archive, each.key);
        EXPECT_EQ(status, 1);
        // Failure output is the tool name, a colon and the reason, with curly quotes around the
        // path, ending in one newline.
        EXPECT_EQ(printed, "sign-update: " + each.said + "\n");
    }
}

} // namespace
