#pragma once
// The BGF builder: presentation files ("VuzorBGF", version 1) for the UI
// runtime's loader, in either byte order and with ids of 1 to 8 bytes, from
// a description. Descriptions come from XML text (bgfpack; the format is in
// bgfpack.cpp) or are filled in directly by tests, which may also write
// what no loader should accept (another version or tag, any id width, counts
// and lengths that do not match the values, stray bytes).
//
// Element types, attribute names and value types are the runtime's own: a
// type's hash and type bit and a declared attribute's value type come from
// the runtime's type records, and attributes are written under the hashes
// of their names.
#include <cstdint>
#include <string>
#include <vector>

namespace bgfbuild
{

struct Attribute
{
    std::uint32_t key = 0;  // a declared index, or a name hash (top bit set)
    std::uint32_t code = 0; // value type code
    // The values: whole numbers (bools, integers, colour components, file
    // ids) in ints, floats in floats, a string's characters in text.
    std::vector<std::uint64_t> ints;
    std::vector<float> floats;
    std::string text;
    // Written in place of the real array length or string length when set.
    std::int64_t lengthOverride = -1;
    // Bytes written after the value as they are.
    std::vector<std::uint8_t> trailing;
};

struct Record
{
    std::uint64_t id = 0;
    std::uint32_t typeHash = 0; // elements only
    std::uint64_t typeBit = 0;  // elements only
    std::vector<Attribute> attributes;
};

// One node of the scene tree, in pre-order: an id and how many of the
// following nodes (with their own subtrees) are its children. A node whose
// id names nothing loaded has no count in the file (withCount false).
struct Node
{
    std::uint64_t id = 0;
    std::uint32_t children = 0;
    bool withCount = true;
};

struct Presentation
{
    bool bigEndian = false;
    std::uint8_t idWidth = 4;
    std::uint32_t version = 1;
    std::string tag = "VuzorBGF"; // its first 8 characters are written, padded with zeros
    std::vector<Record> elements;
    std::vector<Record> events;
    std::vector<Node> tree;
};

// The file. Ids are cut to the id width (an id width above 8 writes zero
// bytes beyond the eighth).
std::vector<std::uint8_t> write(const Presentation& presentation);

// An element record of a registered type; false for an unknown type name.
bool element(std::uint64_t id, const std::string& typeName, Record& out);
// An attribute of the named type under the hash of its name, with the type
// table's value type for a declared attribute, or the given code for a
// custom one (code 0 with a custom name fails). For a declared attribute a
// non-zero code must match the table's, except in a variant field.
bool attribute(const std::string& typeName, const std::string& name, std::uint32_t code, Attribute& out);

// The value type code of a type name ("float", "int32[]", ...), 0 if none.
std::uint32_t codeOfName(const std::string& name);
// Reads a value of the attribute's code from text (whitespace-separated
// numbers, or the string itself); false with the reason in error.
bool parseValue(const std::string& text, Attribute& attribute, std::string& error);

// The XML description; false with the line and the reason in error.
bool fromXml(const std::string& text, Presentation& out, std::string& error);

} // namespace bgfbuild
