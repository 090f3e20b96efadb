/*
 * Covers the lower layers of model reading in the order data passes through them: loading a file
 * under a size limit, walking the chain of section headers, finding a section by name, and
 * decoding values with a bounded cursor. Each layer checks its own input and reports a fixed
 * message, which the tests compare in full. The section directory and the views hold offsets from
 * the start of the file, so they are only meaningful together with the bytes they came from.
 */
#include "lithtech/sections.h"

#include <gtest/gtest.h>

#include <cstring>

#include "lithtech/asset_reading.h"
#include "lithtech_fixtures.h"
#include "support/abc_writer.h"
#include "support/temp_dir.h"

namespace trevik {
namespace {

using test::AbcSection;
using test::errorOf;
using test::sectionChain;
using Bytes = std::vector<std::uint8_t>;

TEST(AssetReading, SizeLimitAndMessagesNameTheFileOnly) {
    test::TempDir dir;
    // Parentheses matter here: this is 100 bytes of value 7, while braces would make a vector of
    // the two bytes 100 and 7. The limit is inclusive, so 100 bytes pass and 101 do not.
    const Bytes exact(100, 7);
    test::writeFile(dir / "sub" / "exact.abc", exact.data(), exact.size());
    EXPECT_EQ(readAsset(dir / "sub" / "exact.abc", 100), exact);

    const Bytes over(101, 7);
    test::writeFile(dir / "sub" / "over.abc", over.data(), over.size());
    // A file of zero bytes is refused like an oversized one, so a successful read returns at least
    // one byte.
    test::writeFile(dir / "sub" / "empty.abc", nullptr, 0);
    std::filesystem::create_directories(dir / "sub" / "folder.abc");
    struct Case {
        const char* name;
        const char* expected;
    } const cases[] = {
        {"over.abc", "Could not open asset or asset size is invalid: over.abc"},
        {"empty.abc", "Could not open asset or asset size is invalid: empty.abc"},
        {"missing.abc", "Could not open asset or asset size is invalid: missing.abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf([&] { readAsset(dir / "sub" / c.name, 100); }), c.expected) << c.name;
    // A folder where a file is expected is refused with one of the two messages, never read.
    const std::string folder = errorOf([&] { readAsset(dir / "sub" / "folder.abc", 100); });
    // Two messages are accepted because platforms differ in whether a directory can be opened as a
    // file; where it can, the failure comes only at the read.
    EXPECT_TRUE(folder == "Could not open asset or asset size is invalid: folder.abc" ||
                folder == "Could not read asset: folder.abc")
        << folder;
}

TEST(Sections, WalkTheChain) {
    // "Header" with next -1: one section from 2 + 6 + 4 = 12 to the end.
    const Bytes single = sectionChain({{"Header", {1, 2, 3}, {}}});
    const std::vector<LithTechSection> one = readSections(single);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "Header");
    EXPECT_EQ(one[0].begin, 12u);
    EXPECT_EQ(one[0].end, 15u);

    // Empty sections, a duplicate name and an empty name are all kept in file order.
    const Bytes chain = sectionChain({{"A", {}, {}}, {"Nodes", {9, 9}, {}}, {"A", {5}, {}}, {"", {}, {}}});
    const std::vector<LithTechSection> many = readSections(chain);
    ASSERT_EQ(many.size(), 4u);
    // A header takes 2 bytes of name length, the name and 4 bytes of next offset. "A" ends its
    // header at 7 and has no data; "Nodes" adds 2 + 5 + 4 to reach 18 and holds 2 bytes; the
    // second "A" runs from 20 + 7 = 27 to 28; the empty name needs 6 bytes, giving 34.
    const LithTechSection expected[] = {{"A", 7, 7}, {"Nodes", 18, 20}, {"A", 27, 28}, {"", 34, 34}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(many[i].name, expected[i].name);
        EXPECT_EQ(many[i].begin, expected[i].begin);
        EXPECT_EQ(many[i].end, expected[i].end);
    }
    // A file without bytes is an empty chain, not a truncated one.
    EXPECT_TRUE(readSections({}).empty());

    // A next offset at the very end of the file ends the walk.
    const Bytes toEnd = sectionChain({{"Header", {1}, 13}});
    // The header takes 12 bytes and the data one, so 13 equals the file size: no further section
    // starts there, and it is not an error either.
    EXPECT_EQ(readSections(toEnd).size(), 1u);
}

TEST(Sections, BrokenChains) {
    const Bytes good = sectionChain({{"Header", {1, 2, 3, 4}, {}}, {"Nodes", {5, 6}, {}}});
    // The first section of `good` fills bytes 0 to 15, so cut(17) leaves one byte of the second
    // header. cut(10) ends two bytes into the first next offset, which lies at 8 to 11. The size
    // must not exceed that of `good`.
    auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + size); };
    struct Case {
        const char* what;
        Bytes file;
        const char* expected;
    } const cases[] = {
        {"one byte of a header", {6}, "Truncated LithTech model section"},
        {"second header cut after one byte", cut(17), "Truncated LithTech model section"},
        {"name longer than the file", {10, 0, 'H', 'e'}, "Truncated LithTech model section"},
        {"next offset cut", cut(10), "Truncated LithTech model section"},
        {"next offset 0", sectionChain({{"Header", {1}, 0}, {"Nodes", {}, {}}}), "Invalid LithTech section offset"},
        {"next offset inside its own header", sectionChain({{"Header", {1}, 11}}), "Invalid LithTech section offset"},
        {"next offset past the end", sectionChain({{"Header", {1}, 14}}), "Invalid LithTech section offset"},
        {"next offset of the second section past the end", sectionChain({{"Header", {}, {}}, {"N", {1}, 0x7FFFFFFF}}),
         "Invalid LithTech section offset"},
    };
    // With one data byte after a 12-byte header, a next offset of 11 points back into the header
    // and 14 lies one past the end at 13; both must be refused, since a walk that goes backwards
    // might never finish.
    for (const Case& c : cases) EXPECT_EQ(errorOf([&] { readSections(c.file); }), c.expected) << c.what;
}

TEST(Sections, LookupTakesTheFirstAndChecksBounds) {
    const Bytes file = sectionChain({{"Nodes", {1}, {}}, {"Header", {2, 3}, {}}, {"Nodes", {4, 5, 6}, {}}});
    const std::vector<LithTechSection> sections = readSections(file);
    const SectionView nodes = requireSection(file, sections, "Nodes");
    // The view points at the start of the whole file, not of the section, so begin and end must
    // not be added to an already shifted pointer.
    EXPECT_EQ(nodes.data, file.data());
    EXPECT_EQ(nodes.begin, sections[0].begin);
    EXPECT_EQ(nodes.end, sections[0].end);
    // An absent section is an empty result here but an error from requireSection, so optional
    // sections go through this call.
    EXPECT_FALSE(findSection(file, sections, "Sockets"));
    ASSERT_TRUE(findSection(file, sections, "Header"));
    EXPECT_EQ(findSection(file, sections, "Header")->begin, sections[1].begin);

    EXPECT_EQ(errorOf([&] { requireSection(file, sections, "Animation"); }), "Required LithTech section is missing");
    // Names are compared with case.
    EXPECT_EQ(errorOf([&] { requireSection(file, sections, "nodes"); }), "Required LithTech section is missing");
    // These directories are written by hand: one ends before it begins, the other ends one byte
    // past the file. Such bounds raise an error even from findSection, which otherwise reports
    // absence quietly.
    const std::vector<LithTechSection> inverted{{"Nodes", 10, 9}};
    const std::vector<LithTechSection> beyond{{"Nodes", 10, static_cast<std::uint32_t>(file.size() + 1)}};
    for (const auto& directory : {inverted, beyond}) {
        EXPECT_EQ(errorOf([&] { requireSection(file, directory, "Nodes"); }), "Invalid model section");
        EXPECT_EQ(errorOf([&] { findSection(file, directory, "Nodes"); }), "Invalid model section");
    }
}

TEST(Sections, CursorDecodesLittleEndianAndStopsAtTheEnd) {
    Bytes data{0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 3, 0, 'a', 'b', 'c', 0xEE};
    const float one = 1.5f;
    // Fills the four zero bytes at 10 to 13, between the i32 and the string length, with the
    // float's own bytes.
    std::memcpy(&data[10], &one, 4);
    // The view stops one byte before the end of the data: the last byte belongs to something else.
    SectionCursor cursor({data.data(), 0, static_cast<std::uint32_t>(data.size() - 1)});
    EXPECT_EQ(cursor.u16(), 0x1234);
    EXPECT_EQ(cursor.u32(), 0x12345678u);
    // FE FF FF FF read as a little-endian signed value is -2.
    EXPECT_EQ(cursor.i32(), -2);
    EXPECT_EQ(cursor.f32(), 1.5f);
    EXPECT_EQ(cursor.string(), "abc");
    // The cursor stands at 19, the end of the view, although the buffer still holds the byte 0xEE;
    // the skip below must fail because of the view's limit.
    EXPECT_TRUE(cursor.atEnd());
    EXPECT_EQ(errorOf([&] { cursor.skip(1); }), "Truncated LithTech model section");

    // Each primitive refuses to read past the end, whatever is left.
    struct Case {
        const char* what;
        // Length of the view, mostly one byte less than the read needs. For "string bytes" the
        // prefix asks for 3 characters, but only 2 of the 4 bytes remain after it.
        std::uint32_t size;
        void (*read)(SectionCursor&);
    } const cases[] = {
        {"u16", 1, [](SectionCursor& c) { c.u16(); }},
        {"u32", 3, [](SectionCursor& c) { c.u32(); }},
        {"i32", 3, [](SectionCursor& c) { c.i32(); }},
        {"f32", 3, [](SectionCursor& c) { c.f32(); }},
        {"vec3", 11, [](SectionCursor& c) { c.vec3(); }},
        {"quat", 15, [](SectionCursor& c) { c.quat(); }},
        {"string length", 1, [](SectionCursor& c) { c.string(); }},
        {"string bytes", 4, [](SectionCursor& c) { c.string(); }},
        {"skip", 5, [](SectionCursor& c) { c.skip(6); }},
        {"skip far", 5, [](SectionCursor& c) { c.skip(0xFFFFFFFF); }},
    };
    // The buffer holds 16 bytes, enough for the fixed-size reads, so those refusals depend on the
    // end of the view and not on the size of the array.
    const Bytes text{3, 0, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const Case& c : cases) {
        // Each case gets its own cursor, so a failed read cannot shift the start of the next one.
        SectionCursor shortCursor({text.data(), 0, c.size});
        EXPECT_EQ(errorOf([&] { c.read(shortCursor); }), "Truncated LithTech model section") << c.what;
    }
}

}  // namespace
}  // namespace trevik
