/*
 * Builds BGF files in memory, loads them into a kernel on the test heap and checks the elements,
 * attributes, tree and error text that come out. Bytes come from XML, from bgfbuild records whose
 * header, lengths or type hashes a test can bend, or from a literal byte list. They go through
 * Load, which streams them into the fixture's current presentation and keeps the importer's error
 * text. The lookups by id, by type and name, and by parent then read that same presentation, so a
 * test that needs a clean slate must put a new one in the field before it loads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/bgf/bgfbuild.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/kernel/VZTestHeap.h"
#include "ui/loader/VZLoader_BGFDeserializer.h"
#include "ui/loader/VZLoader_MemoryInputStream.h"

using namespace Vuzor;

namespace
{

using TBytes = std::vector<std::uint8_t>;

const std::uint32_t kName = CHash::Hash("name");

// Gives each test its own kernel with one presentation, "menu", as the target of Load. ReleaseAll
// deletes just the kernel; the presentation pointer is not deleted separately.
class Loader : public VZTest::CHeapFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the first allocation made for the kernel, since tests
        // look into the requests the heap has recorded.
        CHeapFixture::SetUp();
        kernel = new CKernel();
        presentation = kernel->CreatePresentation("menu");
    }
    void ReleaseAll() override
    {
        delete kernel;
        kernel = nullptr;
    }
    // Loads into the current presentation and returns what StreamPresentation says. The error text
    // is overwritten after successes too, so it always belongs to the last load. Passing an
    // importer lets a test run several files through one object and see whether state carries
    // over; without one, each call starts from a new importer.
    bool Load(const TBytes& bytes, CBGFDeserializer* importer = nullptr)
    {
        // The stream is given a pointer and a size, so the byte vector has to stay alive and
        // unchanged until the call returns; the caller's reference ensures that.
        CMemoryInputStream stream(bytes.data(), static_cast<long>(bytes.size()));
        CBGFDeserializer own(*kernel);
        CBGFDeserializer& d = importer != nullptr ? *importer : own;
        const bool ok = kernel->StreamPresentation(&stream, &d, presentation);
        error = d.GetErrorString();
        return ok;
    }
    TBytes FromXml(const std::string& xml)
    {
        bgfbuild::Presentation p;
        std::string reason;
        // A fatal assertion needs a function returning void, so a parse failure is recorded here
        // as non-fatal and whatever the builder holds is still written out.
        EXPECT_TRUE(bgfbuild::fromXml(xml, p, reason)) << reason;
        return bgfbuild::write(p);
    }
    CElement* Element(void* id) { return kernel->GetElement(id); }
    CElement* Root() { return Element(presentation->GetRoot()); }
    // Keeps the order in which the iterator meets the children. Tests compare the whole vector, so
    // they check sibling order as well as membership.
    std::vector<CElement*> Children(CElement* parent)
    {
        std::vector<CElement*> out;
        for (CElementChildrenIterator it(parent); !it.IsDone(); ++it)
        {
            out.push_back(it.Get());
        }
        return out;
    }
    // The presentation's element of the given type whose "name" is name.
    CElement* Named(std::uint32_t typeHash, const char* name)
    {
        // Returns the first match in the order of the presentation's ids, which matters when a
        // file is loaded twice into it. The fallback for a missing name is an empty string, so a
        // search for "" also matches an element that has no name at all; a test that cares must
        // ask the attribute map separately.
        for (void* id : presentation->GetElementIDs())
        {
            CElement* e = Element(id);
            if (e->GetTypeInfo()->typeHash == typeHash &&
                e->GetAttributeMap().String(kName, TString()) == name)
            {
                return e;
            }
        }
        return nullptr;
    }
    // Copies an array attribute into a vector. E has to be the type the value is stored as, and
    // bool arrays are read as std::uint8_t. A missing attribute gives an empty vector, the same as
    // an array without entries, so absence is checked with Has instead.
    template <class E> std::vector<E> Array(CElement* e, const char* name)
    {
        E* elements = nullptr;
        std::uint32_t count = 0;
        if (!e->GetAttributeMap().Get(CHash::Hash(name), elements, &count))
        {
            return {};
        }
        return std::vector<E>(elements, elements + count);
    }

    CKernel* kernel = nullptr;
    // The target of Load and the place Named and Root look in. Tests swap it for a new one between
    // loads.
    CPresentation* presentation = nullptr;
    std::string error;
};

// A presentation with forward references, a reference array, a custom
// attribute, a buffer, events referring back and forward, and a tree that
// places an event. Ids start at base, so each id width is exercised in full.
std::string Menu(bool bigEndian, int width, unsigned long long base)
{
    // Maps the small numbers used below to real ids by adding base: with base 0x10, record 1 gets
    // 17 and record 6 gets 22. Records use 1 to 6; 99 is kept for a reference that no record
    // answers.
    auto id = [&](int n) { return std::to_string(base + static_cast<unsigned long long>(n)); };
    return "<bgf byteorder=\"" + std::string(bigEndian ? "big" : "little") + "\" idwidth=\"" +
           std::to_string(width) +
           "\">"
           "<element id=\"" +
           id(1) +
           "\" type=\"scene\">"
           "  <attribute name=\"name\">Main</attribute>"
           "  <attribute name=\"backgroundcolor\">10 20 30 40</attribute>"
           "  <attribute name=\"looptime\">-5000</attribute>"
           "</element>"
           "<element id=\"" +
           id(2) +
           "\" type=\"model\">"
           "  <attribute name=\"name\">Box</attribute>"
           "  <attribute name=\"modelbufref\">" +
           id(4) +
           "</attribute>"
           "  <attribute name=\"position\">1.5 -2 3 1</attribute>"
           "  <attribute name=\"materials\">" +
           id(3) + " " + id(99) +
           "</attribute>"
           "  <attribute name=\"weight\" type=\"int16\">-300</attribute>"
           "  <attribute name=\"flags\" type=\"uint16[]\">65535 2</attribute>"
           "</element>"
           "<element id=\"" +
           id(3) +
           "\" type=\"material\">"
           "  <attribute name=\"name\">Paint</attribute>"
           "  <attribute name=\"subsetindex\">-7</attribute>"
           "  <attribute name=\"opacity\">0.25</attribute>"
           "  <attribute name=\"blendmode\">200</attribute>"
           "</element>"
           "<element id=\"" +
           id(4) +
           "\" type=\"modelbuffer\">"
           "  <attribute name=\"bufferdata\">1 2 255</attribute>"
           "  <attribute name=\"bufferindex\">5</attribute>"
           "</element>"
           "<event id=\"" +
           id(5) +
           "\">"
           "  <attribute name=\"name\">onactivate</attribute>"
           "  <attribute name=\"targetid\">" +
           id(2) +
           "</attribute>"
           "  <attribute name=\"resultslist\">" +
           id(6) + " " + id(3) +
           "</attribute>"
           "  <attribute name=\"time\">0.5</attribute>"
           "</event>"
           "<event id=\"" +
           id(6) +
           "\">"
           "  <attribute name=\"name\">reset</attribute>"
           "  <attribute name=\"activeelementid\">" +
           id(5) +
           "</attribute>"
           "  <attribute name=\"targetid\">" +
           id(6) +
           "</attribute>"
           "</event>"
           "<tree><node id=\"" +
           id(1) +
           "\">"
           "  <node id=\"" +
           id(2) + "\"><node id=\"" + id(3) +
           "\"/></node>"
           "  <node id=\"" +
           id(5) +
           "\"/>"
           "</node></tree></bgf>";
}

struct SLayout
{
    bool bigEndian;
    int width;
    unsigned long long base;
};
// Each width appears once per byte order. The big-endian bases have the top bit of their width
// set, for example 0xE0 + 1 = 225 in one byte, so ids beyond the signed range of the width are
// covered too.
const SLayout kLayouts[] = {
    {false, 1, 0x10},
    {true, 1, 0xE0},
    {false, 2, 0x1234},
    {true, 2, 0xFE00},
    {false, 4, 0x12345678},
    {true, 4, 0xFEDCBA00},
    {false, 8, 0x123456789ABCDE00ull},
    {true, 8, 0xFEDCBA9876543200ull},
};

TEST_F(Loader, EveryByteOrderAndIdWidthLoadsTheSameTree)
{
    for (const SLayout& layout : kLayouts)
    {
        SCOPED_TRACE(std::to_string(layout.width) + (layout.bigEndian ? " big" : " little"));
        // A new presentation per layout keeps the element count and the lookups by name free of
        // the previous round's elements.
        presentation = kernel->CreatePresentation("menu");
        ASSERT_TRUE(Load(FromXml(Menu(layout.bigEndian, layout.width, layout.base)))) << error;
        // Four element records and two events: an event becomes an element of the presentation
        // like the others.
        EXPECT_EQ(presentation->GetElementIDs().size(), 6u);

        CElement* scene = Root();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->GetTypeInfo()->typeHash, TYPE_SCENE);
        EXPECT_EQ(scene->GetAttributeMap().String(kName, TString()), "Main");
        const _COLOR4 c = scene->Color4(CHash::Hash("backgroundcolor"), _COLOR4{}, GRAPH_NONE);
        EXPECT_EQ((std::vector<int>{c.r, c.g, c.b, c.a}), (std::vector<int>{10, 20, 30, 40}));
        EXPECT_EQ(scene->Int32(CHash::Hash("looptime"), 0, GRAPH_NONE), -5000);
        // The file does not set this attribute. It is asked for with false as the fallback, so
        // true cannot come from the call itself.
        EXPECT_TRUE(scene->Boolean(CHash::Hash("active"), false, GRAPH_NONE)) << "the root's default";

        CElement* model = Named(TYPE_MODEL, "Box");
        CElement* material = Named(TYPE_MATERIAL, "Paint");
        CElement* activate = Named(TYPE_LOGICEVENT, "onactivate");
        CElement* reset = Named(TYPE_LOGICEVENT, "reset");
        ASSERT_TRUE(model && material && activate && reset);
        // The event placed in the tree is an ordinary child of the scene, after the model, as the
        // nodes are written.
        EXPECT_EQ(Children(scene), (std::vector<CElement*>{model, activate}));
        EXPECT_EQ(Children(model), (std::vector<CElement*>{material}));
        // The second event has no node in the tree: it is loaded and can be referred to, but stays
        // without a parent.
        EXPECT_EQ(reset->GetParent(), nullptr);

        // Forward references of elements are fixed up; an id no record has
        // leaves ID_NONE in its slot.
        CElement* buffer = Element(model->ElementRef(CHash::Hash("modelbufref"), nullptr, GRAPH_NONE));
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetTypeInfo()->typeHash, TYPE_MODELBUFFER);
        EXPECT_EQ(Array<void*>(model, "materials"), (std::vector<void*>{material->GetID(), ID_NONE}));
        const _VECTOR4 p = model->Vector4(CHash::Hash("position"), _VECTOR4{}, GRAPH_NONE);
        EXPECT_EQ((std::vector<float>{p.x, p.y, p.z, p.w}), (std::vector<float>{1.5f, -2.0f, 3.0f, 1.0f}));
        EXPECT_EQ(model->GetAttributeMap().Int16(CHash::Hash("weight"), 0), -300);
        EXPECT_EQ(Array<std::uint16_t>(model, "flags"), (std::vector<std::uint16_t>{65535, 2}));
        EXPECT_EQ(material->Int32(CHash::Hash("subsetindex"), 0, GRAPH_NONE), -7);
        EXPECT_EQ(material->Float(CHash::Hash("opacity"), 0, GRAPH_NONE), 0.25f);
        // 200 does not fit a signed byte (it would read as -56), so this also checks that the
        // value is handled as unsigned.
        EXPECT_EQ(material->UInt8(CHash::Hash("blendmode"), 0, GRAPH_NONE), 200);
        // The companion table never loads: the buffer keeps its own data.
        EXPECT_EQ(Array<std::uint8_t>(buffer, "bufferdata"), (std::vector<std::uint8_t>{1, 2, 255}));

        // Events resolve at once: elements and earlier events, not later ones.
        EXPECT_EQ(activate->ElementRef(CHash::Hash("targetid"), nullptr, GRAPH_NONE), model->GetID());
        // The first entry names the later event 6 and becomes ID_NONE; the second names material
        // 3, already loaded. The array keeps its length and positions even when an entry cannot be
        // resolved.
        EXPECT_EQ(Array<void*>(activate, "resultslist"), (std::vector<void*>{ID_NONE, material->GetID()}));
        EXPECT_EQ(activate->Float(CHash::Hash("time"), 0, GRAPH_NONE), 0.5f);
        EXPECT_EQ(reset->ElementRef(CHash::Hash("activeelementid"), nullptr, GRAPH_NONE), activate->GetID());
        // Unlike an array entry, a single event reference that cannot be resolved is not stored at
        // all, so the attribute is absent instead of holding ID_NONE.
        EXPECT_FALSE(reset->GetAttributeMap().Has(CHash::Hash("targetid"))) << "its own id is not loaded yet";
        kernel->DeletePresentation(presentation);
    }
    presentation = nullptr;
}

// The file spelt out byte by byte: little-endian, one-byte ids, a layer
// whose attributes are written under their indices.
TEST_F(Loader, AHandWrittenFileLoads)
{
    const std::uint32_t layer = TYPE_LAYER;
    // The tag starts at offset 8, the version (1) at 16, the id width (1) at 24 and the element
    // count at 36. The type bits are eight bytes after the id: 0x20 in the second of them is bit 8
    // + 5 = 13. Each attribute is a four-byte key, a four-byte code and then the value; 00 00 20
    // 40 is 0x40200000, the float 2.5. The tree ends the file with id 7 and a child count of 0.
    TBytes bytes = {0, 0, 0, 0, 0, 0, 0, 0, 'V', 'u', 'z', 'o', 'r', 'B', 'G', 'F', 1, 0, 0, 0, 0, 0, 0, 0, 1,
                    0, 0, 0, 0, 0, 0, 0,
                    // element section: one layer, id 7, type bit 13
                    0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7, 0x00, 0x20, 0, 0, 0, 0, 0, 0,
                    static_cast<std::uint8_t>(layer), static_cast<std::uint8_t>(layer >> 8),
                    static_cast<std::uint8_t>(layer >> 16), static_cast<std::uint8_t>(layer >> 24),
                    // two attributes: colour (12) and x (float 2.5)
                    2, 0, 0, 0, ATTRIB_LAYER_COLOR_ID, 0, 0, 0, 12, 0, 0, 0, 10, 20, 30, 40,
                    ATTRIB_LAYER_X_ID, 0, 0, 0, 9, 0, 0, 0, 0x00, 0x00, 0x20, 0x40,
                    // no events, the word before the tree, the root without children
                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0};
    ASSERT_TRUE(Load(bytes)) << error;
    CElement* root = Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetTypeInfo()->typeHash, TYPE_LAYER);
    const _COLOR4 c = root->Color4(ATTRIB_LAYER_COLOR_ID, _COLOR4{}, GRAPH_NONE);
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b, c.a}), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(root->Float(ATTRIB_LAYER_X_ID, 0, GRAPH_NONE), 2.5f);
    EXPECT_TRUE(error.empty());
}

// Lets the builder fill in what belongs to the named type. An unknown name is reported as a
// non-fatal failure and the record is returned as it is.
bgfbuild::Record MakeElement(std::uint64_t id, const char* type)
{
    bgfbuild::Record r;
    EXPECT_TRUE(bgfbuild::element(id, type, r)) << type;
    return r;
}

// Code 0 is passed for attributes the type declares itself; a custom attribute needs the VT_ code
// its value is to be written with. The value is parsed from text after the type is settled, since
// the same digits give different bytes for different codes.
bgfbuild::Attribute MakeAttribute(const char* type, const char* name, const std::string& value,
                                  std::uint32_t code = 0)
{
    bgfbuild::Attribute a;
    EXPECT_TRUE(bgfbuild::attribute(type, name, code, a)) << name;
    std::string reason;
    EXPECT_TRUE(bgfbuild::parseValue(value, a, reason)) << reason;
    return a;
}

// The smallest file the other tests start from: one scene, which is also the root. A tree entry
// holds the id, the number of children and whether that number is written to the file at all.
bgfbuild::Presentation OneScene()
{
    bgfbuild::Presentation p;
    p.elements.push_back(MakeElement(1, "scene"));
    p.tree.push_back({1, 0, true});
    return p;
}

// The cases pin the order of the checks: version 2 together with a bad tag must report the
// version, so the tag is looked at second. Widths 0 and 9 lie just outside the accepted range of 1
// to 8.
TEST_F(Loader, HeadersAreCheckedVersionFirst)
{
    const char* version =
        "Incorrect version specified on the presentation. Please export this presentation using the latest "
        "exporter.";
    const char* tag = "Invalid header tag. Not a valid BFG file.";
    struct SCase
    {
        std::uint32_t version;
        const char* tag;
        std::uint8_t width;
        std::string message;
    };
    const SCase cases[] = {
        {2, "VuzorBGF", 4, version},
        {1, "VuzorBGX", 4, tag},
        {2, "VuzorBGX", 4, version},
        {1, "VuzorBG", 4, tag},
        {1, "VuzorBGF", 0, "BGF: an id width of 0 bytes at offset 24 is not supported (1 to 8)."},
        {1, "VuzorBGF", 9, "BGF: an id width of 9 bytes at offset 24 is not supported (1 to 8)."},
    };
    for (const SCase& c : cases)
    {
        // Both byte orders have to give the same message, so the fields must be read in the file's
        // own order before they are judged.
        for (bool big : {false, true})
        {
            bgfbuild::Presentation p = OneScene();
            p.version = c.version;
            p.tag = c.tag;
            p.idWidth = c.width;
            p.bigEndian = big;
            EXPECT_FALSE(Load(bgfbuild::write(p)));
            EXPECT_EQ(error, c.message);
            // A refused header must leave no element behind, which is also why the same
            // presentation can serve all the cases.
            EXPECT_TRUE(presentation->GetElementIDs().empty());
        }
    }
}

// The offset an early-end message names, or -1.
long EarlyEndOffset(const std::string& error)
{
    long offset = -1;
    // sscanf returns 1 when the fixed text matched and a number followed. Any other message, or an
    // empty one, gives 0 or EOF and so -1; callers can test for the right kind of error by asking
    // for an offset of at least 0.
    return std::sscanf(error.c_str(), "BGF: the file ends early at offset %ld", &offset) == 1 ? offset : -1;
}

// Cuts the file at each length from 0 up to one byte short, so the end falls inside every field in
// turn. The reported offset may equal the cut's size, when a read starts exactly at the end, but
// can never lie beyond it.
TEST_F(Loader, EveryTruncationFailsWithTheOffsetItStoppedAt)
{
    for (bool big : {false, true})
    {
        const TBytes whole = FromXml(Menu(big, 4, 100));
        for (std::size_t size = 0; size < whole.size(); ++size)
        {
            // A cut load may already have created elements before it failed, so each one gets its
            // own presentation, deleted with whatever was left in it.
            presentation = kernel->CreatePresentation("cut");
            const TBytes cut(whole.begin(), whole.begin() + static_cast<long>(size));
            EXPECT_FALSE(Load(cut)) << size;
            const long offset = EarlyEndOffset(error);
            EXPECT_GE(offset, 0) << size << ": " << error;
            EXPECT_LE(offset, static_cast<long>(size)) << error;
            kernel->DeletePresentation(presentation);
        }
    }
    // After all the failures the same kernel must still load the complete file, which also shows
    // that the bytes being cut were valid.
    presentation = kernel->CreatePresentation("whole");
    EXPECT_TRUE(Load(FromXml(Menu(true, 4, 100))));
}

TEST_F(Loader, LengthsAndCountsBeyondTheFileStopTheLoad)
{
    struct SCase
    {
        const char* type; // logicevent: an event record
        const char* name;
        std::uint32_t code; // for a custom attribute
        std::string value;
        std::int64_t length;
    };
    // Several lengths are picked so that their size in bytes wraps in 32 bits: 0x80000000 two-byte
    // values make 2^32, which becomes 0, and 0x40000001 four-byte ids make 2^32 + 4, which becomes
    // 4. Either would seem to fit the file if the product were not computed wider or the count
    // checked first.
    const SCase cases[] = {
        {"scene", "name", 0, "abc", 0xFFFFFFFF},
        {"buffer", "bufferdata", 0, "1 2", 0xFFFFFFFF},
        {"animationtrack", "atkeyvalue", 0, "1 2", 0x40000000},
        {"model", "materials", 0, "1", 0x40000001},
        {"scene", "custom", VT_INT16_ARRAY, "1", 0x80000000},
        {"logicevent", "name", 0, "abc", 0xFFFFFFF0},
        {"logicevent", "resultslist", 0, "1", 0x40000001},
        {"logicevent", "custom", VT_FLOAT_ARRAY, "1", 0x40000000},
    };
    for (const SCase& c : cases)
    {
        bgfbuild::Presentation p = OneScene();
        const bool isEvent = std::string(c.type) == "logicevent";
        // Events carry no element type, so their record starts empty, while an element needs its
        // type filled in. Both branches yield a reference into p, so later changes to r reach the
        // file.
        bgfbuild::Record& r =
            isEvent ? p.events.emplace_back() : p.elements.emplace_back(MakeElement(2, c.type));
        r.id = 2;
        r.attributes.push_back(MakeAttribute(c.type, c.name, c.value, c.code));
        // Replaces just the length field as written; the real, short value still follows it, so
        // the file is far smaller than the length claims.
        r.attributes.back().lengthOverride = c.length;
        const TBytes bytes = bgfbuild::write(p);
        EXPECT_FALSE(Load(bytes)) << c.type << " " << c.name;
        EXPECT_GE(EarlyEndOffset(error), 0) << c.name << ": " << error;
        // The length field is named by its value and its own offset.
        const auto length = static_cast<std::uint32_t>(c.length);
        // The length as it stands in this file, low byte first: 0x40000001 is 01 00 00 40.
        // Searching for it gives the offset the message must name, without repeating the layout
        // arithmetic here.
        const unsigned char field[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                        static_cast<unsigned char>(length >> 16),
                                        static_cast<unsigned char>(length >> 24)};
        const auto at = std::search(bytes.begin(), bytes.end(), field, field + 4);
        ASSERT_NE(at, bytes.end()) << c.name;
        EXPECT_NE(error.find("a length of " + std::to_string(length) + " read at offset " +
                             std::to_string(at - bytes.begin()) + ")"),
                  std::string::npos)
            << c.name << ": " << error;
    }
    // The element, attribute and event counts, far beyond the file.
    for (std::size_t offset : {36u, 60u, 68u})
    {
        // The offsets follow from the one-scene file: the element count is at 36, and the record
        // starts at 44 with a four-byte id, eight bytes of type bits and a four-byte hash, which
        // puts its attribute count at 60. With no attributes, one word follows and the event count
        // is at 68.
        TBytes bytes = bgfbuild::write(OneScene());
        for (std::size_t k = 0; k < 4; ++k)
        {
            // Four bytes of 0xFF read as 4294967295 in either byte order.
            bytes[offset + k] = 0xFF;
        }
        EXPECT_FALSE(Load(bytes)) << offset;
        EXPECT_GE(EarlyEndOffset(error), 0) << error;
    }
}

TEST_F(Loader, RecordsOfUnknownTypesAndValuesWithoutBytesKeepTheStreamInStep)
{
    bgfbuild::Presentation p = OneScene();
    bgfbuild::Record unknown = MakeElement(2, "model");
    // The record is built as a model, so that its attributes get proper codes, and then given a
    // type hash the loader does not know. It must still read past a string, an id array and a
    // single id to reach the next record.
    unknown.typeHash = CHash::Hash("hologram");
    unknown.attributes.push_back(MakeAttribute("model", "name", "ghost"));
    unknown.attributes.push_back(MakeAttribute("model", "materials", "1 1 1"));
    unknown.attributes.push_back(MakeAttribute("model", "modelbufref", "1"));
    p.elements.push_back(unknown);
    bgfbuild::Record model = MakeElement(3, "model");
    bgfbuild::Attribute none;
    none.key = CHash::Hash("nothing");
    none.code = 0;
    bgfbuild::Attribute future = none;
    // A code without a known form has no value bytes in the file: the next attribute begins
    // directly after it.
    future.code = 20;
    bgfbuild::Attribute futureArray = none;
    futureArray.code = 200;
    futureArray.lengthOverride = 3; // the count is read, and nothing after it
    // Values of another code than the declared attribute's are read and
    // dropped: no number or byte array may pose as element ids.
    bgfbuild::Attribute number = MakeAttribute("model", "n", "12345678", VT_UINT32);
    number.key = ATTRIB_MODEL_MODELBUFREF_ID;
    bgfbuild::Attribute bytes = MakeAttribute("model", "n", "1 2 3 4 5 6 7 8", VT_UINT8_ARRAY);
    bytes.key = CHash::Hash("materials");
    // The odd attributes come first on purpose. The name and the reference after them can be read
    // correctly only if each earlier one took exactly its own bytes.
    model.attributes = {none,
                        future,
                        futureArray,
                        number,
                        bytes,
                        MakeAttribute("model", "name", "real"),
                        MakeAttribute("model", "modelbufref", "1")};
    p.elements.push_back(model);
    // The root announces two children, and node 2 is written without a child count. Were one read
    // for it, the bytes of node 3 would be taken for that count and the rest of the tree would
    // shift.
    p.tree = {{1, 2, true}, {2, 0, false}, {3, 0, true}};
    ASSERT_TRUE(Load(bgfbuild::write(p))) << error;
    // The scene and the real model; the record of unknown type creates no element.
    EXPECT_EQ(presentation->GetElementIDs().size(), 2u);
    CElement* real = Named(TYPE_MODEL, "real");
    ASSERT_NE(real, nullptr);
    // The number stored under the same key earlier in the record must not win: the reference that
    // came with the right code is the one found.
    EXPECT_EQ(real->ElementRef(CHash::Hash("modelbufref"), nullptr, GRAPH_NONE), Root()->GetID());
    EXPECT_FALSE(real->GetAttributeMap().Has(CHash::Hash("nothing")));
    EXPECT_FALSE(real->GetAttributeMap().Has(CHash::Hash("materials")));
    EXPECT_EQ(Children(Root()), (std::vector<CElement*>{real})) << "the unknown node has no child count";
}

TEST_F(Loader, ValuesAreStoredAsTheirCodesSay)
{
    bgfbuild::Presentation p = OneScene();
    bgfbuild::Record text = MakeElement(2, "text");
    bgfbuild::Attribute cut = MakeAttribute("text", "textstring", "");
    // The explicit size keeps the zero byte and the two letters after it in the file. All five
    // bytes must be consumed, yet the stored string ends at the zero and compares equal to "ab".
    cut.text = std::string("ab\0cd", 5);
    bgfbuild::Attribute flag = MakeAttribute("text", "wordwrap", "7");
    // Any nonzero byte counts as true and is stored as 1, so 2 0 1 comes back as 1 0 1.
    bgfbuild::Attribute flags = MakeAttribute("text", "bits", "2 0 1", VT_BOOL_ARRAY);
    text.attributes = {MakeAttribute("text", "name", ""),
                       cut,
                       flag,
                       flags,
                       MakeAttribute("text", "m", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", VT_MATRIX16),
                       MakeAttribute("text", "globaltransform", "1 0 0 0 0 2 0 0 0 0 3 0 4 5 6 1"),
                       MakeAttribute("text", "i8", "-128 127", VT_INT8_ARRAY),
                       MakeAttribute("text", "i32", "-2147483648 5", VT_INT32_ARRAY),
                       MakeAttribute("text", "u32", "4294967295", VT_UINT32)};
    p.elements.push_back(text);
    for (bool big : {false, true})
    {
        p.bigEndian = big;
        presentation = kernel->CreatePresentation("values");
        ASSERT_TRUE(Load(bgfbuild::write(p))) << error;
        CElement* t = Named(TYPE_TEXT, "");
        ASSERT_NE(t, nullptr);
        // Needed because the lookup by "" would also have accepted a text whose name was missing.
        EXPECT_TRUE(t->GetAttributeMap().Has(kName)) << "an empty string is a value";
        EXPECT_EQ(t->String(CHash::Hash("textstring"), TString("?"), GRAPH_NONE), "ab");
        EXPECT_TRUE(t->Boolean(CHash::Hash("wordwrap"), false, GRAPH_NONE));
        EXPECT_EQ(Array<std::uint8_t>(t, "bits"), (std::vector<std::uint8_t>{1, 0, 1}));
        EXPECT_FALSE(t->GetAttributeMap().Has(CHash::Hash("m"))) << "a matrix has no custom form";
        const _MATRIX16 m = t->Matrix16(CHash::Hash("globaltransform"), _MATRIX16{}, GRAPH_NONE);
        // The sixteen numbers keep their order: index 5 is the sixth, 2, and index 14 the
        // fifteenth, 6.
        EXPECT_EQ(m.m[5], 2.0f);
        EXPECT_EQ(m.m[14], 6.0f);
        EXPECT_EQ(Array<std::int8_t>(t, "i8"), (std::vector<std::int8_t>{-128, 127}));
        EXPECT_EQ(Array<std::int32_t>(t, "i32"), (std::vector<std::int32_t>{INT32_MIN, 5}));
        EXPECT_EQ(t->GetAttributeMap().UInt32(CHash::Hash("u32"), 0), 0xFFFFFFFFu);
    }
}

// Both records with id 2 become elements, so four are created, but the tree and the model's
// reference reach the first one. The second stays in the presentation without a parent.
TEST_F(Loader, DuplicateIdsReachTheFirstRecord)
{
    const TBytes bytes =
        FromXml("<bgf>"
                "<element id=\"1\" type=\"scene\"/>"
                "<element id=\"2\" type=\"layer\"><attribute name=\"name\">first</attribute></element>"
                "<element id=\"2\" type=\"layer\"><attribute name=\"name\">second</attribute></element>"
                "<element id=\"3\" type=\"model\"><attribute name=\"modelbufref\">2</attribute></element>"
                "<tree><node id=\"1\"><node id=\"2\"/><node id=\"3\"/></node></tree></bgf>");
    ASSERT_TRUE(Load(bytes)) << error;
    EXPECT_EQ(presentation->GetElementIDs().size(), 4u);
    CElement* first = Named(TYPE_LAYER, "first");
    CElement* second = Named(TYPE_LAYER, "second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetParent(), Root());
    EXPECT_EQ(second->GetParent(), nullptr);
    CElement* model = Children(Root()).back();
    EXPECT_EQ(model->ElementRef(CHash::Hash("modelbufref"), nullptr, GRAPH_NONE), first->GetID());
}

// What the creation callback saw at the moment it was called, kept because both facts change later
// in the load.
struct SCreation
{
    bool hadName;
    CPresentation* focus;
};

// Adds recording callbacks to the fixture. They are static because triggers take plain function
// pointers; the fixture itself arrives as the user pointer.
class LoaderTriggers : public Loader
{
protected:
    static void Created(CElement& element, void* self)
    {
        auto* t = static_cast<LoaderTriggers*>(self);
        t->created.push_back({element.GetAttributeMap().Has(kName), t->kernel->GetFocus()});
    }
    static bool Changed(CElement& element, const std::uint32_t& attribute, void* self)
    {
        static_cast<LoaderTriggers*>(self)->changed.emplace_back(element.GetTypeInfo()->typeHash, attribute);
        return true;
    }
    std::vector<SCreation> created;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> changed;
};

TEST_F(LoaderTriggers, ElementsAreCreatedEmptyAndOnlyTheFixUpFiresAttributeTriggers)
{
    CElementCreationTriggers creation;
    creation.m_pfnCreate = &Created;
    creation.m_pUserData = this;
    CElementAttributeTrigger trigger(&Changed, this);
    CElementHub& hub = *kernel->GetElementHub();
    // Registered under this key, the trigger is called for elements of every type in the menu,
    // giving six records in all.
    hub.RegisterTrigger(ID_EMPTY_KEY, &creation);
    const std::uint32_t modelbufref = ATTRIB_MODEL_MODELBUFREF_ID;
    const std::uint32_t position = ATTRIB_NODE_POSITION_ID;
    const std::uint32_t name = ATTRIB_ASSET_NAME_ID;
    // The menu sets all three of these attributes, but of the three only the model's forward
    // reference is filled in after its element has been read. The position and name triggers are
    // there to prove silence during plain loading.
    ASSERT_TRUE(hub.RegisterTrigger(TYPE_MODEL, modelbufref, &trigger));
    ASSERT_TRUE(hub.RegisterTrigger(TYPE_NODE, position, &trigger));
    ASSERT_TRUE(hub.RegisterTrigger(TYPE_ASSET, name, &trigger));

    ASSERT_TRUE(Load(FromXml(Menu(false, 4, 1000)))) << error;
    // The trigger objects are locals registered by address, so they are taken out of the hub
    // before this function ends.
    hub.UnregisterTrigger(ID_EMPTY_KEY, &creation);
    hub.UnregisterTrigger(TYPE_MODEL, modelbufref, &trigger);
    hub.UnregisterTrigger(TYPE_NODE, position, &trigger);
    hub.UnregisterTrigger(TYPE_ASSET, name, &trigger);

    ASSERT_EQ(created.size(), 6u);
    for (std::size_t i = 0; i < created.size(); ++i)
    {
        // The four elements are created first, in file order, and the two events after them. Three
        // of the elements do have names in the file, so a missing name here shows they are created
        // before their attributes are set.
        EXPECT_EQ(created[i].hadName, i >= 4) << "only events come with their attributes: " << i;
        EXPECT_EQ(created[i].focus, presentation) << i;
    }
    // The loading presentation has the focus during creation, and it must be given up once the
    // load is over.
    EXPECT_EQ(kernel->GetFocus(), nullptr);
    // The root's "active" default is written through the element as well,
    // but no trigger listens for it here.
    EXPECT_EQ(changed, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{TYPE_MODEL, modelbufref}}));
}

// A chain of 20000 groups, each the single child of the one before. A reader that called itself
// once per level would need that many stack frames.
TEST_F(Loader, ADeepTreeLoadsWithoutRecursion)
{
    constexpr std::uint32_t depth = 20000;
    bgfbuild::Presentation p;
    for (std::uint32_t i = 1; i <= depth; ++i)
    {
        p.elements.push_back(MakeElement(i, "group"));
        // Each entry but the last announces one child, so the nodes follow one another from parent
        // to child.
        p.tree.push_back({i, i < depth ? 1u : 0u, true});
    }
    ASSERT_TRUE(Load(bgfbuild::write(p))) << error;
    std::uint32_t levels = 0;
    for (CElement* e = Root(); e != nullptr; e = e->GetFirstChild())
    {
        ++levels;
    }
    EXPECT_EQ(levels, depth);
}

TEST_F(Loader, AnImporterStartsEveryImportAfresh)
{
    CBGFDeserializer importer(*kernel);
    EXPECT_EQ(importer.GetImportExtensions(), "bgf");
    EXPECT_FALSE(importer.Import("menu.bgf", *presentation));
    // The path keeps everything up to and including the last backslash and drops the file name.
    importer.ImportInitialize("disc\\menus\\main.bgf");
    EXPECT_EQ(importer.GetFilePath(), "disc\\menus\\");
    // Here the whole text is taken as a directory, even though it looks like a file name, and a
    // closing backslash is added.
    importer.SetFilePath("main.bgf");
    EXPECT_EQ(importer.GetFilePath(), "main.bgf\\");

    ASSERT_TRUE(Load(FromXml("<bgf idwidth=\"2\"><element id=\"7\" type=\"scene\"/>"
                             "<tree><node id=\"7\"/></tree></bgf>"),
                     &importer));
    EXPECT_EQ(importer.GetElementIdSize(), 2u);
    CPresentation* first = presentation;
    presentation = kernel->CreatePresentation("second");
    // The second file refers to id 7, which existed only in the first. If the importer kept its id
    // table, the reference would resolve to the other presentation's scene.
    ASSERT_TRUE(Load(FromXml("<bgf idwidth=\"8\"><element id=\"8\" type=\"scene\"/>"
                             "<element id=\"9\" type=\"model\"><attribute name=\"modelbufref\">7</attribute>"
                             "</element><tree><node id=\"8\"><node id=\"9\"/></node></tree></bgf>"),
                     &importer));
    EXPECT_EQ(importer.GetElementIdSize(), 8u);
    CElement* model = Children(Root()).at(0);
    EXPECT_FALSE(model->GetAttributeMap().Has(CHash::Hash("modelbufref")))
        << "ids of the first file are gone";
    // The second import must leave the first presentation's elements alive and usable.
    EXPECT_EQ(Element(first->GetRoot())->GetTypeInfo()->typeHash, TYPE_SCENE);
}

TEST_F(Loader, BufferElementsTryTheCompanionTableOncePerImport)
{
    const TBytes bytes = FromXml("<bgf>"
                                 "<element id=\"1\" type=\"scene\"/>"
                                 "<element id=\"2\" type=\"imagebuffer\">"
                                 "<attribute name=\"bufferdata\">9 8</attribute>"
                                 "<attribute name=\"bufferindex\">0</attribute></element>"
                                 "<element id=\"3\" type=\"modelbuffer\">"
                                 "<attribute name=\"bufferdata\">7</attribute>"
                                 "<attribute name=\"bufferindex\">1</attribute></element>"
                                 "<element id=\"4\" type=\"scriptbuffer\">"
                                 "<attribute name=\"bufferdata\">6</attribute></element>"
                                 "<tree><node id=\"1\"/></tree></bgf>");
    for (int round = 0; round < 2; ++round)
    {
        // Clearing the record first makes the count below cover this load alone.
        heap.requests.clear();
        ASSERT_TRUE(Load(bytes)) << error;
        int tables = 0;
        for (const VZTest::SRequest& r : heap.requests)
        {
            // Three buffer elements lead to a single request of this type, so the attempt is made
            // once and not repeated per buffer. The second round, with a new importer, has to make
            // it again.
            tables += r.type == "CStreamRGF" ? 1 : 0;
        }
        EXPECT_EQ(tables, 1);
    }
    std::vector<std::vector<std::uint8_t>> data;
    for (const char* type : {"imagebuffer", "modelbuffer", "scriptbuffer"})
    {
        for (void* id : presentation->GetElementIDs())
        {
            if (Element(id)->GetTypeInfo()->typeHash == CHash::Hash(type))
            {
                data.push_back(Array<std::uint8_t>(Element(id), "bufferdata"));
            }
        }
    }
    const std::vector<std::uint8_t> image{9, 8}, model{7}, script{6};
    // Both rounds loaded into the same presentation, so each buffer appears twice, grouped by the
    // order of the type names above. Each still holds the bytes from its own record.
    EXPECT_EQ(data, (std::vector<std::vector<std::uint8_t>>{image, image, model, model, script, script}));
}

// The demo disc's menu, as the build writes it.
TEST_F(Loader, TheDemoMenuLoads)
{
    const char* data = std::getenv("QUORVEL_DATA");
    // The test needs the data directory from the environment and fails, instead of being skipped,
    // when the variable is not set.
    ASSERT_NE(data, nullptr);
    std::ifstream in(std::string(data) + "/ui/MENU.xml");
    ASSERT_TRUE(in) << data;
    std::stringstream xml;
    xml << in.rdbuf();
    ASSERT_TRUE(Load(FromXml(xml.str()))) << error;
    EXPECT_EQ(presentation->GetElementIDs().size(), 15u) << "12 elements, 2 script elements, 1 event";
    CElement* scene = Root();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetAttributeMap().String(kName, TString()), "MainMenu");
    CElement* entries = Named(TYPE_LAYER, "Entries");
    CElement* play = Named(TYPE_TEXT, "Play");
    CElement* select = Named(TYPE_LOGICEVENT, "onselect");
    ASSERT_TRUE(entries && play && select);
    // The layer is drawn with the camera below it, and its texts are lit.
    EXPECT_EQ(Children(entries).size(), 9u) << "a camera, a light and seven texts";
    CElement* camera = Named(TYPE_CAMERA, "Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetParent(), entries);
    EXPECT_EQ(play->GetParent(), entries);
    CElement* contract = Named(TYPE_CONTRACT, "Menu");
    ASSERT_NE(contract, nullptr);
    EXPECT_EQ(contract->GetAttributeMap().String(CHash::Hash("_VZContractClass"), TString()), "UIContract");
    // The event's target resolves at once because elements, the contract among them, are loaded
    // before events.
    EXPECT_EQ(select->ElementRef(CHash::Hash("targetid"), nullptr, GRAPH_NONE), contract->GetID());
    CElement* behaviour = Named(TYPE_BEHAVIOR, "MenuBehaviour");
    ASSERT_NE(behaviour, nullptr);
    void* script = behaviour->ElementRef(ATTRIB_BEHAVIOR_SCRIPTBUFREF_ID, nullptr, GRAPH_NONE);
    // Checks that the behaviour's script reference was resolved to a live element before its type
    // is read.
    ASSERT_NE(Element(script), nullptr);
    EXPECT_EQ(Element(script)->GetTypeInfo()->typeHash, TYPE_SCRIPTBUFFER);
}

} // namespace
