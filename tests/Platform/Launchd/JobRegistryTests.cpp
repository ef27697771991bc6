#include "Platform/Launchd/JobRegistry.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using platform::LaunchdDomain;
using platform::launchd::JobRecord;
using platform::launchd::JobRegistry;

namespace {

class JobRegistryTest : public testsupport::PlatformRootTest {};

// A record's process IDs come from a file of the user's: one naming init or a
// number outside pid_t (which would signal every process of the user, or wrap to
// another group) is read as no process at all.
TEST_F(JobRegistryTest, AProcessIdOutsideTheRangeOfJobsIsReadAsNone)
{
    const auto registry = JobRegistry::forDomain(LaunchdDomain::User);
    const struct {
        std::int64_t stored;
        std::optional<std::int64_t> read;
    } cases[] = {{4242, 4242},          {2147483647, 2147483647}, {1, std::nullopt},
                 {0, std::nullopt},     {-7, std::nullopt},       {2147483648, std::nullopt},
                 {4294967297, std::nullopt}};
    for (const auto& [stored, read] : cases) {
        JobRecord record;
        record.job = {{"Label", "com.example.job"}};
        record.pid = stored;
        record.supervisorPid = stored;
        ASSERT_TRUE(registry.write("com.example.job", record));
        const auto back = registry.read("com.example.job");
        ASSERT_TRUE(back) << stored;
        EXPECT_EQ(back->pid, read) << stored;
        EXPECT_EQ(back->supervisorPid, read) << stored;
    }
}

} // namespace
