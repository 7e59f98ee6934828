// The disc layout pakpack keeps files in (tools/pak/paklayout.h).
#include <gtest/gtest.h>

#include <map>

#include "tools/pak/paklayout.h"

namespace
{
pakformat::File named(const std::string& name, std::size_t size)
{
    pakformat::File f;
    f.name = name;
    f.bytes.assign(size, 0x5A);
    return f;
}

std::map<std::string, std::uint64_t> positions(const std::vector<pakformat::File>& placed)
{
    std::map<std::string, std::uint64_t> at;
    for (const pakformat::File& f : placed)
        at[f.name] = f.at;
    return at;
}

paklayout::Layout layoutOf(const std::vector<pakformat::File>& files)
{
    std::vector<pakformat::File> placed;
    std::string error;
    EXPECT_TRUE(paklayout::place(files, nullptr, placed, error));
    paklayout::Layout layout;
    EXPECT_TRUE(paklayout::parse(paklayout::write(placed), layout, error)) << error;
    return layout;
}
} // namespace

// Listed files stay in their slots whatever happens to the others; what no
// longer fits, and what is new, goes after the last slot in name order.
TEST(PakLayout, ListedFilesKeepTheirPlaces)
{
    const std::vector<pakformat::File> before = {named("A\\ONE", 1000), named("B\\TWO", 5000),
                                                 named("C\\THREE", 70), named("D\\FOUR", 300)};
    const paklayout::Layout layout = layoutOf(before);
    std::vector<pakformat::File> placed;
    std::string error;
    ASSERT_TRUE(paklayout::place(before, nullptr, placed, error));
    const auto was = positions(placed);
    // In name order, 32-byte aligned, one after the other.
    EXPECT_EQ(was.at("B\\TWO"), was.at("A\\ONE") + 1024);
    EXPECT_EQ(was.at("C\\THREE"), was.at("B\\TWO") + 5024);

    // ONE is gone, TWO shrinks, THREE outgrows its slot (its 70 bytes took
    // 96), and a new file with a name of the same length sorts between
    // them: the directory keeps its size.
    const std::vector<pakformat::File> after = {named("B\\TWO", 4000), named("C\\THREE", 100),
                                                named("C\\THREF", 10), named("D\\FOUR", 300)};
    ASSERT_TRUE(paklayout::place(after, &layout, placed, error)) << error;
    const auto now = positions(placed);
    EXPECT_EQ(now.at("B\\TWO"), was.at("B\\TWO")) << "a smaller file keeps its slot";
    EXPECT_EQ(now.at("D\\FOUR"), was.at("D\\FOUR")) << "a file after the changes stays";
    const std::uint64_t end = was.at("D\\FOUR") + 320;
    EXPECT_EQ(now.at("C\\THREE"), end) << "what outgrew its slot goes after the last slot";
    EXPECT_EQ(now.at("C\\THREF"), end + 128) << "then the new files, in name order";
    for (std::size_t i = 1; i < placed.size(); ++i)
        EXPECT_GE(placed[i].at, placed[i - 1].at + placed[i - 1].bytes.size()) << "disc order";

    // Enough new files to push the directory past the first slot move
    // every slot on by whole sectors: each file keeps its place within its
    // sector and its distance to every other.
    std::vector<pakformat::File> many = before;
    for (int i = 0; i < 40; ++i)
        many.push_back(named("E\\NEW" + std::to_string(i), 10));
    ASSERT_TRUE(paklayout::place(many, &layout, placed, error));
    const auto moved = positions(placed);
    const std::uint64_t shift = moved.at("A\\ONE") - was.at("A\\ONE");
    EXPECT_GT(shift, 0u);
    EXPECT_EQ(shift % pakformat::SECTOR, 0u);
    for (const auto& [name, at] : was)
        EXPECT_EQ(moved.at(name), at + shift) << name;
    EXPECT_GE(moved.at("A\\ONE"), paklayout::directoryEnd(many));

    std::vector<std::uint8_t> archive;
    EXPECT_TRUE(pakformat::build(placed, archive, error)) << error;
}

TEST(PakLayout, RefusesAMalformedLayoutNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 1: the layout is empty"},
        {"# only a note\n", "line 1: the layout is empty"},
        {"96 A\\ONE\n", "line 1: the first line must be \"start <bytes>\""},
        {"start\n", "line 1: the first line must be \"start <bytes>\""},
        {"start 12x\n", "line 1: \"start\" needs a number of bytes"},
        {"start 1234567890123\n", "line 1: \"start\" needs a number of bytes"},
        {"start 64\n\n96 A\\ONE\n96\n", "line 4: a slot is \"<bytes> <name>\""},
        {"start 64\n-5 A\n", "line 2: a slot is \"<bytes> <name>\""},
        {"start 64\r\n96 \r\n", "line 2: a slot is \"<bytes> <name>\""},
    };
    for (const auto& c : cases)
    {
        paklayout::Layout layout;
        std::string error;
        EXPECT_FALSE(paklayout::parse(c.text, layout, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    paklayout::Layout layout;
    std::string error;
    ASSERT_TRUE(paklayout::parse("# notes\r\nstart 64\r\n96 A\\ONE TWO\r\n0 B\n", layout, error)) << error;
    EXPECT_EQ(layout.start, 64u);
    ASSERT_EQ(layout.slots.size(), 2u);
    EXPECT_EQ(layout.slots[0].name, "A\\ONE TWO");
    EXPECT_EQ(layout.slots[1].bytes, 0u);

    ASSERT_TRUE(paklayout::parse("start 64\n96 A\n96 A\n", layout, error));
    std::vector<pakformat::File> placed;
    EXPECT_FALSE(paklayout::place({named("A", 10)}, &layout, placed, error));
    EXPECT_EQ(error, "the layout lists \"A\" twice");
}
