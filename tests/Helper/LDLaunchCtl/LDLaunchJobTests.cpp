/*
 * Checks how LDLaunchJob keeps a launchd-style dictionary in step with its typed properties. A
 * parameterised table runs one setter per case and reads the single key it should leave behind.
 * Separate tests build jobs from dictionaries, from plist files planted under the test platform
 * root, and from archives, then compare the dictionary, the typed getters and the domain. Values
 * of the wrong kind survive only in the dictionary, and the getters report defaults. Number
 * conversion, calendar schedules and the domain helpers (plist path, folder, launchd domain) are
 * checked against worked values, including the 64-bit integer limits.
 */
#include "Helper/LDLaunchCtl/LDLaunchJob.h"
#include "Platform/Root/PlatformRoot.h"
#include "Platform/Values/PropertyList.h"
#include "Helper/LDLaunchCtl/JobPlists.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

using platform::Array;
using platform::Dictionary;
using platform::Value;

namespace {

// One mirror rule: a change made through a setter, and what that change must leave under `key` in
// the job's dictionary.
struct MirrorCase {
    const char* name;
    std::function<void(LDLaunchJob&)> change;
    const char* key;
    std::optional<Value> expected; // null: the key is absent
};

// Names the case in test listings, in place of its raw bytes.
std::ostream& operator<<(std::ostream& out, const MirrorCase& mirrorCase)
{
    return out << mirrorCase.name;
}

// The fixture holds no state of its own; everything comes from the MirrorCase parameter.
class LDLaunchJobMirror : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(LDLaunchJobMirror, WritesTheDictionaryByTheMirrorRules)
{
    LDLaunchJob job;
    job.setLabel("com.example.seed"); // so that the dictionary exists
    GetParam().change(job);
    // Asserted because a fresh job has no dictionary at all until something is set (see
    // NewJobHasNoDictionaryAndSaysNoJobSet).
    const auto dictionary = job.dictionary();
    ASSERT_TRUE(dictionary);
    const auto found = dictionary->find(GetParam().key);
    // A null `expected` means the setter must have removed the key, so the lookup has to miss.
    if (GetParam().expected) {
        ASSERT_NE(found, dictionary->end());
        EXPECT_EQ(found->second, *GetParam().expected);
    } else {
        EXPECT_EQ(found, dictionary->end());
    }
}

// The last lambda names each instance after case.name, so gtest needs every name to be unique and
// made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, LDLaunchJobMirror,
    ::testing::Values(
        MirrorCase{"BoolNoIsStoredAsFalse", [](LDLaunchJob& j) { j.setOnDemand(false); }, "OnDemand", Value(false)},
        MirrorCase{"BoolYes", [](LDLaunchJob& j) { j.setRunAtLoad(true); }, "RunAtLoad", Value(true)},
        MirrorCase{"EmptyLabelRemovesIt", [](LDLaunchJob& j) { j.setLabel(""); }, "Label", std::nullopt},
        MirrorCase{"NoTextRemovesIt", [](LDLaunchJob& j) { j.setLabel(std::nullopt); }, "Label", std::nullopt},
        MirrorCase{"IntegerZeroIsStored", [](LDLaunchJob& j) { j.setStartInterval(0); }, "StartInterval", Value(0)},
        MirrorCase{"EmptyArrayRemovesIt",
                   [](LDLaunchJob& j) {
                       // The key is set to a non-empty array first, so the case shows that an
                       // empty array deletes an existing key rather than merely never adding it.
                       j.setWatchPaths(Array{"/tmp/a"});
                       j.setWatchPaths(Array{});
                   },
                   "WatchPaths", std::nullopt},
        MirrorCase{"EmptyDictionaryRemovesIt", [](LDLaunchJob& j) { j.setEnvironmentVariables(Dictionary{}); },
                   "EnvironmentVariables", std::nullopt},
        MirrorCase{"StringsAreStoredAsAnArray",
                   [](LDLaunchJob& j) { j.setProgramArguments(std::vector<std::string>{"/bin/sleep", "9"}); },
                   "ProgramArguments", Value(Array{"/bin/sleep", "9"})},
        MirrorCase{"KeepAliveHoldsAnyObject",
                   [](LDLaunchJob& j) { j.setKeepAlive(Dictionary{{"SuccessfulExit", false}}); }, "KeepAlive",
                   Value(Dictionary{{"SuccessfulExit", false}})},
        MirrorCase{"PosixSpawnTypeIsItsOwnKey", [](LDLaunchJob& j) { j.setPosixSpawnType("Adaptive"); },
                   "PosixSpawnType", Value("Adaptive")},
        MirrorCase{"OneScheduleIsItsDictionary",
                   [](LDLaunchJob& j) { j.setStartCalendarInterval(LDLaunchJobSchedule::dailyRunAtHour(7, 30)); },
                   "StartCalendarInterval", Value(Dictionary{{"Hour", 7}, {"Minute", 30}})}),
    [](const auto& info) { return std::string(info.param.name); });

// With nothing set, description() falls back to the fixed text instead of the loaded/PID/label
// line.
TEST(LDLaunchJob, NewJobHasNoDictionaryAndSaysNoJobSet)
{
    LDLaunchJob job;
    EXPECT_FALSE(job.dictionary());
    EXPECT_EQ(job.description(), "No Job Set");
}

TEST(LDLaunchJob, WithoutObserversPropertyChangesStayOutOfTheDictionary)
{
    // A job built this way updates its property, yet its dictionary exists and stays empty.
    LDLaunchJob job = LDLaunchJob::initWithoutObservers();
    job.setLabel("com.example.quiet");
    EXPECT_EQ(job.Label(), "com.example.quiet");
    EXPECT_EQ(job.dictionary(), Dictionary{});
}

TEST(LDLaunchJob, FromDictionaryDropsUnknownKeysAndKeepsWrongKindValues)
{
    // The source mixes a key outside the table, RunAtLoad given as text, and a live PID, so one
    // read covers dropping, keeping and reading values.
    const Dictionary source{{"Label", "com.example.x"}, {"Unknown", "dropped"}, {"RunAtLoad", "yes"},
                            {"PID", 42}, {"ProgramArguments", Array{"/bin/true"}}};
    LDLaunchJob job = LDLaunchJob::jobFromDictionary(source, LDLaunchDomain::globalLaunchAgent);
    const auto dictionary = *job.dictionary();
    EXPECT_EQ(dictionary.count("Unknown"), 0u);
    // The text "yes" is kept verbatim in the dictionary, but the Bool getter does not convert it
    // and reports false.
    EXPECT_EQ(dictionary.at("RunAtLoad"), Value("yes"));
    EXPECT_FALSE(job.RunAtLoad());
    EXPECT_EQ(job.PID(), 42);
    EXPECT_EQ(dictionary.at("PID"), Value(42));
    EXPECT_EQ(job.domain(), LDLaunchDomain::globalLaunchAgent);
    job.setOnDemand(true); // mirroring is on after filling
    EXPECT_EQ(job.dictionary()->at("OnDemand"), Value(true));
}

TEST(LDLaunchJob, EveryKeyOfTheTableRoundTripsThroughTheDictionary)
{
    // The key table plus StartCalendarInterval's two forms come to 63, so the table has 61
    // entries; adding or removing a key changes this count.
    EXPECT_EQ(LDLaunchJobKeys().size() + 2, 63u); // and the two schedule keys
    for (const auto& key : LDLaunchJobKeys()) {
        LDLaunchJob job;
        // Picks a value of each key's own kind: Strings and Array keys both get a one-text array,
        // and any kind not named here gets a text.
        const Value value = key.kind == LDKeyKind::Bool ? Value(true)
                            : key.kind == LDKeyKind::Integer ? Value(5)
                            : key.kind == LDKeyKind::Strings || key.kind == LDKeyKind::Array ? Value(Array{"a"})
                            : key.kind == LDKeyKind::Dictionary ? Value(Dictionary{{"k", 1}})
                                                                : Value("text");
        // setValue returns false when it refuses a value, so the assert stops at the first key
        // that rejects a value of its own kind.
        ASSERT_TRUE(job.setValue(std::string(key.name), value)) << key.name;
        EXPECT_EQ(job.dictionary()->at(std::string(key.name)), value) << key.name;
    }
}

TEST(LDLaunchJob, UnknownJobHasNoLiveValues)
{
    LDLaunchJob job;
    job.setLabel("com.example.unknown");
    job.setDomain(LDLaunchDomain::userLaunchAgent);
    // A job that launchd does not know reports -1 for both live values, and description() prints
    // "--" in their place.
    EXPECT_EQ(job.PID(), -1);
    EXPECT_EQ(job.LastExitStatus(), -1);
    EXPECT_FALSE(job.isCurrentlyLoaded());
    EXPECT_EQ(job.description(), "Is Loaded:NO\tLastExit:--\tPID:--\tLabel:com.example.unknown");
}

TEST(LDLaunchJob, ArchiveRestoresDictionaryAndNamesButNotMirroring)
{
    LDLaunchJob job;
    job.setLabel("com.example.archived");
    job.setProgram("/bin/true");
    job.setProgramArguments(std::vector<std::string>{"/bin/true"});
    job.setRunAtLoad(true);
    // The round trip goes through encodeWithCoder and initWithCoder only; the original job is left
    // unchanged.
    LDLaunchJob restored = LDLaunchJob::initWithCoder(job.encodeWithCoder());
    EXPECT_EQ(restored.dictionary(), job.dictionary());
    EXPECT_EQ(restored.Label(), "com.example.archived");
    EXPECT_EQ(restored.Program(), "/bin/true");
    // The dictionary still holds RunAtLoad true, but the restored typed Bool property reads false;
    // of the typed values, only names such as Label and Program come back.
    EXPECT_FALSE(restored.RunAtLoad());
    restored.setLabel("com.example.changed");
    // The restored job does not mirror, so a later setter leaves the archived label in the
    // dictionary.
    EXPECT_EQ(restored.dictionary()->at("Label"), Value("com.example.archived"));
}

// A number from a plist that no integer holds is refused as a value of the wrong kind
// is, by an integer key, PID and LastExitStatus and a schedule's fields alike.
TEST(LDLaunchJob, NumbersNoIntegerHoldsAreRefusedAsWrongKindValues)
{
    // Reals are truncated toward zero (300.9 to 300, -2.5 to -2). -2^63 is exactly representable
    // and fits, while 2^63, ±1e300, infinity and NaN are all refused.
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    constexpr auto smallest = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* name;
        Value value;
        std::optional<std::int64_t> held;
    } cases[] = {
        {"a real in range", Value(300.9), 300},
        {"a negative real in range", Value(-2.5), -2},
        {"the largest integer", Value(static_cast<long long>(largest)), largest},
        {"the smallest real that is an integer", Value(-9223372036854775808.0), smallest},
        {"2^63 as a real", Value(9223372036854775808.0), std::nullopt},
        {"1e300", Value(1e300), std::nullopt},
        {"-1e300", Value(-1e300), std::nullopt},
        {"infinity", Value(std::numeric_limits<double>::infinity()), std::nullopt},
        {"NaN", Value(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
    };
    for (const auto& [name, value, held] : cases) {
        LDLaunchJob job;
        // setValue reports success exactly when the number fits an int64.
        EXPECT_EQ(job.setValue("StartInterval", value), held.has_value()) << name;
        // A refused value on a fresh job leaves no dictionary, so both sides fall back to a
        // default Value.
        EXPECT_EQ(job.dictionary() ? job.dictionary()->find("StartInterval")->second : Value(),
                  held ? Value(static_cast<long long>(*held)) : Value()) << name;
        // The live keys PID and LastExitStatus follow the same fit rule as StartInterval.
        for (const char* live : {"PID", "LastExitStatus"})
            EXPECT_EQ(job.setValue(live, value), held.has_value()) << name << " " << live;
        if (held) {
            EXPECT_EQ(job.PID(), *held) << name;
        }
        // A schedule built from a dictionary leaves an unfitting Minute as `undefined`, not as a
        // clipped value.
        const LDLaunchJobSchedule schedule(Dictionary{{"Minute", value}});
        EXPECT_EQ(schedule.minute, held.value_or(LDLaunchJobSchedule::undefined)) << name;
    }
}

TEST(LDLaunchJobSchedule, ReadsAndWritesTheLaunchdForm)
{
    // The unknown "Other" key is ignored, fields that are not given stay undefined, and
    // dictionary() writes back only the defined fields.
    const LDLaunchJobSchedule schedule(Dictionary{{"Minute", 30}, {"Day", 1}, {"Other", 9}});
    EXPECT_EQ(schedule.minute, 30);
    EXPECT_EQ(schedule.day, 1);
    EXPECT_EQ(schedule.hour, LDLaunchJobSchedule::undefined);
    EXPECT_EQ(schedule.dictionary(), (Dictionary{{"Minute", 30}, {"Day", 1}}));
}

TEST(LDLaunchJobSchedule, JobReadsSchedulesBackFromItsDictionary)
{
    const Dictionary source{{"Label", "com.example.cal"},
                            {"StartCalendarInterval", Array{Dictionary{{"Hour", 3}}, Dictionary{{"Weekday", 2}}}}};
    // An array form of StartCalendarInterval gives one schedule per dictionary, in array order.
    const LDLaunchJob job = LDLaunchJob::jobFromDictionary(source, LDLaunchDomain::userLaunchAgent);
    const auto schedules = job.StartCalendarIntervalArray();
    ASSERT_EQ(schedules.size(), 2u);
    EXPECT_EQ(schedules[0].hour, 3);
    EXPECT_EQ(schedules[1].weekday, 2);
}

// Writes job plists under the test platform root so that jobFromFile can be run on real paths.
class LDLaunchJobFromFile : public testsupport::PlatformRootTest {
protected:
    std::string plant(const std::filesystem::path& path, const Dictionary& contents)
    {
        std::filesystem::create_directories(path.parent_path());
        // EXPECT rather than ASSERT, because a fatal assertion cannot stop a helper that returns a
        // value; a failed write is recorded and the path is still returned.
        EXPECT_TRUE(platform::writePropertyListFile(path.string(), contents));
        return path.string();
    }
    const Dictionary job{{"Label", "com.example.file"}, {"ProgramArguments", Array{"/bin/true"}}};
};

TEST_F(LDLaunchJobFromFile, DomainFollowsTheFolder)
{
    struct Case {
        std::filesystem::path path;
        LDLaunchDomain domain;
    };
    // The domain comes from the folder name matched exactly ("LaunchAgentsX" gives none). Any
    // plist under the home folder, even Documents/deep, counts as a user agent.
    const Case cases[] = {
        {testsupport::underRoot("/Library/LaunchAgents/a.plist"), LDLaunchDomain::globalLaunchAgent},
        {testsupport::underRoot("/Library/LaunchAgentsX/a.plist"), LDLaunchDomain::none},
        {testsupport::underRoot("/Library/LaunchDaemons/a.plist"), LDLaunchDomain::globalLaunchDaemon},
        {testsupport::underRoot("/System/Library/LaunchAgents/a.plist"), LDLaunchDomain::systemLaunchAgent},
        {testsupport::homeFolder() / "Documents/deep/a.plist", LDLaunchDomain::userLaunchAgent},
    };
    for (const auto& test : cases) {
        const auto read = LDLaunchJob::jobFromFile(plant(test.path, job));
        ASSERT_TRUE(read) << test.path;
        EXPECT_EQ(read->domain(), test.domain) << test.path;
    }
}

TEST_F(LDLaunchJobFromFile, NeedsALabelAndAProgramAndExpandsTilde)
{
    plant(testsupport::homeFolder() / "Library/LaunchAgents/full.plist", job);
    // The leading "~" is expanded to the test home folder, which is under the platform root.
    const auto read = LDLaunchJob::jobFromFile("~/Library/LaunchAgents/full.plist");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->domain(), LDLaunchDomain::userLaunchAgent);
    // A missing file and a file that is not a plist both yield no job.
    EXPECT_FALSE(LDLaunchJob::jobFromFile("/no/such/file.plist"));
    testsupport::plantFile(testsupport::homeFolder() / "Library/LaunchAgents/text.plist", "not a plist");
    EXPECT_FALSE(LDLaunchJob::jobFromFile("~/Library/LaunchAgents/text.plist"));
}

// Job plists in the shapes real jobs have: every key of the table comes back as
// it stands in the file, in the dictionary and (when of the key's kind) in its
// property; other keys are dropped.
TEST_F(LDLaunchJobFromFile, JobPlistsInTheShapesSeenInTheWild)
{
    // Several expected program paths begin with the test platform root folder.
    const std::string root = testsupport::platformRootFolder().string();
    using Texts = std::vector<std::string>;
    struct Case {
        const char* fixture;
        bool read;
        std::optional<std::string> program;
        std::optional<Texts> arguments; // the texts among them
        std::optional<std::string> executable;
    };
    // The executable is the first ProgramArguments entry when there are arguments, and Program
    // otherwise. In program-and-arguments it is therefore "Tool", not the Program path.
    const Case cases[] = {
        {"program-only.plist", true, root + "/usr/local/bin/powerhelper", std::nullopt,
         root + "/usr/local/bin/powerhelper"},
        {"program-arguments-only.plist", true, std::nullopt,
         Texts{root + "/usr/local/bin/vpnagent", "--daemon", "--config=/etc/vpnagent.conf"},
         root + "/usr/local/bin/vpnagent"},
        {"program-and-arguments.plist", true, root + "/Applications/Tool.app/Contents/MacOS/Tool",
         Texts{"Tool", "--check-updates"}, "Tool"},
        {"program-with-dictionaries.plist", true, root + "/usr/local/sbin/printd", std::nullopt,
         root + "/usr/local/sbin/printd"},
        {"arguments-with-a-number.plist", true, std::nullopt, Texts{"/usr/bin/open", root + "/Applications/Tool.app"},
         "/usr/bin/open"},
        {"neither.plist", false, std::nullopt, std::nullopt, std::nullopt},
        {"no-label.plist", false, std::nullopt, std::nullopt, std::nullopt},
    };
    const auto folder = testsupport::homeFolder() / "Library/LaunchAgents";
    for (const auto& test : cases) {
        const auto path = jobplists::plant(test.fixture, folder);
        const auto read = LDLaunchJob::jobFromFile(path.string());
        ASSERT_EQ(read.has_value(), test.read) << test.fixture;
        if (!read)
            continue;
        // The expected dictionary is the file's own contents minus AssociatedBundleIdentifiers,
        // which the job does not keep.
        Dictionary expected = *platform::readPropertyListFile(path.string())->asDictionary();
        expected.erase("AssociatedBundleIdentifiers");
        EXPECT_EQ(read->dictionary(), expected) << test.fixture;
        EXPECT_EQ(read->Label(), *expected.at("Label").asText()) << test.fixture;
        EXPECT_EQ(read->Program(), test.program) << test.fixture;
        EXPECT_EQ(read->ProgramArguments(), test.arguments) << test.fixture;
        EXPECT_EQ(read->executablePath(), test.executable) << test.fixture;
        EXPECT_EQ(read->domain(), LDLaunchDomain::userLaunchAgent) << test.fixture;
    }
}

TEST_F(LDLaunchJobFromFile, KeysOfEveryKindReadBackAsProperties)
{
    // This fixture carries KeepAlive and Sockets dictionaries, environment variables, two calendar
    // schedules, and RunAtLoad written as the text "YES".
    const auto path = jobplists::plant("program-with-dictionaries.plist", testsupport::homeFolder() / "Library/LaunchAgents");
    const auto read = LDLaunchJob::jobFromFile(path.string());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->KeepAlive(), Value(Dictionary{{"SuccessfulExit", false}, {"NetworkState", true}}));
    const auto sockets = read->Sockets();
    ASSERT_TRUE(sockets);
    EXPECT_EQ(sockets->at("Listeners"), Value(Dictionary{{"SockServiceName", "ipp"}, {"SockFamily", "IPv4"}}));
    EXPECT_EQ(read->EnvironmentVariables(), (Dictionary{{"PRINTD_LOG", "warn"}}));
    const auto schedules = read->StartCalendarIntervalArray();
    ASSERT_EQ(schedules.size(), 2u);
    EXPECT_EQ(schedules[0].hour, 3);
    EXPECT_EQ(schedules[0].minute, 15);
    EXPECT_EQ(schedules[1].weekday, 1);
    EXPECT_FALSE(read->RunAtLoad()); // a text, kept only in the dictionary
    EXPECT_EQ(read->dictionary()->at("RunAtLoad"), Value("YES"));
}

TEST(LDLaunchJob, ArgumentsHoldingOtherValuesAreKeptAndTheProgramIsTheFirstText)
{
    const LDLaunchJob mixed = LDLaunchJob::jobFromDictionary(
        {{"Label", "com.example.mixed"}, {"ProgramArguments", Array{"/bin/true", 1, "-x"}}}, LDLaunchDomain::userLaunchAgent);
    // The typed getter keeps only the texts, so the number 1 is skipped and the order of the rest
    // is preserved.
    EXPECT_EQ(mixed.ProgramArguments(), (std::vector<std::string>{"/bin/true", "-x"}));
    EXPECT_EQ(mixed.executablePath(), "/bin/true");

    const LDLaunchJob numberFirst = LDLaunchJob::jobFromDictionary(
        {{"Label", "com.example.number"}, {"Program", "/bin/true"}, {"ProgramArguments", Array{7, "/bin/true"}}},
        LDLaunchDomain::userLaunchAgent);
    // A first argument that is not text yields no executable, even though Program is set.
    EXPECT_EQ(numberFirst.executablePath(), std::nullopt);

    LDLaunchJob emptyArguments;
    emptyArguments.setProgram("/bin/true");
    emptyArguments.setProgramArguments(std::vector<std::string>{});
    // An empty argument list falls back to Program.
    EXPECT_EQ(emptyArguments.executablePath(), "/bin/true");
}

TEST(LDLaunchDomain, FoldersPathsAndLaunchdDomains)
{
    // The plist path is the domain's folder plus "<label>.plist", mapped through hostPath.
    EXPECT_EQ(LDJobPlistPath(LDLaunchDomain::globalLaunchAgent, "com.x.y"),
              platform::hostPath("/Library/LaunchAgents/com.x.y.plist"));
    // Domain none and an empty label both give no path.
    EXPECT_FALSE(LDJobPlistPath(LDLaunchDomain::none, "com.x.y"));
    EXPECT_FALSE(LDJobPlistPath(LDLaunchDomain::userLaunchAgent, ""));
    // A domain value outside the enum, such as 9, falls back to the user agent folder.
    EXPECT_EQ(LDDomainFolder(static_cast<LDLaunchDomain>(9)), LDDomainFolder(LDLaunchDomain::userLaunchAgent));
    // Global launch agents map to the User launchd domain, and system launch agents map to System.
    EXPECT_EQ(LDServiceManagementDomain(LDLaunchDomain::globalLaunchAgent), platform::LaunchdDomain::User);
    EXPECT_EQ(LDServiceManagementDomain(LDLaunchDomain::systemLaunchAgent), platform::LaunchdDomain::System);
}

} // namespace
