// Deterministic mutation fuzzing of the DDF parser: bit flips, cuts and
// random token soup over valid files, with a parent to inherit from. Every
// result must be one of the language's codes and nothing may read out of
// bounds (sanitizer build).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/kTestSupport_Random.h"
#include "framework/DDFSystem/kDDFSystem_Parser.h"
#include "kDDFSystem_PakOwner.h"

namespace
{
using tRandom = kTestRandom;

// The pak is refilled for each parse: PARENT.DDF stays the same and TOP.DDF holds the text under
// test, so a name in that text leads to one of these two files or to nothing.
class tFuzzOwner : public ddftest::tPakOwner
{
public:
    void setFiles(const std::string& top)
    {
        pak.unload();
        // Parent leaves speed unspecified, so a top file that inherits it without overriding speed
        // ends with 1 instead of 0.
        pak.addFile(kTokenPath("DDF\\PARENT.DDF"),
                    kString("unspecified static float speed;\nint[] list = {1, 2};\nstring name = \"p\";\n"));
        kString text;
        // The size is passed along because a flipped bit can put a NUL inside the text: a space,
        // 0x20, becomes 0 when bit 5 flips.
        text.set(top.data(), static_cast<std::int32_t>(top.size()));
        pak.addFile(kTokenPath("DDF\\TOP.DDF"), text);
    }
};

// The third seed inherits Top, the name it is stored under, and so fails with 19. The comments end
// in a newline because the language does not take an unterminated "//" as one.
const char* const kSeeds[] = {
    "// header\ninherits Parent;\noverride static float speed = 2.5f;\noverride int[] list += {3, 4};\n"
    "self { string kind = \"x\\\"y\"; };\nderivable vector v = (1, -2, 3.5) { int m = 1; };\n",
    "unspecified int later;\nbool[] b = {true, 0};\noverride int later = 3;\n"
    "child element c = null;\nelement[] e = {NULL};\ninstance i = null; // tail\n",
    "inherits Parent, Top;\nint x = 1;\n",
    "static int a = 1 { float f = 1; bool b = false; string s = \"\"; };\nint[] arr = {};\n",
};
const char* const kSoup[] = {"inherits", "self", "unspecified", "override", "static", "derivable", "bool", "int",
                             "float", "string", "vector", "instance", "element", "child element", "[]", "[ ]",
                             "name", "Parent", "Top", "0", "1", "true", "-12", "3.5f", ".5", "\"s\"", "\"\"",
                             "\"a\\\"", "null", "=", "+=", "(", ")", "{", "}", ",", ";", "//", "\n", " ", "|"};

// Codes 3, 5, 16 and 18 are absent, so a parse that returns one of them fails.
const std::set<std::int32_t> kResults = {0, 1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 19};

void parseOnce(tFuzzOwner& owner, const std::string& text)
{
    owner.setFiles(text);
    kDDFRecord::tItemTable items;
    kDDFRecord::tMetaDataTable meta;
    kDDFParser parser;
    const std::int32_t result = parser.parse("Top", items, &meta, owner);
    // A failure leaves only this helper, so the calling loop goes on to its next text; the text
    // printed here is enough to repeat the case.
    ASSERT_TRUE(kResults.count(result)) << result << " for:\n" << text;
    if (result == 0)
    {
        ASSERT_TRUE(parser.getErrorText().isEmpty());
    }
}
} // namespace

TEST(DDFFuzz, MutatedFiles)
{
    tFuzzOwner owner;
    tRandom random{0xD1B54A32D192ED03ull};
    for (int n = 0; n < 1500; ++n)
    {
        std::string text = kSeeds[random.below(sizeof kSeeds / sizeof kSeeds[0])];
        const int edits = 1 + static_cast<int>(random.below(4));
        // An earlier cut or erase can leave nothing, and picking a position needs at least one
        // character.
        for (int e = 0; e < edits && !text.empty(); ++e)
        {
            const std::size_t at = random.below(static_cast<std::uint32_t>(text.size()));
            switch (random.below(4))
            {
            case 0:
                text[at] = static_cast<char>(text[at] ^ (1 << random.below(8)));
                break;
            case 1:
                text.resize(at);
                break;
            case 2:
                text.insert(at, kSoup[random.below(sizeof kSoup / sizeof kSoup[0])]);
                break;
            default:
                text.erase(at, 1 + random.below(4));
                break;
            }
        }
        parseOnce(owner, text);
    }
}

TEST(DDFFuzz, TokenSoup)
{
    tFuzzOwner owner;
    tRandom random{777};
    for (int n = 0; n < 1500; ++n)
    {
        std::string text;
        const int count = 1 + static_cast<int>(random.below(30));
        for (int i = 0; i < count; ++i)
        {
            text += kSoup[random.below(sizeof kSoup / sizeof kSoup[0])];
            // About one gap in three is empty, so neighbours fuse: "static" and "int" become
            // "staticint".
            text += random.below(3) == 0 ? "" : " ";
        }
        parseOnce(owner, text);
    }
}

TEST(DDFFuzz, SeedsParse)
{
    tFuzzOwner owner;
    for (const char* seed : kSeeds)
    {
        owner.setFiles(seed);
        kDDFRecord::tItemTable items;
        kDDFParser parser;
        const std::int32_t result = parser.parse("Top", items, nullptr, owner);
        // 19 admits the seed that inherits itself.
        EXPECT_TRUE(result == 0 || result == 1 || result == 19) << result << " " << parser.getErrorText().c_str();
    }
}
