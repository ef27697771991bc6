/*
 * Exercises the property-list reader and writer in both XML and binary form. It covers round trips
 * of every value kind, format detection, dates counted from 2001, and refusal of nulls, garbage,
 * non-UTF-8 text and NULs. Hand-built binary lists from the test-support builders probe the
 * nesting, value-count and text-and-data bounds, self-reference and lying trailers. XML cases
 * probe attributes, comments, CDATA, prologs and character references. Resource checks run in a
 * forked child under an address-space or CPU limit, so a blow-up fails the test rather than the
 * whole run.
 */
#include "Platform/Values/PropertyList.h"

#include "BinaryPlists.h"
#include "DeceptiveXmlPlists.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace {

using namespace platform;
using namespace std::chrono;
using namespace std::string_literals;

// 2001-01-01T00:00:00Z, the reference of plist dates.
const Date referenceDate = Date(seconds(978307200));

// Copies the characters byte for byte, so NULs and high bytes reach the parser as written; a NUL
// survives only in a std::string built with the s suffix or an explicit length.
Data bytesOf(const std::string& text) { return Data(text.begin(), text.end()); }

struct Case {
    const char* name;
    Value value;
};

// Built once on first use; covers edge values such as 2^53 + 1, which a double cannot hold
// exactly, INT64_MIN, a tiny negative real, a date before the 2001 reference and empty containers.
const std::vector<Case>& everyKind()
{
    static const std::vector<Case> cases = {
        {"true", Value(true)},
        {"false", Value(false)},
        {"zero", Value(0)},
        {"negative", Value(-5)},
        {"large", Value(9007199254740993LL)},
        {"smallest", Value(static_cast<long long>(INT64_MIN))},
        {"real", Value(3.25)},
        {"fraction", Value(0.1)},
        {"negativeReal", Value(-1e-300)},
        {"text", Value("Bastion")},
        {"emptyText", Value("")},
        {"unicodeText", Value("Grüße / 日本 <&>")},
        {"date", Value(referenceDate + hours(24 * 365 * 20) + seconds(7))},
        {"dateBefore2001", Value(referenceDate - seconds(86400 * 400))},
        {"data", Value(Data{0, 1, 2, 0xff, 0x80})},
        {"emptyData", Value(Data{})},
        {"array", Value(Array{Value(1), Value("two"), Value(Array{Value(false)})})},
        {"emptyArray", Value(Array{})},
        {"dictionary", Value(Dictionary{{"a", Value(1)}, {"nested", Value(Dictionary{{"b", Value(2.5)}})}})},
        {"emptyDictionary", Value(Dictionary{})},
    };
    return cases;
}

TEST(PropertyList, EveryKindRoundTripsInBothFormats)
{
    // Each value is written and then read back and must compare equal, so any kind lost or rounded
    // in either format fails under its traced name.
    for (const auto format : {PropertyListFormat::Xml, PropertyListFormat::Binary}) {
        for (const auto& [name, value] : everyKind()) {
            SCOPED_TRACE(std::string(name) + (format == PropertyListFormat::Xml ? " xml" : " binary"));
            const auto bytes = serializePropertyList(value, format);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(parsePropertyList(*bytes), value);
        }
    }
}

TEST(PropertyList, FormatIsDetectedFromTheBytes)
{
    const Value value(Dictionary{{"key", Value("value")}});
    const auto xml = serializePropertyList(value, PropertyListFormat::Xml);
    const auto binary = serializePropertyList(value, PropertyListFormat::Binary);
    ASSERT_TRUE(xml && binary);
    // Only the leading bytes are compared: the XML declaration and the binary header, from which
    // the reader tells the formats apart.
    EXPECT_EQ(std::string(xml->begin(), xml->begin() + 5), "<?xml");
    EXPECT_EQ(std::string(binary->begin(), binary->begin() + 8), "bplist00");
}

TEST(PropertyList, BinaryDatesKeepSubSeconds)
{
    // 1.5 seconds past the reference; binary lists store dates as a floating-point count of
    // seconds, so the half second must survive.
    const Value value(referenceDate + milliseconds(1500));
    const auto bytes = serializePropertyList(value, PropertyListFormat::Binary);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(parsePropertyList(*bytes), value);
}

TEST(PropertyList, DatesCountFromTheReferenceOf2001)
{
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\"><dict>"
        "<key>reference</key><date>2001-01-01T00:00:00Z</date>"
        "<key>later</key><date>2021-06-15T12:30:45Z</date>"
        "</dict></plist>";
    const auto value = parsePropertyList(bytesOf(xml));
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->find("reference") && value->find("later"));
    EXPECT_EQ(*value->find("reference")->asDate(), referenceDate);
    // 2021-06-15T12:30:45Z is 1623760245 seconds after 1970.
    EXPECT_EQ(*value->find("later")->asDate(), Date(seconds(1623760245)));

    // Writing the same instant must give back the same UTC text, so the XML writer and reader use
    // the same 2001 offset.
    const auto written = serializePropertyList(Value(Date(seconds(1623760245))), PropertyListFormat::Xml);
    ASSERT_TRUE(written);
    EXPECT_NE(std::string(written->begin(), written->end()).find("<date>2021-06-15T12:30:45Z</date>"),
              std::string::npos);
}

TEST(PropertyList, NullCannotBeSerialised)
{
    // A null value makes serialisation fail wherever it sits: at the top, inside an array, or two
    // dictionaries deep.
    for (const auto& value : {Value(), Value(Array{Value(1), Value()}),
                              Value(Dictionary{{"deep", Value(Dictionary{{"none", Value()}})}})}) {
        EXPECT_FALSE(serializePropertyList(value, PropertyListFormat::Xml));
        EXPECT_FALSE(serializePropertyList(value, PropertyListFormat::Binary));
    }
}

TEST(PropertyList, GarbageBytesGiveNull)
{
    // Empty input, plain text, truncated XML, the binary header followed by junk, and four raw
    // bytes including a NUL; the last is built with an explicit length so its NUL is kept.
    for (const auto& garbage : {std::string(), std::string("hello"), std::string("<plist><integer>1"),
                                      std::string("bplist00garbage"), std::string("\0\1\2\3", 4)}) {
        SCOPED_TRACE(garbage);
        EXPECT_FALSE(parsePropertyList(bytesOf(garbage)));
    }
}

// `levels` arrays, each holding the next; the innermost is empty.
std::string nestedXml(std::size_t levels)
{
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // For 3 levels this gives <array><array><array></array></array></array>, the same [[[]]] that
    // nestedBinary(3) encodes.
    for (std::size_t i = 0; i < levels; ++i)
        xml += "<array>";
    for (std::size_t i = 0; i < levels; ++i)
        xml += "</array>";
    return xml + "</plist>";
}

// A binary list of one-element arrays: object i holds the object `next(i)`; the last is empty.
Data chainedBinary(std::size_t objects, const std::function<std::size_t(std::size_t)>& next)
{
    std::vector<Data> arrays;
    // Objects 0 to objects - 2 are one-element arrays whose reference is written big-endian in 4
    // bytes, matching the size passed to binaryPlist.
    for (std::size_t i = 0; i + 1 < objects; ++i) {
        Data array{0xA1};
        testsupport::appendBigEndian(array, next(i), 4);
        arrays.push_back(array);
    }
    // The final object is an empty array, so a chain following i + 1 ends on it rather than
    // pointing past the object table.
    arrays.push_back({0xA0});
    return testsupport::binaryPlist(arrays, 4);
}

Data nestedBinary(std::size_t levels)
{
    // With i -> i + 1, chainedBinary(3, ...) makes object 0 hold 1, 1 hold 2, and 2 the empty
    // array: `levels` objects nested `levels` deep.
    return chainedBinary(levels, [](std::size_t i) { return i + 1; });
}

TEST(PropertyList, NestingDeeperThanTheBoundIsRefusedInBothFormats)
{
    const std::size_t bound = maximumPropertyListNesting;
    // The depths straddle the bound: 2 and the bound itself must read, while bound + 1 and far
    // deeper ones must be refused. Both formats must agree, nullopt included.
    for (const std::size_t levels : {std::size_t{2}, bound, bound + 1, std::size_t{30000}, std::size_t{200000}}) {
        SCOPED_TRACE(levels);
        const auto fromXml = parsePropertyList(bytesOf(nestedXml(levels)));
        const auto fromBinary = parsePropertyList(nestedBinary(levels));
        EXPECT_EQ(fromXml.has_value(), levels <= bound);
        EXPECT_EQ(fromBinary.has_value(), levels <= bound);
        EXPECT_EQ(fromXml, fromBinary);
    }
}

TEST(PropertyList, ABinaryListThatHoldsItselfIsRefused)
{
    // Objects 0 and 1 both refer to object 0, so following references from the top never reaches
    // the empty array at 2; the reader must refuse rather than loop.
    EXPECT_FALSE(parsePropertyList(chainedBinary(3, [](std::size_t) { return 0; })));
}

// Each array refers to the next twice, so `levels` arrays read as 2^levels - 1
// values; refused from the bytes at once, however far they would expand.
TEST(PropertyList, ABinaryListThatExpandsPastTheBoundIsRefused)
{
    // The bound is pinned to 2^18 = 262,144, so the 18-level list below, at 262,143 values, sits
    // just inside it.
    ASSERT_EQ(maximumPropertyListValues, (std::uint64_t{1} << 18));
    const auto parsed = parsePropertyList(testsupport::doublingBinaryPlist(18)); // 262,143 values
    ASSERT_TRUE(parsed);
    const Value* innermost = &*parsed;
    // Levels 1 to 17 are arrays of two; following the first element each time reaches the 18th
    // level.
    for (int level = 1; level < 18; ++level) {
        ASSERT_TRUE(innermost->asArray() && innermost->asArray()->size() == 2u) << level;
        innermost = &innermost->asArray()->front();
    }
    // The innermost level must be an empty array, which confirms the parsed shape and not only
    // that the list was accepted.
    EXPECT_EQ(*innermost, Value(Array{}));
    for (const std::size_t levels : {std::size_t{19}, std::size_t{30}, std::size_t{64}, std::size_t{400}}) {
        const Data bytes = testsupport::doublingBinaryPlist(levels);
        // For 400 levels the file stays under 4,064 bytes though it would expand to 2^400 - 1
        // values.
        EXPECT_LT(bytes.size(), 64 + 10 * levels) << "a few bytes a level";
        EXPECT_FALSE(parsePropertyList(bytes)) << levels;
    }
}

// One text or data object referred to from many places is copied for each.
Data binaryArrayOfOneObject(std::uint64_t references, const Data& object)
{
    Data array{0xAF, 0x13}; // an array with its count as an integer object
    testsupport::appendBigEndian(array, references, 8);
    // Every reference is the single byte 1, naming the object passed second to binaryPlist below,
    // which is given 1-byte references.
    array.insert(array.end(), references, 1);
    return testsupport::binaryPlist({array, object}, 1);
}

// A data (0x4), ASCII (0x5) or UTF-16 (0x6) object of `count` units, its count as an integer object.
Data binaryLeaf(std::uint8_t kind, std::uint64_t count)
{
    // The high nibble is the kind and 0x0F says the count follows as an integer object, so kind
    // 0x5 gives a 0x5F marker, then 0x13 and the count in 8 bytes.
    Data bytes{static_cast<std::uint8_t>(kind << 4 | 0x0F), 0x13};
    testsupport::appendBigEndian(bytes, count, 8);
    // UTF-16 units take two bytes each, so 2^19 UTF-16 units fill one megabyte, as 2^20 data bytes
    // do.
    bytes.insert(bytes.end(), count * (kind == 0x6 ? 2 : 1), 'A');
    return bytes;
}

TEST(PropertyList, ABinaryListWhoseTextAndDataExpandPastTheBoundIsRefused)
{
    struct Case {
        const char* name;
        std::uint64_t references;
        Data object;
        bool read;
    };
    const Data integer{0x10, 7};
    // The text-and-data bound is 32 MiB: 32 copies of 1 MiB land exactly on it and read, while 33
    // pass it, and 4096 copies of 64 KB make 256 MiB. The integer cases count values: bound - 1
    // integers plus their array make exactly the bound.
    const Case cases[] = {
        {"a small text many times", 10'000, binaryLeaf(0x5, 100), true},
        {"one megabyte of data 32 times", 32, binaryLeaf(0x4, 1 << 20), true},
        {"one megabyte of data 33 times", 33, binaryLeaf(0x4, 1 << 20), false},
        {"half a megabyte of UTF-16 text 33 times", 33, binaryLeaf(0x6, 1 << 19), false},
        {"a 64 KB text 4096 times", 4096, binaryLeaf(0x5, 1 << 16), false},
        {"an integer up to the bound", maximumPropertyListValues - 1, integer, true},
        {"an integer past the bound", maximumPropertyListValues, integer, false},
    };
    for (const auto& [name, references, object, read] : cases) {
        const auto parsed = parsePropertyList(binaryArrayOfOneObject(references, object));
        EXPECT_EQ(parsed.has_value(), read) << name;
        if (parsed) {
            // An accepted array must keep one element for every reference, so sharing one object
            // does not shorten the result.
            EXPECT_EQ(parsed->asArray()->size(), references) << name;
        }
    }
}

// XML refers to nothing: its values are its elements, dictionary keys included.
TEST(PropertyList, AnXmlListWithMoreValuesThanTheBoundIsRefused)
{
    // Wraps `elements` copies of one element in a single top-level array, so the array itself adds
    // one value to the count.
    const auto xmlOf = [](std::uint64_t elements, const std::string& element) {
        std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
        for (std::uint64_t i = 0; i < elements; ++i)
            xml += element;
        return bytesOf(xml + "</array></plist>");
    };
    const std::uint64_t bound = maximumPropertyListValues;
    // With the array, bound - 1 <true/> elements make exactly the bound and read; a full bound of
    // them makes one more and is refused.
    EXPECT_TRUE(parsePropertyList(xmlOf(bound - 1, "<true/>")));
    EXPECT_FALSE(parsePropertyList(xmlOf(bound, "<true/>")));
    // Each pair is two values, so 131,071 pairs plus the array make 262,143. A dict with a key and
    // a value is three values, so 87,382 of them plus the array make 262,147.
    EXPECT_TRUE(parsePropertyList(xmlOf(bound / 2 - 1, "<dict/><string>x</string>")));
    EXPECT_FALSE(parsePropertyList(xmlOf(bound / 3 + 1, "<dict><key>k</key><true/></dict>")));
}

// Comments, processing instructions, CDATA and quoted attribute values hide no
// tag from the levels counted, and none counted is one the parser skips.
TEST(PropertyList, AnXmlListIsReadAsItsElementsNestWhateverItsTagsHold)
{
    const Value one(Array{Value(true)});
    const struct {
        const char* body;
        Value value;
    } cases[] = {
        {"<array a=\"/>\"><true/></array>", one},
        {"<array a='/>' b = \"x\" ><true/></array >", one},
        {"<array><!-- </array> --><true/></array>", one},
        {"<array><?x </array>?><true/></array>", one},
        {"<array><string><![CDATA[a</array>&<b>]]></string></array>", Value(Array{Value("a</array>&<b>")})},
        {"<array><string>a<!-- <array> -->b&amp;c</string></array>", Value(Array{Value("ab&c")})},
        {"<array><dict a=\"1\"/><array/></array>", Value(Array{Value(Dictionary{}), Value(Array{})})},
    };
    // Every body sits in the same declaration and plist element, so only the body decides the
    // result. Markup inside quoted attributes, comments, instructions or CDATA must not end or
    // open an array, and references in text are still decoded.
    for (const auto& [body, value] : cases) {
        const std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">" + std::string(body) + "</plist>";
        EXPECT_EQ(parsePropertyList(bytesOf(xml)), value) << body;
    }
}

TEST(PropertyList, AnXmlListWhoseElementsDoNotNestOrEndIsRefused)
{
    // Mismatched or missing end tags, an unclosed comment, CDATA section, quote or instruction, an
    // attribute with no value, a space after '<', and an attribute on an end tag each make the
    // whole list unreadable.
    for (const char* body : {"<array></dict>", "<array><true/>", "<array><!-- <true/></array>",
                             "<array><string><![CDATA[x</string></array>", "<array a=\"><true/></array>",
                             "<array><?x <true/></array>", "<array a><true/></array>", "<array>< true/></array>",
                             "<array><true/></array x=\"1\">"}) {
        const std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">" + std::string(body) + "</plist>";
        EXPECT_FALSE(parsePropertyList(bytesOf(xml))) << body;
    }
}

// The prolog is skipped as lenient loaders skip it; a DOCTYPE that could declare
// entities, or text before the top element, is not.
TEST(PropertyList, AnXmlPrologIsSkippedAsLenientLoadersSkipIt)
{
    const std::string body = "<plist version=\"1.0\"><dict><key>Label</key><string>job</string></dict></plist>";
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string doctype = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    const struct {
        const char* name;
        std::string prolog;
        bool read;
    } cases[] = {
        {"the usual one", declaration + doctype, true},
        {"none", "", true},
        {"a byte-order mark", "\xEF\xBB\xBF" + declaration + doctype, true},
        {"a DOCTYPE with an unclosed quote",
         declaration + "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN \"http://www.apple.com/DTDs/"
                       "PropertyList-1.0.dtd\">\n",
         true},
        {"comments and an instruction", "\n " + declaration + "<!-- a <plist> -->\n<?x y?>" + doctype + "<!---->",
         true},
        {"an internal subset", declaration + "<!DOCTYPE plist [<!ENTITY a \"b\">]>\n", false},
        {"text", declaration + "text", false},
        {"an unclosed comment", declaration + "<!-- ", false},
    };
    // A skipped prolog must leave this one-entry dictionary, and a refused one must give nullopt
    // rather than a partial value.
    const Value job(Dictionary{{"Label", Value("job")}});
    for (const auto& [name, prolog, read] : cases)
        EXPECT_EQ(parsePropertyList(bytesOf(prolog + body)), read ? std::optional(job) : std::nullopt) << name;
}

// Whether `work` returns true in a child process held to `limit` of `resource`.
bool holdsUnderLimit(int resource, rlim_t limit, const std::function<bool()>& work)
{
    // The work runs in a forked child, so the lowered limit, an out-of-memory exception or a
    // CPU-limit kill ends only that process.
    const pid_t child = ::fork();
    if (child == 0) {
        // Soft and hard limits are set to the same value, so the child cannot raise its soft limit
        // again.
        const rlimit lowered{limit, limit};
        ::setrlimit(resource, &lowered);
        // _exit ends the child without running the parent's exit handlers or flushing its copied
        // stdio buffers; an escaping exception, such as std::bad_alloc under the address-space
        // limit, gives status 2.
        try {
            ::_exit(work() ? 0 : 1);
        } catch (...) {
            ::_exit(2); // out of memory
        }
    }
    int status = 0;
    // True only for a child that exited normally with status 0. A failed fork, a failed wait, a
    // signal such as the one sent past the CPU limit, or a nonzero status all give false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The trailer's object count is judged before anything is allocated for it: the
// reader runs here under an address-space limit far below what the claims would
// cost (25 bytes an object for 32 million objects).
TEST(PropertyList, ABinaryTrailerClaimingMoreObjectsThanTheBoundIsRefusedInConstantMemory)
{
    // Two 32 MiB lists and a 4 KiB one are built in the parent before the fork, so only their
    // parsing runs under the limit.
    const std::size_t size = std::size_t{32} << 20;
    const std::vector<Data> lists{testsupport::lyingTrailerBinaryPlist(size, size - 1),
                                  testsupport::lyingTrailerBinaryPlist(size, size - 41),
                                  testsupport::lyingTrailerBinaryPlist(4096, 5000)};
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    // The first field of /proc/self/statm is the process's total size in pages. The limit is that
    // size in bytes plus 64 MiB: for example, 50,000 pages of 4,096 bytes give 204,800,000 bytes,
    // plus 67,108,864.
    const rlim_t limit = pages * ::sysconf(_SC_PAGESIZE) + (std::uint64_t{64} << 20);
    EXPECT_TRUE(holdsUnderLimit(RLIMIT_AS, limit, [&lists] {
        // The child succeeds only if every list is refused without exhausting the limited address
        // space.
        return std::ranges::none_of(lists, [](const Data& list) { return parsePropertyList(list).has_value(); });
    }));
}

std::string textOfReferences(const std::string& reference, std::size_t count)
{
    std::string xml = "<plist><dict><key>Label</key><string>";
    // Reserved up front so that building 700,000 references uses little of the two-second CPU
    // budget in the test below.
    xml.reserve(xml.size() + reference.size() * count + 32);
    for (std::size_t i = 0; i < count; ++i)
        xml += reference;
    return xml + "</string></dict></plist>";
}

// Every reference is replaced before the parser reads the text, whatever it
// replaces: markup characters, CDATA's end, text beside CDATA and comments.
TEST(PropertyList, AnXmlListsReferencesAreReplacedAndOnesThatNameNoCharacterRefused)
{
    // From the second and third cases, leading zeros are accepted but a hexadecimal reference
    // written with an uppercase X is refused. Bare ampersands, unknown names, NUL, surrogates,
    // code points past U+10FFFF, overflowing numbers and empty or signed numbers are refused too.
    const struct {
        const char* text;
        std::optional<std::string> read;
    } cases[] = {
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"&#65;&#x42;&#X43;&#0067;", std::nullopt},
        {"&#65;&#x42;&#00067;&#x000044;", "ABCD"},
        {"&#xE9;&#x65E5;&#x1F600;", "\u00E9\u65E5\U0001F600"},
        {"]]&gt;<![CDATA[&]]>&lt;<!-- x -->a]]&gt;", "]]>&<a]]>"},
        {"a &amp b", std::nullopt},
        {"a & b", std::nullopt},
        {"&foo;", std::nullopt},
        {"&#0;", std::nullopt},
        {"&#xD800;", std::nullopt},
        {"&#x110000;", std::nullopt},
        {"&#99999999999;", std::nullopt},
        {"&#;", std::nullopt},
        {"&#x;", std::nullopt},
        {"&#-65;", std::nullopt},
    };
    for (const auto& [text, read] : cases) {
        // The key also holds a reference, so every accepted case checks that keys are decoded too:
        // k&amp; must read as k&.
        const std::string xml = "<plist><dict><key>k&amp;</key><string>" + std::string(text) + "</string></dict></plist>";
        const auto value = read ? std::optional(Value(Dictionary{{"k&", Value(*read)}})) : std::nullopt;
        EXPECT_EQ(parsePropertyList(bytesOf(xml)), value) << text;
    }
}

// Decoded by the parser, each reference costs a walk of the text after it: 700,000
// of one took 16 seconds of CPU. Here 700,000 of each kind take two at most.
TEST(PropertyList, AnXmlListOfManyReferencesIsReadInLinearTime)
{
    // One named entity, one decimal and one hexadecimal character reference, each paired with the
    // character it must decode to.
    const std::pair<std::string, std::string> kinds[] = {{"&amp;", "&"}, {"&#65;", "A"}, {"&#x42;", "B"}};
    // Two seconds of CPU cover all three kinds; passing the limit sends the child a signal, which
    // holdsUnderLimit reports as false.
    EXPECT_TRUE(holdsUnderLimit(RLIMIT_CPU, 2, [&kinds] {
        const std::size_t count = 700000;
        for (const auto& [reference, character] : kinds) {
            const auto value = parsePropertyList(bytesOf(textOfReferences(reference, count)));
            std::string expected;
            for (std::size_t i = 0; i < count; ++i)
                expected += character;
            if (value != Value(Dictionary{{"Label", Value(expected)}}))
                return false;
        }
        return true;
    }));
}

// A one-entry dictionary {key: 1} in binary form, its key the object given.
Data binaryDictionaryKeyedBy(const Data& key)
{
    // The dictionary is object 0, its key object 1 and its value object 2, in the order passed,
    // with 1-byte references.
    return testsupport::binaryPlist({{0xD1, 1, 2}, key, {0x10, 1}}, 1);
}

// Each list holds a text or a key with one unit `unit` in it: read with 'x' there,
// refused with U+0000 (on which libplist's copying readers abort the process).
TEST(PropertyList, ATextOrKeyHoldingNulIsRefusedInBothFormats)
{
    // Each builder puts the unit between other characters of a text or a key, in XML, ASCII binary
    // or UTF-16 binary form.
    const std::pair<const char*, std::function<Data(std::uint8_t)>> cases[] = {
        {"XML text", [](std::uint8_t unit) { return bytesOf("<plist><string>sle"s + char(unit) + "ep</string></plist>"); }},
        {"XML key", [](std::uint8_t unit) { return bytesOf("<plist><dict><key>a"s + char(unit) + "</key><true/></dict></plist>"); }},
        {"ASCII text", [](std::uint8_t unit) { return testsupport::binaryPlist({{0x53, 'a', unit, 'b'}}, 1); }},
        {"UTF-16 text", [](std::uint8_t unit) { return testsupport::binaryPlist({{0x62, 0, 'a', 0, unit}}, 1); }},
        {"ASCII key", [](std::uint8_t unit) { return binaryDictionaryKeyedBy({0x52, 'a', unit}); }},
        {"UTF-16 key", [](std::uint8_t unit) { return binaryDictionaryKeyedBy({0x62, 0, 0xE9, 0, unit}); }},
    };
    for (const auto& [name, listHolding] : cases) {
        // The same builder must read with 'x' in place, so a refusal with 0 comes from the NUL
        // alone and not from a malformed list.
        EXPECT_TRUE(parsePropertyList(listHolding('x'))) << name;
        EXPECT_FALSE(parsePropertyList(listHolding(0))) << name;
    }
}

// A text or key that is not UTF-8 (a stray byte, an unpaired surrogate) is refused
// when read, and not written: the binary form would hold a list that no longer reads.
TEST(PropertyList, ATextOrKeyThatIsNotUtf8IsRefusedAndNotWritten)
{
    // Each list is otherwise well formed; only the stray byte 0x83, or an unpaired surrogate (high
    // in the text, low in the key), makes it unreadable.
    const std::pair<const char*, Data> lists[] = {
        {"XML text", bytesOf("<plist><string>a\x83x</string></plist>")},
        {"XML key", bytesOf("<plist><dict><key>a\x83</key><true/></dict></plist>")},
        {"ASCII text", testsupport::binaryPlist({{0x52, 0x83, 'x'}}, 1)},
        {"ASCII key", binaryDictionaryKeyedBy({0x52, 'a', 0x83})},
        {"UTF-16 text", testsupport::binaryPlist({{0x62, 0xD8, 0x00, 0, 'x'}}, 1)},
        {"UTF-16 key", binaryDictionaryKeyedBy({0x62, 0, 'a', 0xDC, 0x00})},
    };
    for (const auto& [name, list] : lists)
        EXPECT_FALSE(parsePropertyList(list)) << name;

    // Writing follows the same rule: a stray byte in a value, a key ending in a lead byte with
    // nothing after it, and a text holding NUL are each refused in both formats.
    const Value values[] = {Value(Dictionary{{"Path", Value("/Users/a\x83")}}),
                            Value(Dictionary{{"a\xC3", Value(true)}}), Value(Array{Value("x"s + '\0')})};
    for (const auto& value : values)
        for (const auto format : {PropertyListFormat::Xml, PropertyListFormat::Binary})
            EXPECT_FALSE(serializePropertyList(value, format));
    // Valid non-ASCII text still writes and reads back in binary, so only invalid text is refused.
    EXPECT_TRUE(parsePropertyList(*serializePropertyList(Value("caf\u00e9"), PropertyListFormat::Binary)));
}

class PropertyListFileTest : public testsupport::PlatformRootTest {};

TEST_F(PropertyListFileTest, AFileRefusedIsSkippedWithOneLineSayingWhy)
{
    const auto folder = testsupport::homeFolder() / "Library/LaunchAgents";
    const std::pair<std::string, Data> refused[] = {
        {"doubling.plist", testsupport::doublingBinaryPlist(30)},
        {"deep.plist", nestedBinary(maximumPropertyListNesting + 1)},
        {"copies.plist", binaryArrayOfOneObject(200, binaryLeaf(0x4, 1 << 20))},
        {"text.plist", bytesOf("not a property list")},
        {"entities.plist", bytesOf("<!DOCTYPE plist [<!ENTITY a \"b\">]><plist><string>&a;</string></plist>")},
        {"nul-in-xml-text.plist", bytesOf("<plist><string>/bin/sle\0ep</string></plist>"s)},
        {"nul-in-utf16-key.plist", binaryDictionaryKeyedBy({0x62, 0, 0xE9, 0, 0})},
    };
    // The messages match the list above in order; the three bounds appear as 262,144 values, 512
    // levels and 33,554,432 bytes.
    const std::string said[] = {
        "holds more than 262144 values once read",
        "nests deeper than 512 levels",
        "holds more than 33554432 bytes of text and data once read",
        "is not a property list that can be read",
        "is not a property list that can be read",
        "is not a property list that can be read",
        "is not a property list that can be read",
    };
    testing::internal::CaptureStdout();
    for (const auto& [name, bytes] : refused) {
        testsupport::plantFile(folder / name, std::string(bytes.begin(), bytes.end()));
        // Each file is read twice, yet the expected output has one line per file, so a path
        // refused again is not reported again.
        EXPECT_FALSE(readPropertyListFile((folder / name).string())) << name;
        EXPECT_FALSE(readPropertyListFile((folder / name).string())) << name;
    }
    std::string expected;
    for (std::size_t i = 0; i < std::size(refused); ++i)
        expected += "Unreadable file skipped: \"" + (folder / refused[i].first).string() + "\" " + said[i] + "\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST_F(PropertyListFileTest, WritesAndReadsAFile)
{
    const std::string path = (testsupport::homeFolder() / "Library/Preferences/x.plist").string();
    const Value value(Dictionary{{"when", Value(referenceDate)}, {"count", Value(3)}});
    for (const auto format : {PropertyListFormat::Xml, PropertyListFormat::Binary}) {
        // Both formats are written to the same path, each replacing the last, and reading tells
        // the format from the bytes.
        ASSERT_TRUE(writePropertyListFile(path, value, format));
        EXPECT_EQ(readPropertyListFile(path), value);
    }
    // Writing a null fails and leaves the earlier file as it was, so the value last written in
    // binary still reads back.
    EXPECT_FALSE(writePropertyListFile(path, Value()));
    EXPECT_EQ(readPropertyListFile(path), value);
    // A path with no file behind it reads as nullopt.
    EXPECT_FALSE(readPropertyListFile(path + ".missing"));
}

} // namespace
