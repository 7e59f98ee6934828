/*
 * Turns a presentation description into the bytes of a BGF file. fromXml parses the XML, resolves
 * each record's type and attributes through the runtime's type records, converts the texts to
 * values and fills a Presentation; write then serialises that through a Writer, which applies the
 * byte order and the id width. The two halves share only the Presentation, so a caller may fill
 * one by hand and go straight to write, which checks nothing. Checking belongs to the reading
 * half, where the first fault ends the work with a message that names the line of the description.
 */
#include "tools/bgf/bgfbuild.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <lua.hpp>

#include "ui/kernel/VZKernel_TypeRegistry.h"
#include "ui/loader/VZLoader_CondensedText.h"

namespace bgfbuild
{

namespace
{

using namespace Vuzor;

// Collects the file in memory. Multi-byte numbers go through number(), so the byte order is
// decided in one place; bytes() and zeros() are unaffected by it.
class Writer
{
public:
    Writer(bool bigEndian, std::uint8_t idWidth) : m_bigEndian(bigEndian), m_idWidth(idWidth) {}

    void bytes(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), p, p + size);
    }
    void zeros(std::size_t count) { out.insert(out.end(), count, 0); }
    // An unsigned value of the given width in the file's order.
    void number(std::uint64_t value, unsigned width)
    {
        // Each turn picks the source byte to write next, counted from the least significant. For
        // 0x0102 at width 2, big-endian takes shifts 1, 0 and gives 01 02; little-endian takes 0,
        // 1 and gives 02 01.
        for (unsigned k = 0; k < width; ++k)
        {
            const unsigned shift = m_bigEndian ? width - 1 - k : k;
            // A 64-bit value has no byte beyond shift 7, and shifting it by 64 bits or more is
            // undefined in C++, so wider fields get a zero there. In big-endian order those zeros
            // come first, in little-endian order last.
            out.push_back(shift < 8 ? static_cast<std::uint8_t>(value >> (8 * shift)) : 0);
        }
    }
    void u32(std::uint64_t value) { number(value, 4); }
    // Only the low m_idWidth bytes survive: id 300 (0x12C) at width 1 is written as 2C.
    void id(std::uint64_t value) { number(value, m_idWidth); }
    // The float's bit pattern is copied into an integer so that it passes through number() and
    // takes the file's byte order like other values.
    void real(float value)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        number(bits, 4);
    }

    std::vector<std::uint8_t> out;

private:
    bool m_bigEndian;
    std::uint8_t m_idWidth;
};

// A missing value reads as 0, so a fixed-size attribute filled in with too few numbers still takes
// its full width in the file and what follows keeps its place.
std::uint64_t intAt(const Attribute& a, std::size_t i)
{
    return i < a.ints.size() ? a.ints[i] : 0;
}

float floatAt(const Attribute& a, std::size_t i)
{
    return i < a.floats.size() ? a.floats[i] : 0.0f;
}

// Bytes of one element of an integer array code (129 to 135).
unsigned integerWidth(std::uint32_t code)
{
    switch (code)
    {
    case VT_INT16:
    case VT_UINT16:
    case VT_INT16_ARRAY:
    case VT_UINT16_ARRAY:
        return 2;
    case VT_INT32:
    case VT_UINT32:
    case VT_INT32_ARRAY:
    case VT_UINT32_ARRAY:
        return 4;
    // The one-byte codes: bool, int8, uint8 and their arrays.
    default:
        return 1;
    }
}

// Writes the value alone; key, code and an array's length come before it from writeRecord. A
// string is the exception and writes its own length here, as it is not handled as an array code.
// The value is read from ints, floats or text according to the code, and the other two are
// ignored.
void writeValue(Writer& w, const Attribute& a)
{
    const std::uint32_t code = a.code;
    switch (code)
    {
    case VT_BOOL:
    case VT_INT8:
    case VT_INT16:
    case VT_INT32:
    case VT_UINT8:
    case VT_UINT16:
    case VT_UINT32:
        w.number(intAt(a, 0), integerWidth(code));
        break;
    case VT_FLOAT:
        w.real(floatAt(a, 0));
        break;
    case VT_ELEMENTREF:
        w.id(intAt(a, 0));
        break;
    case VT_VECTOR4:
    case VT_MATRIX16:
        for (std::size_t i = 0; i < (code == VT_VECTOR4 ? 4u : 16u); ++i)
        {
            w.real(floatAt(a, i));
        }
        break;
    case VT_COLOR4:
        for (std::size_t i = 0; i < 4; ++i)
        {
            w.number(intAt(a, i), 1);
        }
        break;
    case VT_STRING:
        // The override changes only the number announced. The characters that follow are the real
        // ones, so a text of 5 with an override of 9 says 9 and still writes 5.
        w.u32(a.lengthOverride >= 0 ? static_cast<std::uint64_t>(a.lengthOverride) : a.text.size());
        w.bytes(a.text.data(), a.text.size());
        break;
    case VT_FLOAT_ARRAY:
        for (float f : a.floats)
        {
            w.real(f);
        }
        break;
    case VT_ELEMENTREF_ARRAY:
        for (std::uint64_t id : a.ints)
        {
            w.id(id);
        }
        break;
    default:
        // The range test relies on the integer array codes being contiguous from VT_BOOL_ARRAY to
        // VT_UINT32_ARRAY. A code outside it that has no case above writes no value bytes at all.
        if (code >= VT_BOOL_ARRAY && code <= VT_UINT32_ARRAY)
        {
            for (std::uint64_t v : a.ints)
            {
                w.number(v, integerWidth(code));
            }
        }
        break;
    }
}

// Writes a zero word, the id, the type bit (8 bytes) and type hash for elements only, then the
// attribute count and the attributes in their stored order. An event goes straight from its id to
// the count.
void writeRecord(Writer& w, const Record& r, bool isEvent)
{
    w.u32(0);
    w.id(r.id);
    if (!isEvent)
    {
        w.number(r.typeBit, 8);
        w.u32(r.typeHash);
    }
    w.u32(r.attributes.size());
    for (const Attribute& a : r.attributes)
    {
        w.u32(a.key);
        w.u32(a.code);
        if (IsArrayCode(a.code))
        {
            // Floats are the one array kind kept outside ints, so the count has to come from the
            // vector that writeValue will walk. The override replaces the announced length, not
            // the number of values written.
            const std::size_t count = a.code == VT_FLOAT_ARRAY ? a.floats.size() : a.ints.size();
            w.u32(a.lengthOverride >= 0 ? static_cast<std::uint64_t>(a.lengthOverride) : count);
        }
        writeValue(w, a);
        w.bytes(a.trailing.data(), a.trailing.size());
    }
}

// Linear search by exact, case-sensitive name; nullptr when no registered type has it.
const STypeInfo2* findType(const std::string& name)
{
    for (int i = 0; i < TYPE_COUNT; ++i)
    {
        const STypeInfo2* type = GetTypeInfoByIndex(i);
        if (name == type->name)
        {
            return type;
        }
    }
    return nullptr;
}

struct NamedCode
{
    const char* name;
    std::uint32_t code;
};
// The type names a description may use. A variant has no name here, since a value must be written
// under a concrete code. Code 0 means "none" to codeOfName and its callers, so no entry may carry
// it.
const NamedCode kCodes[] = {
    {"bool", VT_BOOL},
    {"int8", VT_INT8},
    {"int16", VT_INT16},
    {"int32", VT_INT32},
    {"uint8", VT_UINT8},
    {"uint16", VT_UINT16},
    {"uint32", VT_UINT32},
    {"float", VT_FLOAT},
    {"ref", VT_ELEMENTREF},
    {"vector4", VT_VECTOR4},
    {"color4", VT_COLOR4},
    {"matrix16", VT_MATRIX16},
    {"string", VT_STRING},
    {"bool[]", VT_BOOL_ARRAY},
    {"int8[]", VT_INT8_ARRAY},
    {"int16[]", VT_INT16_ARRAY},
    {"int32[]", VT_INT32_ARRAY},
    {"uint8[]", VT_UINT8_ARRAY},
    {"uint16[]", VT_UINT16_ARRAY},
    {"uint32[]", VT_UINT32_ARRAY},
    {"float[]", VT_FLOAT_ARRAY},
    {"ref[]", VT_ELEMENTREF_ARRAY},
};

std::string at(const TiXmlElement* e)
{
    return "line " + std::to_string(e->Row()) + ": ";
}

// Accepts a whole text as one number in C notation, as base 0 asks: "16", "0x10" and "020" all
// give 16. A missing attribute (null), an empty text, trailing characters and overflow fail.
bool parseUnsigned(const char* text, std::uint64_t& value)
{
    if (text == nullptr || *text == 0)
    {
        return false;
    }
    // strtoull reports overflow only through errno and does not clear it on success, so it is
    // reset first. A leading minus is refused below because strtoull would accept it and wrap:
    // "-1" would become the largest 64-bit value.
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text, &end, 0);
    return errno == 0 && *end == 0 && text[0] != '-';
}

// The tree below e, flattened into pre-order.
bool flattenTree(const TiXmlElement* e, std::vector<Node>& tree, std::string& error)
{
    for (const TiXmlElement* n = e->FirstChildElement(); n != nullptr; n = n->NextSiblingElement())
    {
        if (std::strcmp(n->Value(), "node") != 0)
        {
            error = at(n) + "<" + n->Value() + "> in the tree (only <node>)";
            return false;
        }
        Node node;
        if (!parseUnsigned(n->Attribute("id"), node.id))
        {
            error = at(n) + "a node needs a numeric id";
            return false;
        }
        // The parent is reached by index, not by reference, because the recursion below pushes
        // into the same vector and may move its storage.
        const std::size_t index = tree.size();
        tree.push_back(node);
        // Counts direct children only. A node 1 holding 2 and 3, where 3 holds 4, gives the pairs
        // 1:2, 2:0, 3:1, 4:0, from which the nesting can be rebuilt.
        for (const TiXmlElement* c = n->FirstChildElement(); c != nullptr; c = c->NextSiblingElement())
        {
            ++tree[index].children;
        }
        if (!flattenTree(n, tree, error))
        {
            return false;
        }
    }
    return true;
}

// A Lua script is compiled as the runtime will load it; a fault is reported
// at its line of the description (the script's first line is the one its
// text starts on).
bool compiles(const std::string& script, const std::string& scriptName, int firstRow, std::string& error)
{
    lua_State* L = luaL_newstate();
    if (L == nullptr)
    {
        error = "line " + std::to_string(firstRow) + ": no Lua state to compile the script";
        return false;
    }
    // The leading "=" makes Lua use the name as it stands in its messages, which the prefix match
    // below depends on. Loading only compiles the chunk; the script is not run.
    const std::string chunk = "=" + scriptName;
    const bool ok = luaL_loadbuffer(L, script.data(), script.size(), chunk.c_str()) == 0;
    if (!ok)
    {
        // Lua's message reads "<name>:<line>: <reason>".
        std::string message = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
        // Stays 1 when the message does not open with the name and a line number; the fault is
        // then reported at the script's first row with Lua's message whole.
        long line = 1;
        const std::string prefix = scriptName + ":";
        if (message.compare(0, prefix.size(), prefix) == 0)
        {
            char* end = nullptr;
            const long parsed = std::strtol(message.c_str() + prefix.size(), &end, 10);
            if (end != nullptr && *end == ':' && parsed > 0)
            {
                line = parsed;
                message = std::string(end + 1);
                if (!message.empty() && message[0] == ' ')
                    message.erase(0, 1);
            }
        }
        error = "line " + std::to_string(firstRow + line - 1) + ": script \"" + scriptName +
                "\" does not compile: " + message;
    }
    lua_close(L);
    return ok;
}

// Reads the <attribute> children into the record in document order: the type name gives a code,
// attribute() settles key and code, parseValue fills the values. The script's parts are noted on
// the way and checked once the loop is done.
bool readRecord(const TiXmlElement* e, const std::string& typeName, Record& record, std::string& error)
{
    std::string scriptType, scriptName = "script", script;
    int scriptRow = 0;
    bool damagedScript = false;
    for (const TiXmlElement* a = e->FirstChildElement(); a != nullptr; a = a->NextSiblingElement())
    {
        if (std::strcmp(a->Value(), "attribute") != 0)
        {
            error = at(a) + "<" + a->Value() + "> in a record (only <attribute>)";
            return false;
        }
        const char* name = a->Attribute("name");
        if (name == nullptr || *name == 0)
        {
            error = at(a) + "an attribute needs a name";
            return false;
        }
        std::uint32_t code = 0;
        if (const char* type = a->Attribute("type"))
        {
            code = codeOfName(type);
            if (code == 0)
            {
                error = at(a) + "unknown value type \"" + type + "\"";
                return false;
            }
        }
        Attribute attribute;
        // Qualified because the local variable of the same name hides the function. Code 0 tells
        // it that the description gave no type.
        if (!bgfbuild::attribute(typeName, name, code, attribute))
        {
            error = at(a) + "\"" + name + "\" " +
                    (code == 0 ? "is not an attribute of " + typeName + " (a custom one needs a type)"
                               : "is declared by " + typeName + " with another value type");
            return false;
        }
        const char* raw = a->GetText();
        const bool isScript = std::strcmp(name, "scriptdata") == 0;
        // The parser leaves white space alone, so condensing happens here, per attribute. The
        // script is exempt because its line breaks carry the line numbers that compiles() reports.
        const std::string text = raw == nullptr ? std::string()
                                 : isScript     ? std::string(raw)
                                                : Vuzor::CondensedText(raw);
        std::string reason;
        if (!parseValue(text, attribute, reason))
        {
            error = at(a) + "\"" + name + "\": " + reason;
            return false;
        }
        if (isScript)
        {
            script = text;
            // Rows count from 1, so a nonzero scriptRow also records that a scriptdata was seen.
            // The text's own row is preferred to that of the tag, which may stand on an earlier
            // line.
            scriptRow = a->FirstChild() != nullptr ? a->FirstChild()->Row() : a->Row();
            // A script damaged on purpose, for the game's report of it.
            const char* damaged = a->Attribute("damaged");
            damagedScript = damaged != nullptr && std::strcmp(damaged, "true") == 0;
        }
        else if (std::strcmp(name, "scripttype") == 0)
        {
            scriptType = text;
        }
        else if (std::strcmp(name, "scriptname") == 0)
        {
            scriptName = text;
        }
        record.attributes.push_back(attribute);
    }
    // Done after the loop because scripttype and scriptname may follow scriptdata in the
    // description.
    if (scriptType == "Lua" && scriptRow != 0 && !damagedScript &&
        !compiles(script, scriptName, scriptRow, error))
    {
        return false;
    }
    return true;
}

} // namespace

// The header comes to 32 bytes: byte order flag at 0, tag at 8, version at 16, id width at 24,
// zeros between. Elements, events and the tree follow in this order, whatever their order in the
// description.
std::vector<std::uint8_t> write(const Presentation& p)
{
    Writer w(p.bigEndian, p.idWidth);
    // A single byte, so it reads the same in either byte order.
    w.number(p.bigEndian ? 1 : 0, 1);
    w.zeros(3);
    w.u32(0);
    char tag[8] = {};
    std::memcpy(tag, p.tag.data(), p.tag.size() < 8 ? p.tag.size() : 8);
    w.bytes(tag, 8);
    w.u32(p.version);
    w.u32(0);
    w.number(p.idWidth, 1);
    w.zeros(7);

    w.u32(0);
    w.u32(p.elements.size());
    for (const Record& r : p.elements)
    {
        writeRecord(w, r, false);
    }
    w.u32(0);
    w.u32(p.events.size());
    for (const Record& r : p.events)
    {
        writeRecord(w, r, true);
    }
    w.u32(0);
    // No node count precedes the tree: pre-order and the child counts alone tell where it ends.
    for (const Node& n : p.tree)
    {
        w.id(n.id);
        if (n.withCount)
        {
            w.u32(n.children);
        }
    }
    return w.out;
}

bool element(std::uint64_t id, const std::string& typeName, Record& out)
{
    const STypeInfo2* type = findType(typeName);
    if (type == nullptr)
    {
        return false;
    }
    out = Record{};
    out.id = id;
    out.typeHash = type->typeHash;
    out.typeBit = type->typeID;
    return true;
}

// Looks the name's hash up in the type's declared attributes and settles the code from what it
// finds. out is overwritten even when the result is false, except for an unknown type.
bool attribute(const std::string& typeName, const std::string& name, std::uint32_t code, Attribute& out)
{
    const STypeInfo2* type = findType(typeName);
    if (type == nullptr)
    {
        return false;
    }
    out = Attribute{};
    out.key = CHash::Hash(name.c_str());
    const std::int32_t index = type->FindAttribute(out.key);
    if (index < 0)
    {
        out.code = code;
        return code != 0;
    }
    const std::uint32_t declared = type->attributeTypes[index];
    // A variant field has no fixed type, so the caller must name one, and it must be a single
    // value: arrays and matrix16 are refused.
    if (declared == VT_VARIANT)
    {
        out.code = code;
        return code != 0 && !IsArrayCode(code) && code != VT_MATRIX16;
    }
    out.code = declared;
    return code == 0 || code == declared;
}

std::uint32_t codeOfName(const std::string& name)
{
    for (const NamedCode& c : kCodes)
    {
        if (name == c.name)
        {
            return c.code;
        }
    }
    return 0;
}

// Replaces the three value stores and leaves key, code, lengthOverride and trailing as they are.
// The code must be set beforehand, since it decides how the text is read.
bool parseValue(const std::string& text, Attribute& a, std::string& error)
{
    a.ints.clear();
    a.floats.clear();
    a.text.clear();
    if (a.code == VT_STRING)
    {
        a.text = text;
        return true;
    }
    const bool floats =
        a.code == VT_FLOAT || a.code == VT_VECTOR4 || a.code == VT_MATRIX16 || a.code == VT_FLOAT_ARRAY;
    std::istringstream words(text);
    std::string word;
    while (words >> word)
    {
        if (floats)
        {
            char* end = nullptr;
            const float f = std::strtof(word.c_str(), &end);
            if (*end != 0)
            {
                error = "\"" + word + "\" is not a number";
                return false;
            }
            a.floats.push_back(f);
            continue;
        }
        if ((a.code == VT_BOOL || a.code == VT_BOOL_ARRAY) && (word == "true" || word == "false"))
        {
            a.ints.push_back(word == "true" ? 1 : 0);
            continue;
        }
        errno = 0;
        char* end = nullptr;
        const bool negative = word[0] == '-';
        // Negative numbers are kept as 64-bit two's complement and Writer::number cuts them to
        // width: "-2" as an int16 is written as the bytes of FFFE.
        const std::uint64_t v = negative ? static_cast<std::uint64_t>(std::strtoll(word.c_str(), &end, 0))
                                         : std::strtoull(word.c_str(), &end, 0);
        if (*end != 0 || errno != 0)
        {
            error = "\"" + word + "\" is not a whole number";
            return false;
        }
        a.ints.push_back(v);
    }
    std::size_t expected = 0;
    switch (a.code)
    {
    case VT_VECTOR4:
    case VT_COLOR4:
        expected = 4;
        break;
    case VT_MATRIX16:
        expected = 16;
        break;
    default:
        // 0 stands for any count, so an empty text is a valid empty array, while a single value
        // given no text fails with "1 value expected, 0 given".
        expected = IsArrayCode(a.code) ? 0 : 1;
        break;
    }
    const std::size_t got = floats ? a.floats.size() : a.ints.size();
    if (expected != 0 && got != expected)
    {
        error = std::to_string(expected) + " value" + (expected == 1 ? "" : "s") + " expected, " +
                std::to_string(got) + " given";
        return false;
    }
    return true;
}

bool fromXml(const std::string& text, Presentation& out, std::string& error)
{
    TiXmlDocument doc;
    // The white space setting is static in TinyXML and shared by all documents, so the old value
    // is put back right after parsing, before any return.
    const bool condense = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false);
    doc.Parse(text.c_str());
    TiXmlBase::SetCondenseWhiteSpace(condense);
    if (doc.Error())
    {
        error = "line " + std::to_string(doc.ErrorRow()) + ": " + doc.ErrorDesc();
        return false;
    }
    const TiXmlElement* root = doc.RootElement();
    if (root == nullptr || std::strcmp(root->Value(), "bgf") != 0)
    {
        error = "line 1: the root element must be <bgf>";
        return false;
    }
    // From here on a failure leaves out partly filled; the faults above leave it untouched.
    out = Presentation{};
    if (const char* order = root->Attribute("byteorder"))
    {
        if (std::strcmp(order, "big") != 0 && std::strcmp(order, "little") != 0)
        {
            error = at(root) + "byteorder is \"big\" or \"little\"";
            return false;
        }
        out.bigEndian = std::strcmp(order, "big") == 0;
    }
    if (const char* width = root->Attribute("idwidth"))
    {
        std::uint64_t w = 0;
        if (!parseUnsigned(width, w) || w == 0 || w > 8)
        {
            error = at(root) + "idwidth is 1 to 8";
            return false;
        }
        out.idWidth = static_cast<std::uint8_t>(w);
    }
    bool haveTree = false;
    for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
    {
        const std::string kind = e->Value();
        if (kind == "tree")
        {
            if (haveTree)
            {
                error = at(e) + "a second <tree>";
                return false;
            }
            haveTree = true;
            const TiXmlElement* first = e->FirstChildElement();
            if (first == nullptr || first->NextSiblingElement() != nullptr)
            {
                error = at(e) + "the tree has exactly one root <node>";
                return false;
            }
            // Passes the <tree> element itself, whose only child is the root node, so the root
            // comes first in the flattened list.
            if (!flattenTree(e, out.tree, error))
            {
                return false;
            }
            continue;
        }
        if (kind != "element" && kind != "event")
        {
            error = at(e) + "<" + kind + "> (expected <element>, <event> or <tree>)";
            return false;
        }
        Record record;
        std::uint64_t id = 0;
        if (!parseUnsigned(e->Attribute("id"), id))
        {
            error = at(e) + "a record needs a numeric id";
            return false;
        }
        // Events carry no type in the description; their attributes are looked up under this type
        // name.
        std::string typeName = "logicevent";
        if (kind == "element")
        {
            const char* type = e->Attribute("type");
            typeName = type != nullptr ? type : "";
            if (!element(id, typeName, record))
            {
                error = at(e) + "unknown element type \"" + typeName + "\"";
                return false;
            }
        }
        // Needed for events, which do not go through element().
        record.id = id;
        if (!readRecord(e, typeName, record, error))
        {
            return false;
        }
        (kind == "element" ? out.elements : out.events).push_back(record);
    }
    if (!haveTree)
    {
        error = at(root) + "no <tree>";
        return false;
    }
    return true;
}

} // namespace bgfbuild
