#pragma once

#include "Platform/Tools/ToolProcess.h"
#include "Platform/Values/PropertyList.h"
#include "TestRoot.h"
#include "UpdateSigning.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Bundles of a small updatable application and zipped releases of them.
namespace releases {

inline constexpr const char* identifier = "com.example.updatable";

// A bundle of `identifier` at `version`, whose executable says "release <version>",
// holding the test publisher's key unless `publicKey` names another (empty: none).
inline void writeBundle(const std::filesystem::path& bundle, const std::string& version, const std::string& feed,
                        const std::string& bundleIdentifier = identifier,
                        const std::string& publicKey = testsupport::testPublisher().publicKey())
{
    platform::Dictionary info{{"CFBundleIdentifier", bundleIdentifier}, {"CFBundleVersion", version},
                              {"CFBundleExecutable", "Updatable"}};
    if (!feed.empty())
        info["SUFeedURL"] = feed;
    if (!publicKey.empty())
        info["SUPublicEDKey"] = publicKey;
    std::filesystem::create_directories(bundle / "Contents/MacOS");
    ASSERT_TRUE(platform::writePropertyListFile((bundle / "Contents/Info.plist").string(), info));
    testsupport::plantFile(bundle / "Contents/MacOS/Updatable", "release " + version);
    std::filesystem::permissions(bundle / "Contents/MacOS/Updatable", std::filesystem::perms(0755));
}

// The zip of the entry `name` of `folder` (links zipped as links), as bytes.
inline std::string zipped(const std::filesystem::path& folder, const std::string& name)
{
    auto zip = platform::ToolProcess::launch(
        "/bin/sh", {"-c", "cd \"$1\" && rm -f r.zip && zip -q -r -y r.zip \"$2\"", "sh", folder.string(), name},
        platform::ToolProcess::Capture::Nothing);
    EXPECT_TRUE(zip && zip->waitForExit() == 0);
    const std::string bytes = testsupport::readFileText(folder / "r.zip");
    std::filesystem::remove(folder / "r.zip");
    return bytes;
}

} // namespace releases
