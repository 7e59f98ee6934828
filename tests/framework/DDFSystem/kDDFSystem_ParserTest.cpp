// What the parser stores: values of every type, flags, inheritance order,
// add-to-array, unspecified completion and meta data.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kDDFSystem_TestSupport.h"

using namespace ddftest;

namespace
{
// Copies the item's array into a std::vector so that EXPECT_EQ can compare it in one step. A null
// item or one of another type gives an empty vector, so emptiness alone does not prove the type.
template <class T>
std::vector<T> arrayOf(const kDDFVariant* v)
{
    std::vector<T> out;
    if (!v || !v->CastFromBase<ktArray<T>>())
        return out;
    for (const T& x : v->get<ktArray<T>>())
        out.push_back(x);
    return out;
}

// Item names in the table's iteration order (newest first).
std::vector<std::string> namesOf(const kDDFRecord::tItemTable& items)
{
    std::vector<std::string> names;
    for (auto it = items.begin(); it != items.end(); ++it)
        names.push_back(it->key().str());
    return names;
}
} // namespace

TEST_F(DDFFixture, ScalarValuesOfEveryType)
{
    // A raw literal, so the backslashes in s1 reach the parser as written and the line break
    // inside the quotes is part of the value.
    setDDFs({{"A", R"(
bool b0 = 0; bool b1 = true; bool b2 = 1; bool b3 = false;
int i = -42;
float f1 = 1; float f2 = 2.5f; float f3 = -0.25;
string s0 = "";
string s1 = "say \"hi\"
there";
vector v = (1, 2.5, -3);
instance in = null; element el = NULL; child element ce = null;
)"}});
    ASSERT_EQ(parse("A"), 0) << error;
    EXPECT_FALSE(item("b0")->get<bool>());
    EXPECT_TRUE(item("b1")->get<bool>());
    EXPECT_TRUE(item("b2")->get<bool>());
    EXPECT_FALSE(item("b3")->get<bool>());
    EXPECT_EQ(item("i")->get<std::int32_t>(), -42);
    EXPECT_EQ(item("f1")->get<float>(), 1.0f);
    EXPECT_EQ(item("f2")->get<float>(), 2.5f);
    EXPECT_EQ(item("f3")->get<float>(), -0.25f);
    ASSERT_EQ(item("s0")->getType(), 16);
    EXPECT_TRUE(item("s0")->get<kToken>().isEmpty());
    EXPECT_STREQ(item("s1")->get<kToken>().str(), "say \"hi\"\nthere");
    EXPECT_EQ(item("v")->get<kVectorF3>(), kVectorF3(1.0f, 2.5f, -3.0f));
    ASSERT_EQ(item("in")->getType(), 5);
    EXPECT_EQ(item("in")->get<kInstanceHandle>(), kInstanceHandle());
    ASSERT_EQ(item("el")->getType(), 12);
    ASSERT_EQ(item("ce")->getType(), 14);
    EXPECT_EQ(item("ce")->get<kChildElement>(), kChildElement());
    // 4 bools, 1 int, 3 floats, 2 strings, 1 vector and 3 null items make 14, so nothing was
    // dropped or added.
    EXPECT_EQ(items.getCount(), 14u);
}

// Float values are what the C library's atof reads, rounded to single
// precision (bit for bit, so -0 stays negative); integers saturate at the
// 32-bit range.
TEST_F(DDFFixture, NumbersConvertAsTheCLibraryDoes)
{
    // Several values sit at the edges of rounding. 16777217 is 2^24 + 1, the first whole number a
    // float cannot hold, and becomes 16777216. The last but one is 2^128 - 2^103, halfway between
    // the largest float and 2^128, and rounds to infinity; the last lies beyond -2^128 and gives
    // negative infinity.
    const char* const floats[] = {"0",
                                  "-0",
                                  "-0.0f",
                                  "0.1",
                                  "2.675f",
                                  "16777217",
                                  "123.456789",
                                  "0.0000000000000000000001",
                                  "0.00000000000000000000001",
                                  "9007199254740993",
                                  "123456789.123456789",
                                  "340282356779733661637539395458142568448",
                                  "-340282366920938463463374607431768211456.5"};
    std::string text;
    for (std::size_t i = 0; i < sizeof floats / sizeof floats[0]; ++i)
        text += "float f" + std::to_string(i) + " = " + floats[i] + ";\n";
    const struct
    {
        const char* text;
        std::int32_t value;
    } ints[] = {{"0", 0},
                {"-0", 0},
                {"007", 7},
                {"2147483647", INT32_MAX},
                {"2147483648", INT32_MAX},
                {"-2147483648", INT32_MIN},
                {"-2147483649", INT32_MIN},
                {"99999999999999999999999", INT32_MAX}};
    for (std::size_t i = 0; i < sizeof ints / sizeof ints[0]; ++i)
        text += "int i" + std::to_string(i) + " = " + ints[i].text + ";\n";
    setDDFs({{"A", text}});
    ASSERT_EQ(parse("A"), 0) << error;
    for (std::size_t i = 0; i < sizeof floats / sizeof floats[0]; ++i)
    {
        // Rounds twice, first to double and then to float, and the parser has to match that; a
        // direct conversion to float may differ in the last bit. atof stops at the f suffix.
        const float expected = static_cast<float>(std::atof(floats[i]));
        const float got = item(("f" + std::to_string(i)).c_str())->get<float>();
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
            << floats[i] << ": " << got << " against " << expected;
    }
    for (std::size_t i = 0; i < sizeof ints / sizeof ints[0]; ++i)
        EXPECT_EQ(item(("i" + std::to_string(i)).c_str())->get<std::int32_t>(), ints[i].value)
            << ints[i].text;
}

TEST_F(DDFFixture, LongNamesAndStringsAreReadWhole)
{
    const std::string name(300, 'n');
    const std::string x(300, 'x');
    // After the C++ escapes the parser sees {"\"", "a\"\"b"}: the first string is a lone escaped
    // quote and the second has two in a row. A quote after a backslash must not end a string.
    const std::string arrayText = "string[] q = {\"\\\"\", \"a\\\"\\\"b\"};";
    setDDFs({{"A", "string " + name + " = \"" + x + "\\\"" + x + "\";\n" + arrayText}});
    ASSERT_EQ(parse("A"), 0) << error;
    ASSERT_NE(item(name.c_str()), nullptr);
    EXPECT_EQ(std::string(item(name.c_str())->get<kToken>().str()), x + "\"" + x);
    const auto quotes = arrayOf<kToken>(item("q"));
    ASSERT_EQ(quotes.size(), 2u);
    EXPECT_STREQ(quotes[0].str(), "\"");
    EXPECT_STREQ(quotes[1].str(), "a\"\"b");
}

TEST_F(DDFFixture, ArraysAndTheirTags)
{
    // Blanks are allowed before and inside the brackets, so "int [ ]" means the same type as
    // "int[]".
    setDDFs({{"A", R"(
int[] none = {};
int [ ] ints = {1, 2, 3};
bool[] bools = {true, 0};
float[] floats = {1, 0.5};
string[] names = {"a", ""};
vector[] points = {(0, 0, 1)};
instance[] ins = {null, NULL};
element[] els = {null};
child element[] ces = {null};
)"}});
    ASSERT_EQ(parse("A"), 0) << error;
    // Even without values the item keeps its declared type, tag 7 for an int array. The tag is
    // checked because arrayOf would return an empty vector for a wrong type as well.
    EXPECT_EQ(item("none")->getType(), 7);
    EXPECT_TRUE(arrayOf<std::int32_t>(item("none")).empty());
    EXPECT_EQ(arrayOf<std::int32_t>(item("ints")), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(arrayOf<bool>(item("bools")), (std::vector<bool>{true, false}));
    EXPECT_EQ(arrayOf<float>(item("floats")), (std::vector<float>{1.0f, 0.5f}));
    const auto names = arrayOf<kToken>(item("names"));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0].str(), "a");
    EXPECT_TRUE(names[1].isEmpty());
    EXPECT_EQ(item("points")->getType(), 10);
    EXPECT_EQ(arrayOf<kInstanceHandle>(item("ins")).size(), 2u);
    EXPECT_EQ(item("els")->getType(), 13);
    EXPECT_EQ(item("ces")->getType(), 15);
}

TEST_F(DDFFixture, FlagsFollowTheLatestDeclaration)
{
    setDDFs({{"A", "int a = 1;\nstatic int b = 2;\nderivable int c = 3;\nstatic derivable float d = 4;\n"},
             {"B", "inherits A;\noverride static derivable int b = 5;\noverride int c = 6;"}});
    ASSERT_EQ(parse("B"), 0) << error;
    // Flags add up: 1 for an item that is not static or 2 for one that is, plus 4 for derivable.
    // So a has 1, and b has 2 + 4 = 6 after its override.
    EXPECT_EQ(flags("a"), 1u);
    EXPECT_EQ(flags("b"), 6u);
    EXPECT_EQ(item("b")->get<std::int32_t>(), 5);
    EXPECT_EQ(flags("c"), 1u); // an override never keeps the old derivable flag
    EXPECT_EQ(flags("d"), 6u);
}

TEST_F(DDFFixture, InheritanceIsDepthFirstAndReplacementsKeepTheirPlace)
{
    setDDFs({{"C", "int c = 1;"},
             {"A", "inherits C;\nint a = 1;"},
             {"B", "int b = 1;"},
             {"D", "inherits A, b;\noverride int c = 2;\nint d = 1;"}});
    ASSERT_EQ(parse("D"), 0) << error;
    // First stored: c, a, b, d. The engine's map iterates newest first.
    EXPECT_EQ(namesOf(items), (std::vector<std::string>{"d", "b", "a", "c"}));
    EXPECT_EQ(item("c")->get<std::int32_t>(), 2);
}

TEST_F(DDFFixture, AFileInheritedOnTwoPathsActsAgainInTheOverrideOrder)
{
    // Base declares; D overrides and is inherited through B and C, so D's
    // values come back after B's; T reads Base, B (D, then B) and C (D again).
    const std::string base = "int x = 0;\nint y = 0;\nint[] a = {};\n";
    // The files are read as Base, D, B, D. In the "override" row x goes 0, 1, 2, 1 and y ends at
    // 2, which only B sets. In the "add" row D leaves x alone, so B's 2 stays, and a receives a 4
    // at each reading of D, giving {4, 4}.
    const struct
    {
        const char* title;
        std::string d;
        std::int32_t x;
        std::int32_t y;
        // The last override decides: D's derivable gives 1 + 4 = 5, though B's override between
        // the two readings of D had none.
        std::uint32_t xFlags;
        std::vector<std::int32_t> a;
        float meta; // x's entry "m" (0: none)
    } cases[] = {
        {"override", "override int x = 1;", 1, 2, 1u, {}, 0.0f},
        {"derivable", "override derivable int x = 1;", 1, 2, 5u, {}, 0.0f},
        {"meta data", "override int x = 1 { float m = 1; };", 1, 2, 1u, {}, 1.0f},
        {"add", "override int[] a += 4;", 2, 2, 1u, {4, 4}, 0.0f},
        {"add and override", "override int[] a += 4;\noverride int x = 1;", 1, 2, 1u, {4, 4}, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        setDDFs({{"Base", base},
                 {"D", c.d},
                 {"B", "inherits D;\noverride int x = 2 { float m = 2; };\noverride int y = 2;"},
                 {"C", "inherits d;"},
                 {"T", "inherits Base, B, C;"}});
        ASSERT_EQ(parse("T"), 0) << error;
        EXPECT_EQ(item("x")->get<std::int32_t>(), c.x);
        EXPECT_EQ(item("y")->get<std::int32_t>(), c.y);
        EXPECT_EQ(flags("x"), c.xFlags);
        EXPECT_EQ(arrayOf<std::int32_t>(item("a")), c.a);
        // The places stay those of the first declarations.
        EXPECT_EQ(namesOf(items), (std::vector<std::string>{"a", "y", "x"}));
        const auto x = meta.find(kToken("x"));
        ASSERT_NE(x, meta.end());
        // In the rows where meta is 0, D's second reading sets x without a block or does not touch
        // it, and B's m = 2 survives: overriding the value does not clear the item's meta data.
        EXPECT_EQ(x->data().find(kToken("m"))->data().get<float>(), c.meta == 0.0f ? 2.0f : c.meta);
    }
}

TEST_F(DDFFixture, FilesThatEachInheritTheNextTwiceAreReadInTheOverrideOrder)
{
    // F23 inherits F22 twice, which inherits F21 twice, ... down to F0:
    // 2^23 readings of F0 in all, each one setting x to 7 again, and each
    // reading of F1 setting y to 1 after its two readings of F0.
    tFiles files = {{"Base", "int x = 0;\nint y = 0;\nint z = 0;"},
                    {"F0", "override int x = 7;\noverride int y = 3;"},
                    {"F1", "inherits F0, F0;\noverride int y = 1;"}};
    // F0 and F1 are written out above, so the loop starts at 2. The second name is in lower case,
    // and both spellings have to lead to the same file.
    for (int i = 2; i < 24; ++i)
        files.push_back({"F" + std::to_string(i),
                         "inherits F" + std::to_string(i - 1) + ", f" + std::to_string(i - 1) + ";\n"});
    files.push_back({"T", "inherits Base, F23;\noverride int z = 5;"});
    setDDFs(files);
    // A result of 0 also shows that repeated readings are not counted one by one, since a load
    // reads at most 256 files through inheritance.
    ASSERT_EQ(parse("T"), 0) << error;
    EXPECT_EQ(item("x")->get<std::int32_t>(), 7);
    // Each reading of F0 puts y at 3, but F1's own line runs after its parents and sets 1 again,
    // so 1 is the last value.
    EXPECT_EQ(item("y")->get<std::int32_t>(), 1);
    EXPECT_EQ(item("z")->get<std::int32_t>(), 5);
    EXPECT_EQ(namesOf(items), (std::vector<std::string>{"z", "y", "x"}));
}

TEST_F(DDFFixture, UnspecifiedItemsAreCompletedWithDefaults)
{
    setDDFs({{"P", "unspecified static float speed;\nunspecified int zeta;\nunspecified int[] alpha;"},
             {"C", "inherits P;\noverride static float speed = 3;"},
             {"D", "inherits P;\noverride static derivable float speed = 3;\noverride int zeta = 1;\n"
                   "override int[] alpha = {};"}});
    // With result 1 the table is still completed with default values, which the checks below read.
    // The message names alpha although zeta is declared first.
    ASSERT_EQ(parse("C"), 1);
    EXPECT_EQ(error, "alpha was left unspecified after parsing C");
    EXPECT_EQ(flags("speed"), 2u);
    // 13 is 1 + 12: an item completed by default gets 12 on top of its scope flag. The static
    // speed, when left unspecified in P, gets 2 + 12 = 14.
    EXPECT_EQ(flags("zeta"), 13u);
    EXPECT_EQ(item("zeta")->get<std::int32_t>(), 0);
    EXPECT_EQ(flags("alpha"), 13u);
    EXPECT_EQ(item("alpha")->getType(), 7);
    // Completion adds in text order: alpha before zeta.
    EXPECT_EQ(namesOf(items), (std::vector<std::string>{"zeta", "alpha", "speed"}));

    ASSERT_EQ(parse("P"), 1);
    EXPECT_EQ(flags("speed"), 14u);
    EXPECT_EQ(item("speed")->get<float>(), 0.0f);

    ASSERT_EQ(parse("D"), 0) << error;
    EXPECT_EQ(flags("speed"), 6u);
    EXPECT_TRUE(error.empty());
}

TEST_F(DDFFixture, AddToArrayAppendsWithOrWithoutBraces)
{
    setDDFs({{"A", "static int[] a = {1, 2};\nstring[] s = {\"x\"};"},
             {"B", "inherits A;\noverride int[] a += 4, 5;\noverride string[] s += {\"y\", \"z\"};"},
             {"C", "inherits A;\noverride int[] a += {4};\noverride int[] a += {5, 6;"}});
    ASSERT_EQ(parse("B"), 0) << error;
    EXPECT_EQ(arrayOf<std::int32_t>(item("a")), (std::vector<std::int32_t>{1, 2, 4, 5}));
    EXPECT_EQ(flags("a"), 2u); // flags unchanged
    EXPECT_EQ(arrayOf<kToken>(item("s")).size(), 3u);
    // The values are appended before the missing brace is found.
    EXPECT_EQ(parse("C"), 17);
    // The first add gave 4 and the second gave 5 and 6 before it failed, so a failed parse leaves
    // a partly changed table rather than the old one.
    EXPECT_EQ(arrayOf<std::int32_t>(item("a")), (std::vector<std::int32_t>{1, 2, 4, 5, 6}));
}

TEST_F(DDFFixture, MetaDataIsStoredOnlyWhenAskedFor)
{
    setDDFs({{"C", "self { string kind = \"base\"; };"},
             {"A", "inherits C;"},
             {"B", "float other = 0;"},
             {"D", "inherits A, B;\n"
                   "self // comment\n{ // comment\n int version = 3; // comment\n};\n"
                   "float speed = 1.5 { float max = 9; bool shown = true; };"}});
    ASSERT_EQ(parse("D", true), 0) << error;
    const auto* self = meta.find(kDDFParser::META_DATA_SELF) != meta.end()
                           ? &meta.find(kDDFParser::META_DATA_SELF)->data()
                           : nullptr;
    ASSERT_NE(self, nullptr);
    auto parent = self->find(kDDFParser::META_DATA_PARENT);
    ASSERT_NE(parent, self->end());
    // The parent recorded is the first name in D's own clause: not B, and not C, which A inherits.
    EXPECT_STREQ(parent->data().get<kToken>().str(), "A");
    // kind comes from C, two levels up, and version from D: the self blocks of inherited files
    // merge into one entry.
    EXPECT_STREQ(self->find(kToken("kind"))->data().get<kToken>().str(), "base");
    EXPECT_EQ(self->find(kToken("version"))->data().get<std::int32_t>(), 3);
    auto speed = meta.find(kToken("speed"));
    ASSERT_NE(speed, meta.end());
    EXPECT_EQ(speed->data().find(kToken("max"))->data().get<float>(), 9.0f);
    EXPECT_TRUE(speed->data().find(kToken("shown"))->data().get<bool>());

    ASSERT_EQ(parse("D", false), 0) << error;
    // The blocks are still read past, as the result 0 and the value of speed show, but nothing is
    // stored.
    EXPECT_EQ(meta.getCount(), 0u);
    EXPECT_EQ(item("speed")->get<float>(), 1.5f);
}

TEST_F(DDFFixture, NamesBarsAndCase)
{
    // After a type word the bar acts as a separator, but inside a name it is kept, so "int|a"
    // declares a and "int b|c" declares b|c. Item names differ by case, so B and b are two items
    // and the second needs no override.
    setDDFs({{"A", "int|a = 1;\nint b|c = 2;\nint B = 3;\nint b = 4;"}});
    ASSERT_EQ(parse("A"), 0) << error;
    EXPECT_EQ(item("a")->get<std::int32_t>(), 1);
    EXPECT_EQ(item("b|c")->get<std::int32_t>(), 2);
    EXPECT_EQ(item("B")->get<std::int32_t>(), 3);
    EXPECT_EQ(item("b")->get<std::int32_t>(), 4);
}

TEST_F(DDFFixture, DefaultValuesAndArrayChecks)
{
    for (std::int32_t t = 0; t < 16; ++t)
    {
        const kDDFVariant v = kDDFParser::getDefaultVariantForType(static_cast<kDDFParser::eItemType>(t));
        // Indexed by item type and giving the variant's tag. The two numberings differ: type 3,
        // the string, has tag 16, and its array, type 11, has tag 17.
        const std::int32_t expectedTags[16] = {0, 1, 2, 16, 4, 5, 12, 14, 6, 7, 8, 17, 10, 11, 13, 15};
        EXPECT_EQ(v.getType(), expectedTags[t]) << t;
        // Types 8 to 15 are the arrays of types 0 to 7 in the same order, so 9 is the array of 1.
        if (t >= 8)
        {
            auto base = kDDFParser::getArrayBaseType(static_cast<kDDFParser::eItemType>(t));
            EXPECT_EQ(base, t - 8);
            EXPECT_TRUE(kDDFParser::checkArrayType(v, base));
            EXPECT_TRUE(kDDFParser::isArray(static_cast<kDDFParser::eItemType>(t)));
        }
    }
    // One past the last type gives an empty variant rather than a value of some type.
    EXPECT_TRUE(kDDFParser::getDefaultVariantForType(static_cast<kDDFParser::eItemType>(16)).isEmpty());
    auto intType = kDDFParser::TYPE_INT;
    EXPECT_FALSE(kDDFParser::checkArrayType(kDDFVariant(), intType));
    EXPECT_EQ(kDDFParser::getDefaultVariantForType(kDDFParser::TYPE_VECTOR).get<kVectorF3>(), kVectorF3(0, 0, 0));
}
