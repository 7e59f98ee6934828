#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/MemorySystem/kMemorySystem.h"

namespace
{

std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Loads exactly the bytes of text (a buffer of its own size, no NUL after).
bool load(kXmlDocument& doc, const std::string& text, kXmlEncoding encoding = TIXML_DEFAULT_ENCODING)
{
    const std::vector<char> bytes(text.begin(), text.end());
    return doc.LoadMemory(bytes.size(), bytes.data(), encoding);
}

int depthOf(const TiXmlNode* node)
{
    int depth = 0;
    for (const TiXmlElement* e = node->FirstChildElement(); e; e = e->FirstChildElement())
        ++depth;
    return depth;
}

// Sees the copy the parser is given: a text that ends inside a UTF-8
// sequence of up to four bytes makes the parser step up to four bytes past
// the text's end, all of which must be NULs of the copy's own block.
struct tTerminatorCheck : kXmlDocument
{
    std::size_t size = 0;
    int parses = 0;
    const char* Parse(const char* p, TiXmlParsingData* data, kXmlEncoding encoding) override
    {
        ++parses;
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(p[size + i], '\0') << "byte " << i << " after the text";
        return kXmlDocument::Parse(p, data, encoding);
    }
};

TEST(XmlDocument, TextsEndingInsideAMultiByteCharacterStayInsideTheCopy)
{
    // Each ends on the lead byte (or part) of a UTF-8 sequence of 2 to 4
    // bytes, in text, a name, an attribute, a comment, CDATA and after a BOM.
    const char* cases[] = {
        "<a>\xC3",          "<a>\xE2\x82",           "<a>\xF0\x9F\x98",   "<a>\xF0",
        "<a\xE2",           "<a b='\xF0",            "<a b=\"x\xF0\x9F", "<!--\xF0",
        "<a><![CDATA[\xE2", "\xEF\xBB\xBF<a>\xF0\x9F", "\xF0",             "<?xml version='1.0'?>\xF4",
    };
    for (const char* text : cases)
        for (const kXmlEncoding encoding : {TIXML_DEFAULT_ENCODING, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY})
        {
            SCOPED_TRACE(testing::Message() << '"' << text << "\" encoding " << encoding);
            tTerminatorCheck doc;
            doc.size = std::strlen(text);
            EXPECT_TRUE(load(doc, text, encoding));
            EXPECT_EQ(doc.parses, 1);
        }
}

TEST(XmlDocument, NestingIsLimitedWhereTheParserRecurses)
{
    const int limit = kXmlDocument::MAX_DEPTH;
    kXmlDocument ok;
    ASSERT_TRUE(load(ok, repeat("<a>", limit) + repeat("</a>", limit)));
    EXPECT_FALSE(ok.Error()) << ok.ErrorDesc();
    EXPECT_EQ(depthOf(&ok), limit);
    EXPECT_STREQ(ok.getLoadMessage().c_str(), "");

    // One level more, one start tag per line: refused at the line of the
    // tag that goes too deep, naming the document.
    kXmlDocument deep;
    deep.SetValue("levels/deep.xml");
    ASSERT_TRUE(load(deep, "<?xml version=\"1.0\"?>\n" + repeat("<a>\n", limit + 1) + repeat("</a>", limit + 1)));
    EXPECT_TRUE(deep.Error());
    EXPECT_EQ(deep.FirstChild(), nullptr) << "nothing was parsed";
    EXPECT_EQ(std::string(deep.getLoadMessage().c_str()).find("levels/deep.xml:" + std::to_string(limit + 2) + ":"),
              0u)
        << deep.getLoadMessage().c_str();
    EXPECT_NE(std::string(deep.getLoadMessage().c_str()).find(std::to_string(limit)), std::string::npos);

    // Far deeper than the parser's recursion could take, also unclosed,
    // with attributes and self-closing siblings along the way.
    for (const std::string& text : {repeat("<a>", 100000), repeat("<a x='1'><b/>", 100000),
                                    "<r>" + repeat("<a>\r\n", 60000), repeat("<a><!-- c -->", 50000)})
    {
        kXmlDocument huge;
        ASSERT_TRUE(load(huge, text));
        EXPECT_TRUE(huge.Error());
        EXPECT_FALSE(huge.getLoadMessage().isEmpty());
    }
    kXmlDocument crlf;
    ASSERT_TRUE(load(crlf, "<r>\r\n" + repeat("<a>\r\n", limit + 5)));
    EXPECT_EQ(std::string(crlf.getLoadMessage().c_str()).find("XML text:" + std::to_string(limit + 1) + ":"), 0u)
        << crlf.getLoadMessage().c_str();
}

// Texts a scan beside the parser reads otherwise than the parser: a DEL
// byte is a name to the parser, and a character reference runs to its ';'
// (past an end tag) when what lies before the ';' back to the "#" or "x"
// are digits. Each nests 60,000 levels for the parser; each is refused at
// the limit, at the line of the element too deep.
TEST(XmlDocument, TextsThatHideTheirNestingFromAScanAreStillLimited)
{
    const int limit = kXmlDocument::MAX_DEPTH;
    for (const std::string& level :
         {std::string("<\x7F>\n"), std::string("<a>&#</a>#49;\n"), std::string("<a>&#x</a>x31;\n")})
    {
        SCOPED_TRACE(level);
        kXmlDocument doc;
        ASSERT_TRUE(load(doc, repeat(level, 60000)));
        EXPECT_TRUE(doc.Error());
        EXPECT_EQ(doc.FirstChild(), nullptr) << "nothing was parsed";
        EXPECT_EQ(std::string(doc.getLoadMessage().c_str()), "XML text:" + std::to_string(limit + 1) +
                                                                 ": elements nested deeper than " +
                                                                 std::to_string(limit) + " levels");
        // As deep as the limit, the same text is the parser's to judge.
        kXmlDocument fine;
        ASSERT_TRUE(load(fine, repeat(level, limit)));
        EXPECT_EQ(std::string(fine.getLoadMessage().c_str()).find("nested deeper"), std::string::npos)
            << fine.getLoadMessage().c_str();
    }
}

// Attributes are counted per element, each element's own: an element with
// one more than the limit is refused at the line of that attribute, however
// many follow (forty thousand would cost the parser seconds); as many as
// the limit on every element of a document are the parser's to judge.
TEST(XmlDocument, AnElementWithTooManyAttributesIsRefused)
{
    const int limit = kXmlDocument::MAX_ATTRIBUTES;
    std::string attributes;
    for (int i = 0; i < 40000; ++i)
        attributes += (i == limit ? "\n a" : " a") + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    std::string fineAttributes;
    for (int i = 0; i < limit; ++i)
        fineAttributes += " a" + std::to_string(i) + "='1'";
    std::string markupAttributes;
    for (int i = 0; i < limit + 10; ++i)
        markupAttributes += (i == limit ? "\n a" : " a") + std::to_string(i) + (i % 2 ? "='>\"<x>&amp;'" : "=\"'/>\"");
    // In a UTF-8 document (here marked so by its first bytes) the parser
    // skips a byte-order mark where it skips white space, so one before each
    // quoted value hides no attribute.
    const auto marked = [](int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i == kXmlDocument::MAX_ATTRIBUTES ? "\na" : "a") + std::to_string(i) + "=\xEF\xBB\xBF\"" + std::to_string(i) + "\"";
        return text;
    };
    const auto plain = [](int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string(i) + "=\"0\"";
        return text;
    };
    const auto words = [](int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i ? " w" : "w") + std::to_string(i);
        return text;
    };
    const struct
    {
        const char* what;
        std::string text;
        const char* message; // "" when the text parses
    } cases[] = {
        {"forty thousand", "<r>\n<e" + attributes + "/></r>",
         "XML text:3: an element with more than 256 attributes"},
        {"one too many behind byte-order marks", "\xEF\xBB\xBF<r>\n<e " + marked(limit + 1) + "/></r>",
         "XML text:3: an element with more than 256 attributes"},
        {"forty thousand behind byte-order marks", "\xEF\xBB\xBF<r>\n<e " + marked(40000) + "/></r>",
         "XML text:3: an element with more than 256 attributes"},
        {"the limit behind byte-order marks", "\xEF\xBB\xBF<r>\n<e " + marked(limit) + "/></r>", ""},
        {"on the child of a full parent", "<r" + fineAttributes + ">\n<e" + attributes + "/></r>",
         "XML text:3: an element with more than 256 attributes"},
        {"the limit on the parent and on each child",
         "<r" + fineAttributes + ">" + repeat("<e" + fineAttributes + "/>", 3) + "</r>", ""},
        // Values may hold markup; what looks like a comment may open a
        // quote; a character reference runs to its ';' over what looks like
        // a comment: the parser still reads every attribute of the element.
        {"values holding markup", "<r>\n<e" + markupAttributes + "/></r>",
         "XML text:3: an element with more than 256 attributes"},
        {"behind a comment that opens a quote", "<r><!-- x=' -->\n<e" + attributes + "/><!-- ' --></r>",
         "XML text:3: an element with more than 256 attributes"},
        {"behind a reference over a comment's start", "<r>&#<!--#49;\n<e" + attributes + "/></r>",
         "XML text:3: an element with more than 256 attributes"},
        // A declaration ("<?xml" in any case, in an element too) reads its
        // version, encoding and standalone values as attributes' values: a
        // '>' there ends nothing, and what looks like a comment or a CDATA
        // section behind it opens none. A word that is no such name runs
        // only to the first '>'.
        {"behind a comment's start in a declaration's value",
         "<?xml version='><!--'?><r>\n<e" + attributes + "/></r>",
         "XML text:3: an element with more than 256 attributes"},
        {"behind a CDATA start in a declaration's value",
         "<?xml encoding=\"><![CDATA[\"?><r>\n<e" + attributes + "/></r>",
         "XML text:3: an element with more than 256 attributes"},
        {"behind a declaration in an element", "<r><?XML Standalone = '><!--' ?>\n<e" + attributes + "/></r>",
         "XML text:3: an element with more than 256 attributes"},
        {"the limit behind a declaration holding markup",
         "<?xml version='>' encoding=\"<x " + repeat("w ", 300) + "\"?><r>\n<e" + fineAttributes + "/></r>",
         ""},
        {"in a comment behind a declaration's other word",
         "<?xml xversion='><!-- ' ?>\n<e" + attributes + "/> --><r/>", ""},
        // A name may begin with any byte from 0x7F up, DEL too.
        {"three hundred on an element named by a DEL byte", "<\x7F" + plain(300) + "/>",
         "XML text:1: an element with more than 256 attributes"},
        {"forty thousand on an element named by a DEL byte", "<\x7F" + plain(40000) + "/>",
         "XML text:1: an element with more than 256 attributes"},
        {"the limit on an element named by a DEL byte", "<\x7F" + plain(limit) + "/>", ""},
        // A document declared in another encoding than UTF-8 is read a byte
        // a character: the 0xE9 of "caf\xE9" swallows no quote.
        {"a word of ISO-8859-1 before three hundred words in a value",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r x=\"caf\xE9\" y=\"" + words(300) + "\"/>", ""},
        {"the same document declared as UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r x=\"caf\xC3\xA9\" y=\"" + words(300) + "\"/>", ""},
        // The same byte read as a UTF-8 lead swallows the quote that ends
        // the value and the space after it: the value then runs to the first
        // quote inside y's, and the attributes behind it are read as the
        // element's. Counted a byte a character there are two attributes;
        // counted as UTF-8, three hundred.
        {"an ISO-8859-1 value before a value holding three hundred attributes",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r x=\"caf\xE9\" y='\"" + plain(300) + "'/>", ""},
        {"the same bytes declared as UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r x=\"caf\xE9\" y='\"" + plain(300) + "'/>",
         "XML text:2: an element with more than 256 attributes"},
        // A character reference whose ';' lies behind a quote, with digits
        // before it back to an 'x', holds that quote: one attribute.
        {"a reference over three hundred attributes", "<r x=\"&#x\"" + plain(300) + " z=\"x41;\"/>", ""},
        {"a long comment and long text",
         "<r><!-- " + repeat("a='1' ", 1000) + "-->" + repeat("it's a=1 ", 1000) + "<e" + fineAttributes +
             "/></r>",
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        kXmlDocument doc;
        ASSERT_TRUE(load(doc, c.text));
        EXPECT_EQ(std::string(doc.getLoadMessage().c_str()), c.message);
        EXPECT_EQ(doc.Error(), *c.message != '\0');
        if (*c.message)
        {
            EXPECT_EQ(doc.FirstChild(), nullptr) << "nothing was kept";
        }
    }
}

TEST(XmlDocument, MarkupThatOpensNoElementDoesNotCountTowardsTheLimit)
{
    const std::string many = repeat("<x>", kXmlDocument::MAX_DEPTH + 50);
    const std::string deepButFine =
        repeat("<a>", kXmlDocument::MAX_DEPTH - 1) + "<leaf/>" + repeat("</a>", kXmlDocument::MAX_DEPTH - 1);
    const std::string cases[] = {
        "<r><!-- " + many + " --></r>",
        "<r><![CDATA[" + many + "]]></r>",
        "<r a='" + many + "' b=\"" + many + "\"/>",
        "<r a=\">>\" b='<'>" + repeat("<e/>", 1000) + "</r>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE r><r><?style a > b?>" + repeat("<e a='1' />", 1000) +
            "</r>",
        repeat("<s>text &lt; more</s>", 1000),
        "<r>" + deepButFine + "<!-- " + many + " -->" + deepButFine + "</r>",
        // More words than an element may have attributes, behind a '<', in
        // a comment, a CDATA section and a processing instruction.
        "<r><!-- <x " + repeat("w ", 300) + "--><![CDATA[<x " + repeat("w ", 300) + "]]><?do <x " +
            repeat("w ", 300) + "?><e a='1' b='2' c='3'/></r>",
    };
    for (const std::string& text : cases)
    {
        SCOPED_TRACE(text.substr(0, 60));
        kXmlDocument doc;
        ASSERT_TRUE(load(doc, text));
        EXPECT_FALSE(doc.Error()) << doc.ErrorDesc() << " / " << doc.getLoadMessage().c_str();
    }
}

} // namespace

// A parser reading past the end of its copy would find text that completes
// the element and report an attribute that was never in the document.
namespace
{
// A heap whose blocks are followed by the rest of a well-formed document, so
// that a parser reading past the end of its copy would find text that
// completes the element.
class tTrailingTextHeap : public kHeap
{
public:
    static constexpr const char* TRAIL = "AAAA=\"1\"/>";

    tTrailingTextHeap()
        : kHeap("TrailingTextHeap", nullptr, &kMemorySystem::get().getSegmentManager(), nullptr, false, true)
    {
    }
    void* malloc(std::size_t size, std::size_t alignment, const char* file, int line) override
    {
        const std::size_t trail = std::strlen(TRAIL) + 1;
        auto* block = static_cast<char*>(kHeap::malloc(size + trail, alignment, file, line));
        if (block)
            std::memcpy(block + size, TRAIL, trail);
        return block;
    }
};
} // namespace

TEST(XmlDocument, TextEndingInsideAMultiByteCharacterIsNotReadPastItsEnd)
{
    tTrailingTextHeap heap;
    // Each text ends inside a character of two, three or four bytes: in an
    // attribute value, an attribute name, an element name and in text.
    const std::string cases[] = {
        "<?xml version=\"1.0\"?><R P=\"L\xC2", "<?xml version=\"1.0\"?><R P=\"L\xE4",
        "<?xml version=\"1.0\"?><R P='\xF0",   "<?xml version=\"1.0\"?><R P=\"\xE4m",
        "<?xml version=\"1.0\"?><R x\xC2",     "<?xml version=\"1.0\"?><R\xE4",
        "<?xml version=\"1.0\"?><R>t\xE4",     "<?xml version=\"1.0\"?><R P=\"\xF8",
        "<?xml version=\"1.0\"?><R P=\"\xFC",  "<?xml version=\"1.0\"?><R P=\"\xFF",
    };
    for (const std::string& text : cases)
    {
        SCOPED_TRACE(testing::PrintToString(text));
        kXmlDocument* document = new (heap) kXmlDocument();
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(document->LoadMemory(static_cast<unsigned long>(text.size()), text.data()));
        EXPECT_TRUE(document->Error());
        // Nothing read comes from beyond the text.
        if (const kXmlElement* root = document->FirstChildElement())
            for (const kXmlAttribute* a = root->FirstAttribute(); a; a = a->Next())
            {
                EXPECT_EQ(std::strstr(a->Name(), "AAAA"), nullptr);
                EXPECT_EQ(a->ValueStr().find("AAAA"), std::string::npos);
            }
        delete document;
    }
}

namespace
{
// Sees the text the parser is handed: how far it reads as a text (to its
// first NUL), and whether the bytes after that are NULs too, so that a step
// over a multi-byte character there cannot read on.
struct tTextSeen : kXmlDocument
{
    std::size_t length = 0;
    bool nulsAfter = false;
    const char* Parse(const char* p, TiXmlParsingData* data, kXmlEncoding encoding) override
    {
        length = std::strlen(p);
        nulsAfter = true;
        for (std::size_t i = 1; i <= 4; ++i)
            nulsAfter = nulsAfter && p[length + i] == '\0';
        return kXmlDocument::Parse(p, data, encoding);
    }
};

std::int32_t elementsNamed(const TiXmlNode* node, const char* name)
{
    std::int32_t count = 0;
    for (const TiXmlElement* e = node->FirstChildElement(); e; e = e->NextSiblingElement())
        count += (std::strcmp(e->Value(), name) == 0) + elementsNamed(e, name);
    return count;
}
} // namespace

// In UTF-8 the parser steps over a NUL inside a multi-byte character and
// reads on, but its tracker of rows and columns stops at the NUL without
// keeping its place and walks again from there for every later node: such
// a text of 440 KB cost a minute. The text ends at its first NUL, as the
// parser takes a text to end: nothing after it is parsed, and the place of
// the error is on the line the text ends on.
TEST(XmlDocument, ATextEndsAtItsFirstNulEvenInsideAMultiByteCharacter)
{
    const std::string declaration = "<?xml version=\"1.0\"?>";
    // Each later node walked again over this run, before the NUL.
    const std::string run(2000, 'x');
    const std::string nodes = repeat("<b/>", 500) + "</r>";
    const struct
    {
        const char* what;
        std::string before; // the text before the NUL, all on line 1
        std::string after;  // from the NUL on
        kXmlEncoding encoding;
    } cases[] = {
        {"an attribute value of 440 KB", declaration + "<r a=\"" + std::string(200000, 'x') + "\xEF",
         std::string("\0x\">", 4) + repeat("<b/>", 60000) + "</r>", TIXML_DEFAULT_ENCODING},
        {"after a name that begins with F0", declaration + "<r \xF0zz=\"" + run + "\xEF",
         std::string("\0x\">", 4) + nodes, TIXML_DEFAULT_ENCODING},
        {"after a reference", declaration + "<r a=\"&#65;" + run + "\xEF", std::string("\0x\">", 4) + nodes,
         TIXML_DEFAULT_ENCODING},
        {"in text", declaration + "<r>" + run + "\xEF", std::string("\0x", 2) + nodes,
         TIXML_DEFAULT_ENCODING},
        {"after a byte-order mark", "\xEF\xBB\xBF<r a=\"" + run + "\xF0", std::string("\0xx\">", 5) + nodes,
         TIXML_DEFAULT_ENCODING},
        {"asked for UTF-8", "<r a=\"" + run + "\xE4", std::string("\0x\">", 4) + nodes, TIXML_ENCODING_UTF8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = c.before + c.after;
        tTextSeen doc;
        ASSERT_TRUE(load(doc, text, c.encoding));
        EXPECT_EQ(doc.length, c.before.size());
        EXPECT_TRUE(doc.nulsAfter);
        EXPECT_TRUE(doc.Error());
        EXPECT_EQ(elementsNamed(&doc, "b"), 0);
        EXPECT_EQ(std::string(doc.getLoadMessage().c_str()).rfind("XML text:1:", 0), 0u)
            << doc.getLoadMessage().c_str();
    }
}
