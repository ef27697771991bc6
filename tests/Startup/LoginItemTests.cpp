/*
 * Checks how LoginItem works out the application behind a launchd job's program or a session
 * item's URL, and derives the helper identifier, name, company, validity, icon and bundle from it.
 * It also checks how an item converts to and from its stored Dictionary form, including when
 * entries are missing or have the wrong type, and how `==` and recordsWithoutEqual match items.
 * The fixture plants fake bundles under the platform root before each test. `job` builds a job
 * item in which only program and pid vary, and `appPath` turns the resolved URL into a comparable
 * optional path.
 */
#include "Startup/LoginItem.h"

#include "Startup/StartupItemLists.h"
#include "StartupTestWorld.h"

#include <gtest/gtest.h>

namespace {

using platform::Dictionary;
using platform::FileURL;
using startuptest::host;
using startuptest::plantBundle;

class LoginItemTest : public testsupport::PlatformRootTest {
protected:
    // Tool.app carries a helper inside its LoginItems folder so tests can tell the outermost
    // application from the nested one. Deep.app sits below a folder named Contents, which must not
    // be mistaken for a bundle's own Contents.
    void SetUp() override
    {
        PlatformRootTest::SetUp();
        plantBundle("/Applications/Tool.app", "com.example.tool");
        plantBundle("/Applications/Tool.app/Contents/Library/LoginItems/Helper.app", "com.example.tool.helper");
        // An identifier without a dot leaves the item without a company (see the "solo" case).
        plantBundle("/Applications/Solo.app", "solo");
        plantBundle("/Volumes/Contents/Deep.app", "org.deep.app");
    }

    // Apart from program and pid, every argument is fixed; these values reappear in the stored
    // form checked by StoredFormRoundTrips.
    static LoginItem job(const std::optional<std::string>& program, const std::optional<std::int64_t>& pid = {})
    {
        return LoginItem(true, "job.label", 0, "Aqua", 1, platform::Array{"a", 2}, 1, program, pid, true);
    }

    // Gives nullopt when there is no URL, so an EXPECT_EQ against an optional path covers both
    // outcomes at once.
    static std::optional<std::string> appPath(const LoginItem& item)
    {
        return item.appUrl ? std::optional(item.appUrl->path()) : std::nullopt;
    }
};

TEST_F(LoginItemTest, TheApplicationBehindAJobsProgram)
{
    struct Case {
        const char* what;
        std::optional<std::string> program;
        std::optional<std::string> appPath; // platform path
        std::optional<std::string> helper;
        std::optional<std::string> name;
        std::optional<std::string> company;
        bool isInvalid;
    };
    // Programs are given as host paths, while the expected appPath values stay platform paths and
    // are mapped with host() when compared.
    const std::string toolProgram = host("/Applications/Tool.app/Contents/MacOS/Tool");
    const std::string helperProgram = host("/Applications/Tool.app/Contents/Library/LoginItems/Helper.app/Contents/MacOS/Helper");
    const std::string deepProgram = host("/Volumes/Contents/Deep.app/Contents/MacOS/Deep");
    // The company is the second dot-separated part of the identifier: "com.example.tool" gives
    // "example" and "org.deep.app" gives "deep". With no application at all, the company is
    // "Unknown". A gone application keeps its path and name, but has no helper and a company of
    // nullopt.
    const Case cases[] = {
        {"identifier of an application", "com.example.tool", "/Applications/Tool.app", "com.example.tool", "Tool.app", "example", false},
        {"identifier of a helper inside an application", "com.example.tool.helper", "/Applications/Tool.app",
         "com.example.tool.helper", "Tool.app", "example", false},
        {"program inside an application", toolProgram, "/Applications/Tool.app", "com.example.tool", "Tool.app", "example", false},
        {"program of a nested helper: the outermost application", helperProgram, "/Applications/Tool.app",
         "com.example.tool", "Tool.app", "example", false},
        {"a folder named Contents above the application", deepProgram, "/Volumes/Contents/Deep.app", "org.deep.app",
         "Deep.app", "deep", false},
        {"identifier without a dot", "solo", "/Applications/Solo.app", "solo", "Solo.app", std::nullopt, false},
        {"unknown identifier", "com.nobody.knows", std::nullopt, "com.nobody.knows", std::nullopt, "Unknown", true},
        {"no program", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Unknown", true},
        {"program of an application that is gone", host("/Applications/Gone.app/Contents/MacOS/Gone"),
         "/Applications/Gone.app", std::nullopt, "Gone.app", std::nullopt, true},
    };
    for (const auto& c : cases) {
        const auto item = job(c.program);
        EXPECT_EQ(appPath(item), c.appPath ? std::optional(host(*c.appPath)) : std::nullopt) << c.what;
        EXPECT_EQ(item.helperBundleIdentifier, c.helper) << c.what;
        EXPECT_EQ(item.name, c.name) << c.what;
        EXPECT_EQ(item.company, c.company) << c.what;
        EXPECT_EQ(item.isInvalid, c.isInvalid) << c.what;
        // An icon exists whenever a path was derived, even for the gone application.
        EXPECT_EQ(item.icon.has_value(), c.appPath.has_value()) << c.what;
        // A bundle exists only for a path that resolved to a valid item.
        EXPECT_EQ(item.bundle.has_value(), c.appPath && !c.isInvalid) << c.what;
    }
}

// The third argument shows up as isSMLoginItem false in the stored form. A session item never
// fills program, label or helper.
TEST_F(LoginItemTest, SessionItems)
{
    const auto present = LoginItem(true, FileURL::fromPath(host("/Applications/Tool.app")), false);
    EXPECT_EQ(present.name, "Tool.app");
    EXPECT_EQ(present.company, "example");
    EXPECT_FALSE(present.isInvalid);
    EXPECT_FALSE(present.program || present.label || present.helperBundleIdentifier);

    // Its name still comes from the URL's last component even though the bundle is absent. The
    // first argument false becomes isEnable false.
    const auto gone = LoginItem(false, FileURL::fromPath(host("/Applications/Gone.app")), false);
    EXPECT_TRUE(gone.isInvalid);
    EXPECT_EQ(gone.name, "Gone.app");
    EXPECT_EQ(gone.company, std::nullopt);
    EXPECT_FALSE(gone.isEnable);

    // With no URL, the company falls back to "Unknown", just as it does for a job without a
    // program.
    const auto none = LoginItem(true, std::nullopt, false);
    EXPECT_TRUE(none.isInvalid);
    EXPECT_EQ(none.company, "Unknown");
}

TEST_F(LoginItemTest, StoredFormRoundTrips)
{
    // The stored form writes the numeric flags as the strings "0" and "1", pid as a number,
    // isSMLoginItem as a bool, and appUrlPath as the resolved host path.
    auto item = job("com.example.tool", 321);
    item.isEnable = false;
    const Dictionary record = item.record();
    EXPECT_EQ(record, (Dictionary{{"isEnable", "0"},
                                  {"label", "job.label"},
                                  {"lastExitStatus", "0"},
                                  {"limitLoadToSessionType", "Aqua"},
                                  {"enableTransactions", "1"},
                                  {"programArguments", platform::Array{"a", 2}},
                                  {"onDemand", "1"},
                                  {"program", "com.example.tool"},
                                  {"appUrlPath", host("/Applications/Tool.app")},
                                  {"pid", 321},
                                  {"isSMLoginItem", true}}));

    // Rebuilding re-derives the helper and name from the stored program, so these are not stored
    // entries themselves.
    const LoginItem rebuilt(record);
    EXPECT_EQ(rebuilt.record(), record);
    EXPECT_EQ(rebuilt.helperBundleIdentifier, "com.example.tool");
    EXPECT_EQ(rebuilt.name, "Tool.app");
    EXPECT_FALSE(rebuilt.isEnable);
    EXPECT_TRUE(rebuilt == item);

    // A session item stores only three entries. Its name is rebuilt from appUrlPath, even for a
    // bundle that is gone.
    const auto session = LoginItem(true, FileURL::fromPath(host("/Applications/Gone.app")), false);
    EXPECT_EQ(session.record(), (Dictionary{{"isEnable", "1"}, {"appUrlPath", host("/Applications/Gone.app")}, {"isSMLoginItem", false}}));
    EXPECT_EQ(LoginItem(session.record()).name, "Gone.app");
}

// When an entry is missing, isEnable defaults to true and the item counts as invalid.
TEST_F(LoginItemTest, StoredFormsWithMissingOrMistypedEntries)
{
    const LoginItem empty{Dictionary{}};
    EXPECT_TRUE(empty.isEnable);
    EXPECT_TRUE(empty.isInvalid);
    EXPECT_EQ(empty.company, "Unknown");

    // Each entry is read only in its expected type. The number 5 as label, the number 1 as
    // enableTransactions, the string "7" as pid and the string "1" as isSMLoginItem are all
    // dropped or read as false. "  -12abc" yields its leading integer -12, while "x1" has none and
    // yields 0.
    const LoginItem odd{Dictionary{{"isEnable", "true"},
                                   {"label", 5},
                                   {"lastExitStatus", "  -12abc"},
                                   {"onDemand", "x1"},
                                   {"enableTransactions", 1},
                                   {"pid", "7"},
                                   {"isSMLoginItem", "1"}}};
    EXPECT_FALSE(odd.isEnable);
    EXPECT_EQ(odd.label, std::nullopt);
    EXPECT_EQ(odd.lastExitStatus, -12);
    EXPECT_EQ(odd.onDemand, 0);
    EXPECT_EQ(odd.enableTransactions, std::nullopt);
    EXPECT_EQ(odd.pid, std::nullopt);
    EXPECT_FALSE(odd.isSMLoginItem);
}

// Matching goes in order: if both items have URLs, only the URLs are compared. Otherwise a shared
// helper decides, regardless of name. With neither, the names decide, so two unnamed items are
// equal but a named and an unnamed one are not.
TEST_F(LoginItemTest, EqualityAndDifferencesOfLists)
{
    LoginItem urlA, urlA2, helperH, helperH2, named, unnamed, unnamed2;
    urlA.appUrl = FileURL::fromPath("/A.app");
    urlA.helperBundleIdentifier = "one";
    urlA2.appUrl = FileURL::fromPath("/A.app");
    urlA2.helperBundleIdentifier = "two";
    helperH.helperBundleIdentifier = "h";
    helperH.name = "first";
    helperH2.helperBundleIdentifier = "h";
    helperH2.name = "second";
    named.name = "n";
    EXPECT_TRUE(urlA == urlA2);       // the URLs decide
    EXPECT_TRUE(helperH == helperH2); // the helpers decide, whatever the names
    EXPECT_TRUE(unnamed == unnamed2);
    EXPECT_FALSE(named == unnamed);

    // Equal records with different helpers are the same item in a comparison of lists.
    EXPECT_TRUE(recordsWithoutEqual(std::vector{urlA, helperH}, std::vector{helperH2, urlA2}).empty());
    const std::vector from{urlA, named, helperH};
    // The result refers to the items of `from` that have no equal in the other list, in `from`'s
    // order. urlA matches urlA2, but named differs from unnamed and helperH has no counterpart, so
    // `from` must outlive `missing`.
    const auto missing = recordsWithoutEqual(from, std::vector{urlA2, unnamed});
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0]->name, "n");
    EXPECT_EQ(missing[1]->helperBundleIdentifier, "h");
}

} // namespace
