#pragma once
// Persistent test classes: a node with a field of every archived kind, owned
// children, references between nodes, and a post-load log.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem_ChildElement.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"

namespace scribetest
{
// Names of the objects whose post-load call ran, in call order.
std::vector<std::string>& postLoadLog();

// Revisions the tests change: what tNode writes and what it accepts.
struct tRevisions
{
    static std::int32_t current;
    static std::int32_t minimum;
};

class tThing : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    tThing() = default;
    virtual ~tThing() = default;

    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe&) override { postLoadLog().push_back(m_name.c_str()); }
    virtual void transcribe(kScribe& scribe, std::int32_t revision);

    kString m_name;
};

// A leaf: a thing with one number more.
class tLeaf : public tThing
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    void scribecall_transcribe(kScribe& scribe) override;

    std::int32_t m_weight = 0;
};

class tNode : public tThing
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    tNode() = default;
    ~tNode() override;

    void scribecall_transcribe(kScribe& scribe) override;
    void transcribe(kScribe& scribe, std::int32_t revision) override;

    // Fills every field from seed (children and references are left alone).
    void fill(std::int32_t seed);
    // Field by field, owned children recursively, references by the name of
    // their target; the first difference is described in why.
    bool sameAs(const tNode& other, std::string& why) const;

    bool m_bool = false;
    char m_char = 0;
    std::int16_t m_short = 0;
    std::int32_t m_long = 0;
    std::uint16_t m_ushort = 0;
    std::uint32_t m_ulong = 0;
    std::uint64_t m_ulonglong = 0;
    kRaw128 m_raw = {{0, 0, 0, 0}};
    float m_float = 0.0f;
    double m_double = 0.0;
    kString m_text;
    kToken m_token;
    kTokenPath m_path;
    kVectorF3 m_vector;
    kQuatF4 m_quat;
    kColour m_colour;
    kTransform m_transform;
    ktArray<std::int32_t> m_numbers;
    ktArray<kToken> m_tokens;
    ktHashMap<kToken, kString, 1, 31, 32> m_table;
    kChildElement m_child;
    kElement* m_element = nullptr; // owned
    ktArray<tNode*> m_children;    // owned
    tThing* m_leaf = nullptr;      // owned
    tNode* m_ref = nullptr;        // reference
    ktArray<tThing*> m_refs;       // references
    std::int32_t* m_numberRef = nullptr; // reference to a value
};

// A concrete element for the owned kElement pointer.
class tElement : public kElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    void transcribe(kScribe& scribe, std::int32_t revision) override;

    float m_radius = 0.0f;
};

// A chain of owned objects, for nesting depth.
class tChain : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    virtual ~tChain() { delete m_next; }
    void scribecall_transcribe(kScribe& scribe) { scribe.transcribe("Next", m_next, true); }
    void scribecall_onPostLoad(kScribe&) override {}

    tChain* m_next = nullptr;
};

// Registers the test classes with their factories (once).
void registerClasses();

// A graph: a root with three children (one of them with a grandchild),
// leaves, an element, forward and backward references.
tNode* makeGraph();

// The archive bytes of transcribing root as "Root" in mode.
ktArray<char> save(tNode*& root, kScribe::keScribeMode mode, bool swapBytes = false);

// Loads "Root" from the bytes; the scribe's messages land in messages.
// Answers the root (which the caller deletes) and whether it failed.
tNode* load(const ktArray<char>& bytes, kScribe::keScribeMode mode, bool& failed,
            std::vector<std::string>* messages = nullptr);
tNode* load(const char* data, std::int32_t size, kScribe::keScribeMode mode, bool& failed,
            std::vector<std::string>* messages = nullptr);

std::string toString(const ktArray<char>& bytes);
} // namespace scribetest
