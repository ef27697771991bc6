/*
 * Checks the session login-items list that SharedFileList keeps in a property-list file under the
 * test root. SetUp opens one list per test. Tests change the list through insertURL, which takes
 * an optional anchor item, and through remove, and read it back through snapshot. A snapshot also
 * shows what other list objects, or a file written directly, put there. The cases cover ordering,
 * choosing identifiers, removing one of two items with the same URL, resolving file URLs, a
 * malformed file, concurrent writers, and refusing any change while the lock file cannot be
 * opened.
 */
#include "Platform/LoginItems/SharedFileList.h"

#include "Platform/LoginItems/FileURL.h"
#include "Platform/Values/PropertyList.h"
#include "FilePermissionsObeyed.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace {

using platform::FileURL;
using platform::SharedFileList;
using platform::SharedFileListItem;

class SharedFileListTest : public testsupport::PlatformRootTest {
protected:
    void SetUp() override
    {
        PlatformRootTest::SetUp();
        list = SharedFileList::sessionLoginItems();
    }

    std::unique_ptr<SharedFileList> list;

    std::vector<std::string> urls() const
    {
        std::vector<std::string> out;
        for (const auto& item : list->snapshot())
            out.push_back(item.url);
        return out;
    }
};

TEST_F(SharedFileListTest, InsertsAfterTheAnchorOrFirstAndKeepsItemsAcrossOpenings)
{
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->snapshot().empty());
    // Trace: A alone gives [A]; C after A gives [A, C]; B after A gives [A, B, C]; First with no
    // anchor goes to the front, giving [First, A, B, C].
    const auto a = list->insertURL("file:///A.app/", std::nullopt);
    const auto c = list->insertURL("file:///C.app/", a);
    list->insertURL("file:///B.app/", a);
    list->insertURL("file:///First.app/", std::nullopt);
    ASSERT_TRUE(a && c);
    EXPECT_EQ(urls(), (std::vector<std::string>{"file:///First.app/", "file:///A.app/", "file:///B.app/", "file:///C.app/"}));

    // A second opening reads the same stored item back, equal to what insertURL returned for A and
    // now second, after First.
    const auto items = SharedFileList::sessionLoginItems()->snapshot();
    EXPECT_EQ(items[1], *a);
    EXPECT_EQ(a->name, "A.app");
    EXPECT_TRUE(a->description.ends_with(" file:///A.app/"));
}

// The list is the user's to write: an item holding the largest identifier leaves the
// new one the smallest identifier free, not one wrapped past it.
TEST_F(SharedFileListTest, AnItemOfTheLargestIdentifierLeavesTheNewOneTheSmallestFree)
{
    const auto largest = std::numeric_limits<std::int64_t>::max();
    const auto listed = [](std::int64_t identifier) {
        return platform::Value(platform::Dictionary{{"Identifier", static_cast<long long>(identifier)},
                                                    {"Name", "A"}, {"URL", "file:///A.app/"}, {"Description", "A"}});
    };
    ASSERT_TRUE(platform::writePropertyListFile(
        SharedFileList::sessionLoginItemsPath(), platform::Value(platform::Array{listed(largest), listed(1), listed(2), listed(4)})));
    const auto inserted = list->insertURL("file:///B.app/", std::nullopt);
    ASSERT_TRUE(inserted);
    // Identifiers 1, 2 and 4 are taken, as is the int64 maximum, so the smallest free one is 3;
    // counting on past the maximum would overflow.
    EXPECT_EQ(inserted->identifier, 3);
    EXPECT_EQ(list->snapshot().size(), 5u);
}

TEST_F(SharedFileListTest, RemovesTheGivenItemEvenWhenAnotherHasTheSameURL)
{
    const auto first = list->insertURL("file:///A.app/", std::nullopt);
    const auto second = list->insertURL("file:///A.app/", first);
    // Removal goes by the item, not its URL: the first item with the same URL stays, and removing
    // the already removed item again returns false.
    ASSERT_TRUE(list->remove(*second));
    ASSERT_EQ(list->snapshot().size(), 1u);
    EXPECT_EQ(list->snapshot().front(), *first);
    EXPECT_FALSE(list->remove(*second));
}

TEST_F(SharedFileListTest, ResolvesOnlyFileURLsWhoseFileExists)
{
    const auto app = testsupport::underRoot("/Applications/Tool.app");
    std::filesystem::create_directories(app);
    const auto present = list->insertURL(FileURL::fromPath(app.string()).absoluteString(), std::nullopt);
    const auto gone = list->insertURL("file:///nowhere/Gone.app/", present);
    const auto other = list->insertURL("http://example.org/", gone);
    // Only the file URL whose path exists resolves, to its stored URL; a missing file and an http
    // URL resolve to nothing.
    EXPECT_EQ(list->resolvedURL(*present), present->url);
    EXPECT_FALSE(list->resolvedURL(*gone));
    EXPECT_FALSE(list->resolvedURL(*other));
}

TEST_F(SharedFileListTest, AMalformedFileReadsAsAnEmptyListAndIsReplacedOnTheNextChange)
{
    testsupport::plantFile(SharedFileList::sessionLoginItemsPath(), "not a plist");
    EXPECT_TRUE(list->snapshot().empty());
    ASSERT_TRUE(list->insertURL("file:///A.app/", std::nullopt));
    EXPECT_EQ(urls(), std::vector<std::string>{"file:///A.app/"});
}

TEST_F(SharedFileListTest, ConcurrentInsertionsAreAllKept)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i] {
            // Each thread opens its own list object, so the eight inserts meet only through the
            // shared file.
            SharedFileList::sessionLoginItems()->insertURL("file:///App" + std::to_string(i) + ".app/", std::nullopt);
        });
    for (auto& thread : threads)
        thread.join();
    auto items = list->snapshot();
    ASSERT_EQ(items.size(), 8u);
    std::sort(items.begin(), items.end(), [](const auto& l, const auto& r) { return l.identifier < r.identifier; });
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].identifier, static_cast<std::int64_t>(i + 1));
}

// A lock that cannot be taken (its file left to another user): no change is made,
// since it could write over another writer's.
TEST_F(SharedFileListTest, NoChangeWithoutTheLock)
{
    const auto kept = list->insertURL("file:///Kept.app/", std::nullopt);
    ASSERT_TRUE(kept);
    testsupport::UnopenableFile unopenable(SharedFileList::sessionLoginItemsPath() + ".lock");
    const testsupport::FilePermissionsObeyed obeyed;
    // A process that bypasses file permissions could open the lock anyway, so the test is skipped
    // unless permissions are obeyed; when they are, both insert and remove fail and the list keeps
    // its one item.
    if (!obeyed.isSet())
        GTEST_SKIP() << "this process cannot give up its file access override";
    EXPECT_FALSE(list->insertURL("file:///New.app/", kept));
    EXPECT_FALSE(list->remove(*kept));
    EXPECT_EQ(urls(), std::vector<std::string>{"file:///Kept.app/"});
}

} // namespace
