#pragma once
// Hand-built NIF files for the stream tests and the fuzzer's seeds.
#include <string>
#include <vector>

#include "NiSceneTestObjects.h"
#include "scenegraph/main/NiMain_ExtraData.h"

// One object of a hand-built file: its class index (with the skip bit when
// wanted) and its record.
struct HandObject
{
    std::uint16_t classIndex;
    NifBytes record;
};

struct HandFile
{
    std::uint32_t version = NiStream::GetVersion(20, 2, 1, 7);
    bool bigEndian = false;  // the body's byte order (files from 20.0.0.3)
    std::uint32_t userVersion = 0;
    std::string headerLine = "SceneGraph File Format, Version 20.2.1.7";
    std::vector<std::string> classes;
    std::vector<HandObject> objects;
    std::vector<std::string> strings;
    std::vector<std::uint32_t> groups;
    std::vector<std::uint32_t> topLevel;

    NifBytes Body() const { return NifBytes(bigEndian); }

    // The whole file in the layout of its version (class table from 5.0.0.1).
    std::vector<char> Build() const
    {
        const bool big = version >= NiStream::GetVersion(20, 0, 0, 3) && bigEndian;
        NifBytes out(big);
        out.Text(headerLine + "\n").LeU32(version);
        if (version >= NiStream::GetVersion(20, 0, 0, 3))
            out.U8(big ? 0 : 1);
        if (version >= NiStream::GetVersion(10, 0, 1, 8))
            out.LeU32(userVersion);
        out.LeU32(static_cast<std::uint32_t>(objects.size()));
        out.U16(static_cast<std::uint16_t>(classes.size()));
        for (const std::string& c : classes)
            out.Str(c);
        for (const HandObject& o : objects)
            out.U16(o.classIndex);
        if (version >= NiStream::GetVersion(20, 2, 0, 5))
            for (const HandObject& o : objects)
                out.U32(static_cast<std::uint32_t>(o.record.Size()));
        if (version >= NiStream::GetVersion(20, 1, 0, 1))
        {
            std::uint32_t longest = 0;
            for (const std::string& s : strings)
                longest = std::max<std::uint32_t>(longest, static_cast<std::uint32_t>(s.size()));
            out.U32(static_cast<std::uint32_t>(strings.size())).U32(longest);
            for (const std::string& s : strings)
                out.Str(s);
        }
        if (version >= NiStream::GetVersion(5, 0, 0, 6))
        {
            out.U32(static_cast<std::uint32_t>(groups.size()));
            for (std::uint32_t g : groups)
                out.U32(g);
        }
        std::size_t records = 0;
        for (const HandObject& o : objects)
            records += o.record.Size();
        out.m_kBytes.reserve(out.Size() + records + 4 + 4 * topLevel.size());
        for (const HandObject& o : objects)
            out.m_kBytes.insert(out.m_kBytes.end(), o.record.m_kBytes.begin(), o.record.m_kBytes.end());
        out.U32(static_cast<std::uint32_t>(topLevel.size()));
        for (std::uint32_t t : topLevel)
            out.U32(t);
        return out.Chars();
    }
};

// The record of a node in a file from 20.1.0.1 on (string-table names):
// name index, extra-data links, controller link, AV-object fields, children
// and effects.
inline NifBytes ModernNodeRecord(bool big, std::uint32_t nameIndex, std::vector<std::uint32_t> children,
                                 std::vector<std::uint32_t> extra = {}, std::uint16_t flags = 0x000E,
                                 std::uint32_t controller = NiStream::NULL_LINKID)
{
    NifBytes r(big);
    r.U32(nameIndex).U32(static_cast<std::uint32_t>(extra.size()));
    for (std::uint32_t e : extra)
        r.U32(e);
    r.U32(controller).U16(flags).IdentityTransform();
    r.U32(0);                      // properties
    r.U32(NiStream::NULL_LINKID);  // collision object
    r.U32(static_cast<std::uint32_t>(children.size()));
    for (std::uint32_t c : children)
        r.U32(c);
    r.U32(0);  // effects
    return r;
}

// The record of a node in a file from 10.1.0.114 to 20.1.0.0: no group
// index, a length-prefixed name.
inline NifBytes MidNodeRecord(bool big, const std::string& name, std::vector<std::uint32_t> children,
                              std::uint16_t flags = 0x000E)
{
    NifBytes r(big);
    r.Str(name).U32(0).U32(NiStream::NULL_LINKID).U16(flags).IdentityTransform();
    r.U32(0).U32(NiStream::NULL_LINKID);
    r.U32(static_cast<std::uint32_t>(children.size()));
    for (std::uint32_t c : children)
        r.U32(c);
    r.U32(0);
    return r;
}

// A 20.2.1.7 file: a root node "Root" with two child nodes "A" and "B".
inline HandFile ThreeNodeFile(bool big = false)
{
    HandFile f;
    f.bigEndian = big;
    f.classes = {"NiNode"};
    f.strings = {"Root", "A", "B"};
    f.objects.push_back({0, ModernNodeRecord(big, 0, {1, 2})});
    f.objects.push_back({0, ModernNodeRecord(big, 1, {})});
    f.objects.push_back({0, ModernNodeRecord(big, 2, {})});
    f.topLevel = {0};
    return f;
}

// The record of a node in a file before 5.0.0.11: an optional group index,
// a length-prefixed name, one extra-data link (a chain head), the
// controller link, the AV-object fields with the old bounding-volume
// fields, then children and effects.
inline NifBytes OldNodeRecord(std::uint32_t version, const std::string& name, std::uint32_t extraHead,
                              std::vector<std::uint32_t> children, std::uint16_t flags = 0x0004,
                              bool hasBound = false)
{
    NifBytes r(false);
    if (version >= NiStream::GetVersion(5, 0, 0, 6))
        r.U32(0);  // no group
    r.Str(name).U32(extraHead).U32(NiStream::NULL_LINKID).U16(flags).IdentityTransform();
    r.F32(0).F32(0).F32(0);  // the old volume's vector
    r.U32(0);                // properties
    r.U8(hasBound ? 1 : 0);
    r.U32(static_cast<std::uint32_t>(children.size()));
    for (std::uint32_t c : children)
        r.U32(c);
    r.U32(0);
    return r;
}

// An extra data of a file before 5.0.0.11: group index (from 5.0.0.6), the
// next link of the chain, a byte count and the bytes.
inline NifBytes OldExtraRecord(std::uint32_t version, std::uint32_t next, std::vector<std::uint8_t> bytes = {})
{
    NifBytes r(false);
    if (version >= NiStream::GetVersion(5, 0, 0, 6))
        r.U32(0);
    r.U32(next).U32(static_cast<std::uint32_t>(bytes.size()));
    for (std::uint8_t b : bytes)
        r.U8(b);
    return r;
}

// A 5.0.0.10 file: a node whose extra-data chain runs through objects 1, 2
// and 3; the middle one carries the given bytes.
inline HandFile OldChainFile(std::vector<std::uint8_t> middleBytes = {})
{
    const std::uint32_t v = NiStream::GetVersion(5, 0, 0, 10);
    HandFile f;
    f.version = v;
    f.headerLine = "Scene File Format, Version 5.0.0.10";
    f.classes = {"NiNode", "NiExtraData"};
    f.objects.push_back({0, OldNodeRecord(v, "Old", 1, {})});
    f.objects.push_back({1, OldExtraRecord(v, 2)});
    f.objects.push_back({1, OldExtraRecord(v, 3, middleBytes)});
    f.objects.push_back({1, OldExtraRecord(v, NiStream::NULL_LINKID)});
    f.topLevel = {0};
    return f;
}

// A file older than 5.0.0.1: each record carries its class name.
inline std::vector<char> PreClassTableFile(std::uint16_t flags, bool hasBound)
{
    const std::uint32_t v = NiStream::GetVersion(4, 2, 2, 0);
    NifBytes out(false);
    out.Text("Scene File Format, Version 4.2.2.0\n").LeU32(v).LeU32(2);
    out.Str("NiNode");
    NifBytes root = OldNodeRecord(v, "Root", NiStream::NULL_LINKID, {1}, flags, hasBound);
    out.m_kBytes.insert(out.m_kBytes.end(), root.m_kBytes.begin(), root.m_kBytes.end());
    out.Str("NiNode");
    NifBytes child = OldNodeRecord(v, "Child", NiStream::NULL_LINKID, {});
    out.m_kBytes.insert(out.m_kBytes.end(), child.m_kBytes.begin(), child.m_kBytes.end());
    out.U32(1).U32(0);
    return out.Chars();
}

// A graph with every kind of reference: a shared property, an empty child
// slot, extra data, a controller chain and a repeated name.
inline NiNodePtr BuildGraph()
{
    NiNodePtr root = new NiNode(0);
    root->SetName("Root");
    root->SetTranslate(NiPoint3(1, 2, 3));
    root->SetScale(2.0f);
    NiPointer<TestValueProperty> shared = new TestValueProperty(NiProperty::MATERIAL, 42);
    root->AttachProperty(shared);
    root->AttachProperty(new TestValueProperty(NiProperty::ALPHA, 1));
    root->AttachProperty(new TestValueProperty(NiProperty::FOG, 2));

    NiPointer<TestAVLeaf> leaf = new TestAVLeaf();
    leaf->SetName("Twin");
    root->SetAt(0, leaf);
    NiNodePtr child = new NiNode(0);
    child->SetName("Twin");
    child->AttachProperty(shared);
    root->SetAt(2, child);  // slot 1 stays empty

    NiExtraData* tag = new NiExtraData();
    tag->SetName("Tag");
    root->AddExtraData(tag);
    auto* blob = new NiBinaryExtraData();
    const char bytes[] = "payload";
    blob->SetData(bytes, sizeof(bytes));
    root->AddExtraData(blob);

    auto* first = new TestController(1);
    first->SetNext(new TestController(2));
    root->SetControllers(first);
    return root;
}

// Saves root into bytes (the stream's own buffer, copied).
inline std::vector<char> SaveToBytes(NiObject* root)
{
    NiStream stream;
    stream.InsertObject(root);
    char* buffer = nullptr;
    int size = 0;
    if (!stream.Save(buffer, size))
        return {};
    std::vector<char> bytes(buffer, buffer + size);
    _NiFree(buffer);
    return bytes;
}
