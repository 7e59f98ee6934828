// Every failure of the language: result code and exact error text, with the
// file and line suffix where an item statement failed.
#include "kDDFSystem_TestSupport.h"

using namespace ddftest;

namespace
{
// One row of the table: the files to store, the name to parse and the exact outcome. A new failure
// is covered by adding a row, with no test code of its own.
struct tErrorCase
{
    // Becomes the last part of the test's name, so gtest needs it unique and made of letters,
    // digits and underscores only.
    const char* title;
    tFiles files; // DDF name -> text
    // Passed on as spelled here. It may differ in case from the stored name, as "shape" does from
    // "Shape", and the message then quotes the spelling asked for.
    const char* top;
    // A failure inside an inherited file reaches the top file as 19, whatever code it has by
    // itself: "int a 1;" gives 14 when parsed directly and 19 when A inherits it.
    std::int32_t result;
    // Compared whole. It is empty for a success, but also for a malformed inherits clause, which
    // gives 15 without the comma and 19 without a name and leaves no text.
    std::string error;
};

// Stands before the table because objects of one source file are initialised in the order of their
// definitions, and the rows copy this string while the table is built.
const std::string kA = "int x = 1;\n";

// Files F0 ... F(count - 1), each inheriting the next through the names
// asked (the last inherits nothing); with doubled, each names the next twice.
tFiles chain(int count, bool doubled, const std::string& last = "")
{
    // chain(3, false) gives F0 "inherits F1;", F1 "inherits F2;" and F2 with the text of last.
    // With doubled, F0 reads "inherits F1, F1;".
    tFiles files;
    // Stops one short of count, since the final file has no next one to name. A count of 1 gives
    // F0 alone.
    for (int i = 0; i + 1 < count; ++i)
    {
        const std::string next = "F" + std::to_string(i + 1);
        files.push_back({"F" + std::to_string(i), "inherits " + next + (doubled ? ", " + next : "") + ";"});
    }
    files.push_back({"F" + std::to_string(count - 1), last});
    return files;
}

// T inheriting P0 ... P(count - 1), each empty.
tFiles wide(int count)
{
    tFiles files;
    // P0 is written outside the loop so that each later name can bring its own comma: wide(3)
    // gives T "inherits P0, P1, P2;". A count below 1 would still give P0.
    std::string clause = "inherits P0";
    files.push_back({"P0", ""});
    for (int i = 1; i < count; ++i)
    {
        clause += ", P" + std::to_string(i);
        files.push_back({"P" + std::to_string(i), ""});
    }
    // T is one more file on top of its parents, so wide(255) makes 256 files.
    files.push_back({"T", clause + ";"});
    return files;
}

// The limit rows work out as follows. F0 stands at depth 0, so chain(65) ends with F64 exactly 64
// deep and passes, while in chain(66) F65 is one too deep. The reading limit counts T too: 255
// parents and T make 256, and with 300 parents P255 would be the 257th file and is refused. Item
// failures end in file and line; a failure in a self block has neither, and the limits name the
// file only.
const tErrorCase kErrorCases[] = {
    {"OnlyComments", {{"A", "// one\n//two\n\n"}}, "A", 0, ""},
    {"EmptyCommentSwallowsNextLine", {{"A", "//\nthis is no item\nint a = 1;\n"}}, "A", 0, ""},
    {"CommentWithoutNewlineIsNoComment",
     {{"A", "int a = 1;\n// tail"}},
     "A",
     13,
     "Item type '//' invalid or not specified - In \"A\" Line #2"},
    {"KeywordsArePrefixes", {{"A", "integer x = 1;"}}, "A", 14, "Expected '=' while adding: eger - In \"A\" Line #1"},
    {"IntStopsAtThePoint", {{"A", "int a = 1.5;"}}, "A", 15,
     "Missing semicolon after setting item: a - In \"A\" Line #1"},
    {"FloatNeedsADigitFirst", {{"A", "\n\nfloat f = .5;"}}, "A", 9, "Invalid value specified for: f - In \"A\" Line #3"},
    {"BadBool", {{"A", "bool b = yes;"}}, "A", 7, "Invalid value specified for: b - In \"A\" Line #1"},
    {"UnclosedString", {{"A", "string s = \"abc;\n"}}, "A", 10, "Invalid value specified for: s - In \"A\" Line #1"},
    {"ShortVector", {{"A", "vector v = (1, 2);"}}, "A", 11, "Invalid value specified for: v - In \"A\" Line #1"},
    {"InstanceOnlyNull", {{"A", "instance i = 5;"}}, "A", 6, "Invalid value specified for: i - In \"A\" Line #1"},
    {"ChildElementOnlyNull", {{"A", "child element c = x;"}}, "A", 6, "Invalid value specified for: c - In \"A\" Line #1"},
    {"ArrayTrailingComma", {{"A", "int[] a = {1,};"}}, "A", 8, "Invalid value specified for: a - In \"A\" Line #1"},
    {"ArrayWithoutBraces", {{"A", "int[] a = 1;"}}, "A", 17, "Invalid value specified for: a - In \"A\" Line #1"},
    {"ArrayBadSeparator", {{"A", "int[] a = {1;2};"}}, "A", 17, "Invalid value specified for: a - In \"A\" Line #1"},
    {"MissingIdentifier", {{"A", "int = 1;"}}, "A", 12, "Invalid identifier specified - In \"A\" Line #1"},
    {"MissingEquals", {{"A", "int a 1;"}}, "A", 14, "Expected '=' while adding: a - In \"A\" Line #1"},
    {"ModifiersOutOfOrder", {{"A", "derivable static int x = 1;"}}, "A", 13,
     "Item type 'static' invalid or not specified - In \"A\" Line #1"},
    {"RedeclaredWithoutOverride",
     {{"A", kA}, {"B", "inherits A;\nint x = 2;"}},
     "B",
     4,
     "Attempted to override 'x' without specifying 'override' - In \"B\" Line #2"},
    {"OverrideWithOtherType",
     {{"A", kA}, {"B", "inherits A;\noverride float x = 2;"}},
     "B",
     4,
     "Attempted to override 'x' with incorrect scope or type - In \"B\" Line #2"},
    {"OverrideWithOtherScope",
     {{"A", kA}, {"B", "inherits A;\noverride static int x = 2;"}},
     "B",
     4,
     "Attempted to override 'x' with incorrect scope or type - In \"B\" Line #2"},
    {"OverrideNonExistent", {{"A", "override int y = 1;"}}, "A", 4,
     "Attempted to override non-existent item 'y' - In \"A\" Line #1"},
    {"OverrideUnspecified", {{"A", "override unspecified int y;"}}, "A", 4,
     "Attempted to override an item with an 'unspecified' item - In \"A\" Line #1"},
    {"UnspecifiedAfterItem", {{"A", "int y = 1;\nunspecified int y;"}}, "A", 4,
     "Attempted to override 'y' with an unspecified variable - In \"A\" Line #2"},
    {"UnspecifiedTwice", {{"A", "unspecified int y;\nunspecified int y;"}}, "A", 4,
     "Attempted to override 'y' with an unspecified variable - In \"A\" Line #2"},
    {"SpecifyWithoutOverride", {{"A", "unspecified int y;\nint y = 2;"}}, "A", 4,
     "Attempted to override 'y' without specifying 'override' - In \"A\" Line #2"},
    {"SpecifyWithOtherType", {{"A", "unspecified int y;\noverride float y = 2;"}}, "A", 4,
     "Attempted to override 'y' with incorrect scope or type - In \"A\" Line #2"},
    {"SpecifyWithOtherScope", {{"A", "unspecified static int y;\noverride int y = 2;"}}, "A", 4,
     "Attempted to override 'y' with incorrect scope or type - In \"A\" Line #2"},
    {"AddWithoutOverride", {{"A", "int[] a = {1};\nint[] a += 4;"}}, "A", 4,
     "Attempted to add to array 'a' with out specifying 'override' - In \"A\" Line #2"},
    {"AddToNonArrayType", {{"A", "int[] a = {1};\noverride int a += 4;"}}, "A", 14,
     "Attempted to add to 'a' which is not an array - In \"A\" Line #2"},
    {"AddToNonExistent", {{"A", "override int[] b += 4;"}}, "A", 4,
     "Attempted to add to a non-existent array b - In \"A\" Line #1"},
    {"AddWithOtherType", {{"A", "string[] s = {\"a\"};\noverride float[] s += 1.0;"}}, "A", 4,
     "Attempted to add to array 's' with incorrect type. - In \"A\" Line #2"},
    {"AddToInstances", {{"A", "instance[] i = {null};\noverride instance[] i += null;"}}, "A", 19,
     "Invalid value specified for i - In \"A\" Line #2"},
    {"AddBadValue", {{"A", "int[] a = {1};\noverride int[] a += 4, x;"}}, "A", 8,
     "Invalid value specified for a - In \"A\" Line #2"},
    {"AddMissingBrace", {{"A", "int[] a = {1};\noverride int[] a += {4, 5;"}}, "A", 17,
     "Missing closing brace after setting a - In \"A\" Line #2"},
    {"AddMissingSemicolon", {{"A", "int[] a = {1};\noverride int[] a += 4\n"}}, "A", 15,
     "Missing semicolon after setting a - In \"A\" Line #3"},
    {"DiamondReadsTheSharedParentTwice",
     {{"C", "\nint c = 1;"}, {"A", "inherits C;"}, {"B", "inherits C;"}, {"D", "inherits A, B;"}},
     "D",
     19,
     "Attempted to override 'c' without specifying 'override' - In \"C\" Line #2"},
    // The text names the shared file as the file that read it again asked.
    {"SharedAncestorFailsUnderTheNameAskedAgain",
     {{"Base", "int c = 0;"}, {"C", "inherits base;"}, {"A", "inherits C;"}, {"D", "inherits A, c;"}},
     "D",
     19,
     "Attempted to override 'c' without specifying 'override' - In \"base\" Line #1"},
    {"SharedUnspecifiedFailsAgain",
     {{"P", "\n\nunspecified int u;\n"}, {"D", "inherits P, p;"}},
     "D",
     19,
     "Attempted to override 'u' with an unspecified variable - In \"p\" Line #3"},
    {"DoubledChainFailsAtTheFirstDeclarationReadAgain", chain(24, true, "\nint y = 1;"), "F0", 19,
     "Attempted to override 'y' without specifying 'override' - In \"F23\" Line #2"},
    {"ChainAtTheDepthLimit", chain(65, false), "F0", 0, ""},
    {"ChainPastTheDepthLimit", chain(66, false), "F0", 19,
     "DDF file 'F65' lies more than 64 files deep in an inheritance."},
    {"DoubledChainPastTheDepthLimit", chain(70, true), "F0", 19,
     "DDF file 'F65' lies more than 64 files deep in an inheritance."},
    {"ReadingsUpToTheLimit", wide(255), "T", 0, ""},
    {"ReadingsPastTheLimit", wide(300), "T", 19,
     "DDF file 'P255' was not read: a load reads at most 256 files through inheritance."},
    {"InheritsWithoutComma", {{"A", kA}, {"B", kA}, {"C", "inherits A B;"}}, "C", 15, ""},
    {"InheritsWithoutName", {{"A", "inherits ;"}}, "A", 19, ""},
    {"ParentNotFound", {{"A", "inherits Missing;"}}, "A", 19,
     "Unable to find DDF file matching the name: Missing. Record will be ignored."},
    {"ParentFailureKeepsItsText",
     {{"P", "int a 1;"}, {"A", "inherits P;"}},
     "A",
     19,
     "Expected '=' while adding: a - In \"P\" Line #1"},
    {"InheritsItself", {{"A", "inherits A;\nint a = 1;"}}, "A", 19, "DDF file 'A' inherits itself."},
    {"InheritsItselfThroughOthers",
     {{"A", "inherits B;"}, {"B", "inherits c;"}, {"C", "inherits a;"}},
     "A",
     19,
     "DDF file 'a' inherits itself."},
    {"SelfWithoutBlockLast", {{"A", "int a = 1;\nself;"}}, "A", 13,
     "Item type '' invalid or not specified - In \"A\" Line #2"},
    {"SelfWithoutBlockThenItem", {{"A", "self;\nint a = 1;"}}, "A", 0, ""},
    {"SelfMissingSemicolon", {{"A", "self { int m = 1; }"}}, "A", 15, "Missing semicolon after setting item: self"},
    {"MetaBadType", {{"A", "float f = 1.0 { foo m = 2; };"}}, "A", 13,
     "Meta data type 'foo' invalid or not specified - In \"A\" Line #1"},
    {"MetaUnclosed", {{"A", "self { int m = 1;"}}, "A", 13, "Meta data type '' invalid or not specified"},
    {"MetaBadIdentifier", {{"A", "self { int = 1; };"}}, "A", 12, "Invalid meta data identifier specified"},
    {"MetaMissingEquals", {{"A", "self { int m 1; };"}}, "A", 14, "Expected '=' while adding: m"},
    {"MetaBadValue", {{"A", "self { int m = x; };"}}, "A", 8, "Invalid value specified for meta data: m"},
    {"MetaMissingSemicolon", {{"A", "float f = 1.0 { float m = 2.0 };"}}, "A", 15,
     "Expected semicolon in meta data for: f - In \"A\" Line #1"},
    {"CommentInsideADeclaration", {{"A", "int // no\n a = 1;"}}, "A", 12,
     "Invalid identifier specified - In \"A\" Line #1"},
    {"FileNotFound", {{"A", kA}}, "Nope", 2,
     "Unable to find DDF file matching the name: Nope. Record will be ignored."},
    {"NameWithExtension", {{"A", kA}}, "A.DDF", 2,
     "Unable to find DDF file matching the name: A.DDF. Record will be ignored."},
    {"LeftUnspecified", {{"Shape", "unspecified static float f;"}}, "shape", 1,
     "f was left unspecified after parsing shape"},
    {"FirstUnspecifiedInTextOrder", {{"A", "unspecified int zeta;\nunspecified int alpha;"}}, "A", 1,
     "alpha was left unspecified after parsing A"},
    // Longer than a name token holds: the message still quotes it whole.
    {"LongNameQuotedWhole", {{"A", "int " + std::string(40000, 'n') + " 1;"}}, "A", 14,
     "Expected '=' while adding: " + std::string(40000, 'n') + " - In \"A\" Line #1"},
};

// Joins the fixture's stored files and parse helper with a table row as parameter, so one test
// body runs for each row.
class ParserErrors : public DDFFixture, public ::testing::WithParamInterface<tErrorCase>
{
};

TEST_P(ParserErrors, ResultAndMessage)
{
    const tErrorCase& c = GetParam();
    setDDFs(c.files);
    // Both checks use EXPECT, so a row with the wrong code still shows its text.
    EXPECT_EQ(parse(c.top), c.result);
    EXPECT_EQ(error, c.error);
}

// Names the tests after the row titles, so one shows up as
// Table/ParserErrors.ResultAndMessage/BadBool and can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Table, ParserErrors, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<tErrorCase>& param) { return param.param.title; });

// An owner whose names lead to a path the pak does not hold.
class tGhostOwner : public kiDDFOwner
{
public:
    // Borrows the pak: the owner neither frees nor copies it, so the pak has to outlive the owner.
    explicit tGhostOwner(kiTextPak* pak) : m_pak(pak) {}
    const kDDFRecord* loadDDFRecord(const kToken&, kString&, bool) override { return nullptr; }
    void releaseDDFRecord(const kDDFRecord&) override {}
    void getDDFNameList(ktArray<kToken>&) override {}
    // Ignores the name asked and reports success, so the lookup of the name cannot fail and the
    // parser goes on to look for the path in the pak.
    bool getDDFPath(const kString&, kTokenPath& path) override
    {
        // Written in lower case, while the message expected below is in upper case: the text comes
        // from the token path, not from this literal.
        path = kTokenPath("ddf\\ghost.ddf");
        return true;
    }
    // The fixture's filled pak is returned, so what fails is the path and not the pak.
    kiTextPak* getDDFTextPak() override { return m_pak; }

private:
    kiTextPak* m_pak;
};

TEST_F(DDFFixture, APathThePakDoesNotHoldIsNamedWithBackslashes)
{
    // A is stored, yet parsing A fails, because the owner sends each name to the ghost path.
    setDDFs({{"A", kA}});
    tGhostOwner owner(&pak());
    kDDFParser parser;
    // The code is the same 2 as for an unknown name; only the text tells the two apart, quoting
    // the path instead of the name and leaving out the sentence about ignoring the record.
    EXPECT_EQ(parser.parse("A", items, nullptr, owner), 2);
    EXPECT_STREQ(parser.getErrorText().c_str(), "Unable to find DDF file matching the name: DDF\\GHOST.DDF");
}
} // namespace
