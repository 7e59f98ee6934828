/*
 * Builds, saves, loads and compares a small object graph for tests of kScribe. One set of
 * transcribe calls serves writing and reading: an object's scribecall_transcribe does its base
 * class first, then its own revision, then its fields. makeGraph fills nodes from seeds and links
 * them, save turns the root into bytes, load builds a new root from them, and sameAs tells whether
 * two graphs match. Both makeGraph and load register the classes first. The post-load log and
 * tRevisions are shared state that outlives one load.
 */
#include "kScribeSystem_TestGraph.h"

#include <cstring>

namespace scribetest
{
std::vector<std::string>& postLoadLog()
{
    static std::vector<std::string> log;
    return log;
}

// tNode hands both numbers to transcribeRevision and checks the answer against them. With 2 and 1
// it takes revisions 1 and 2; a change here holds for later saves and loads until it is set back.
std::int32_t tRevisions::current = 2;
std::int32_t tRevisions::minimum = 1;

TESSAN_DEFINE_ROOT_TYPEINFO(tThing)
TESSAN_DEFINE_ROOT_FACTORY(tThing)
TESSAN_DEFINE_TYPEINFO(tLeaf, tThing)
TESSAN_DEFINE_FACTORY(tLeaf, tThing)
TESSAN_DEFINE_TYPEINFO(tNode, tThing)
TESSAN_DEFINE_FACTORY(tNode, tThing)
TESSAN_DEFINE_ROOT_TYPEINFO(tChain)
TESSAN_DEFINE_ROOT_FACTORY(tChain)
TESSAN_DEFINE_TYPEINFO(tElement, kElement)
TESSAN_DEFINE_FACTORY(tElement, kElement)

void tThing::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision = scribe.transcribeRevision("tThing", 1, 1);
    // The qualified call bypasses virtual dispatch. A plain transcribe would run tNode's override
    // here, before the tNode revision has been handled, and then a second time from tNode's own
    // call.
    if (revision == 1)
        tThing::transcribe(scribe, revision);
}

void tThing::transcribe(kScribe& scribe, std::int32_t) { scribe.transcribe("Name", m_name); }

void tLeaf::scribecall_transcribe(kScribe& scribe)
{
    tThing::scribecall_transcribe(scribe);
    if (scribe.transcribeRevision("tLeaf", 1, 1) == 1)
        scribe.transcribe("Weight", m_weight);
}

tNode::~tNode()
{
    // Deletes just the owning pointers. m_ref and m_refs may point at nodes elsewhere in the tree,
    // even back to the root, and makeGraph lets m_child.m_element share m_element, so deleting
    // through them here would free an object twice. Null children are fine, as delete ignores
    // null.
    for (tNode* child : m_children)
        delete child;
    delete m_leaf;
    delete m_element;
}

void tNode::scribecall_transcribe(kScribe& scribe)
{
    tThing::scribecall_transcribe(scribe);
    const std::int32_t revision = scribe.transcribeRevision("tNode", tRevisions::current, tRevisions::minimum);
    if (revision >= tRevisions::minimum && revision <= tRevisions::current)
        transcribe(scribe, revision);
}

void tNode::transcribe(kScribe& scribe, std::int32_t revision)
{
    // A text archive expects sections in the order of these calls, so names and order are part of
    // the format. For pointers, the last argument is true where the node owns the target and false
    // for a reference to something stored elsewhere.
    scribe.transcribe("Bool", m_bool);
    scribe.transcribe("Char", m_char);
    scribe.transcribe("Short", m_short);
    scribe.transcribe("Long", m_long);
    scribe.transcribe("UShort", m_ushort);
    scribe.transcribe("ULong", m_ulong);
    scribe.transcribe("ULongLong", m_ulonglong);
    scribe.transcribe("Raw", m_raw);
    scribe.transcribe("Float", m_float);
    scribe.transcribe("Double", m_double);
    scribe.transcribe("Text", m_text);
    scribe.transcribe("Token", m_token);
    scribe.transcribe("Path", m_path);
    scribe.transcribe("Vector", m_vector);
    scribe.transcribe("Quat", m_quat);
    scribe.transcribe("Colour", m_colour);
    scribe.transcribe("Transform", m_transform);
    scribe.transcribe("Numbers", m_numbers);
    scribe.transcribe("Tokens", m_tokens);
    scribe.transcribe("Table", m_table);
    scribe.transcribe("Child", m_child);
    scribe.transcribe("Element", m_element, true);
    scribe.transcribe("Children", m_children, true);
    scribe.transcribe("Leaf", m_leaf, true);
    scribe.transcribe("Ref", m_ref, false);
    scribe.transcribe("Refs", m_refs, false);
    // Revision 1 has no such section, so after loading one m_numberRef keeps its null default.
    if (revision >= 2)
        scribe.transcribe("NumberRef", m_numberRef, false);
}

void tNode::fill(std::int32_t seed)
{
    m_bool = seed % 2 == 1;
    m_char = static_cast<char>(-seed);
    m_short = static_cast<std::int16_t>(-300 * seed);
    m_long = -100000 * seed;
    m_ushort = static_cast<std::uint16_t>(60000 + seed);
    // Stays near the top of 32 bits: seed 4 gives 0xFFFFFFF4, which is negative if taken as
    // signed. From seed 16 on it wraps to small values.
    m_ulong = 0xFFFFFFF0u + static_cast<std::uint32_t>(seed);
    m_ulonglong = 0x0123456789ABCDEFull * static_cast<std::uint64_t>(seed + 1);
    m_raw = {{0xDEADBEEFu, static_cast<std::uint32_t>(seed), 0x80000000u, 7u}};
    m_float = 0.1f * static_cast<float>(seed) + 1e-7f;
    m_double = 1.0 / (3.0 + seed);
    m_text.printf("text %d with \"quotes\", a tab\t, a \\ and\r\na new line", seed);
    m_token = kToken(kString().printf("Token%d", seed));
    m_path.set(kString().printf("data\\level%d\\thing.tbw", seed).c_str());
    m_vector = kVectorF3(1.0f * seed, -2.5f, 3.25f);
    m_quat = kQuatF4(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    m_colour = kColour(0.5f, 0.25f, 1.0f / 3.0f, 1.0f);
    m_transform = kTransform(kVectorF3(1.0f, 2.0f, 3.0f + seed), 1.5f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
    m_numbers.clear();
    // Count and contents both follow the seed: 0 gives 0, 1, 4 and 2 gives -2, -1, 2, 7, 14. The
    // clear beforehand lets fill run again without growing the array.
    for (std::int32_t i = 0; i < 3 + seed; ++i)
        m_numbers.add(i * i - seed);
    m_tokens.clear();
    m_tokens.add(kToken("Alpha"));
    m_tokens.add(kToken(kString().printf("Beta%d", seed)));
    m_table.clear();
    m_table.insert(kToken("KeyA"), kString().printf("value %d", seed));
    m_table.insert(kToken("KeyB"), kString("second"));
    m_child.m_localTransform = kTransform(kVectorF3(0.0f, 1.0f, 0.0f), 2.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
}

namespace
{
std::string nameOf(const tThing* thing) { return thing ? thing->m_name.c_str() : "(null)"; }
} // namespace

// Recurses through m_children alone. References can form cycles, such as child3 pointing back to
// root, and recursing into them would not end.
bool tNode::sameAs(const tNode& o, std::string& why) const
{
    const std::string at = std::string(m_name.c_str()) + ".";
    auto fail = [&](const char* field) {
        why = at + field;
        return false;
    };
    if (m_name != o.m_name)
        return fail("Name");
    if (m_bool != o.m_bool || m_char != o.m_char || m_short != o.m_short || m_long != o.m_long ||
        m_ushort != o.m_ushort || m_ulong != o.m_ulong || m_ulonglong != o.m_ulonglong || !(m_raw == o.m_raw))
        return fail("integers");
    // Compares bits, so 0.0 and -0.0 count as different and a NaN matches an identical NaN.
    if (std::memcmp(&m_float, &o.m_float, sizeof m_float) != 0 || std::memcmp(&m_double, &o.m_double, sizeof m_double) != 0)
        return fail("reals");
    if (m_text != o.m_text || m_token != o.m_token || m_path != o.m_path)
        return fail("texts");
    if (!(m_vector == o.m_vector) || !(m_quat == o.m_quat) || !(m_colour == o.m_colour) || m_transform != o.m_transform)
        return fail("maths");
    if (m_numbers != o.m_numbers || m_tokens != o.m_tokens)
        return fail("arrays");
    if (m_table.getCount() != o.m_table.getCount())
        return fail("table count");
    for (auto it = m_table.begin(); it != m_table.end(); ++it)
    {
        auto other = o.m_table.find(it->key());
        if (other == o.m_table.end() || other->data() != it->data())
            return fail("table");
    }
    if (!(m_child.m_localTransform == o.m_child.m_localTransform) ||
        (m_child.m_element == nullptr) != (o.m_child.m_element == nullptr))
        return fail("child element");
    if ((m_element == nullptr) != (o.m_element == nullptr) ||
        (m_element && static_cast<tElement*>(m_element)->m_radius != static_cast<tElement*>(o.m_element)->m_radius))
        return fail("element");
    // Checks sharing, not contents: if m_child pointed to m_element before saving, the loaded one
    // must point to the loaded m_element and not to a second copy.
    if ((m_child.m_element == m_element) != (o.m_child.m_element == o.m_element))
        return fail("child element target");
    // The name alone would not show a tLeaf that came back as a plain tThing.
    if (nameOf(m_leaf) != nameOf(o.m_leaf) || (m_leaf && tessan_typeid(m_leaf) != tessan_typeid(o.m_leaf)))
        return fail("leaf");
    if (nameOf(m_ref) != nameOf(o.m_ref))
        return fail("Ref");
    if (m_refs.getCount() != o.m_refs.getCount())
        return fail("Refs count");
    for (std::int32_t i = 0; i < m_refs.getCount(); ++i)
        if (nameOf(m_refs[i]) != nameOf(o.m_refs[i]))
            return fail("Refs");
    if ((m_numberRef == nullptr) != (o.m_numberRef == nullptr) || (m_numberRef && *m_numberRef != *o.m_numberRef))
        return fail("NumberRef");
    if (m_children.getCount() != o.m_children.getCount())
        return fail("children count");
    for (std::int32_t i = 0; i < m_children.getCount(); ++i)
    {
        if ((m_children[i] == nullptr) != (o.m_children[i] == nullptr))
            return fail("children");
        // The child has already put its own name and field in why, such as child2.reals, so fail
        // is not called again here.
        if (m_children[i] && !m_children[i]->sameAs(*o.m_children[i], why))
            return false;
    }
    return true;
}

void tElement::transcribe(kScribe& scribe, std::int32_t) { scribe.transcribe("Radius", m_radius); }

void registerClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    tThing::registerCreate();
    tLeaf::registerCreate();
    tNode::registerCreate();
    tElement::registerCreate();
    tChain::registerCreate();
}

tNode* makeGraph()
{
    registerClasses();
    tNode* root = new tNode();
    root->m_name = "root";
    root->fill(0);
    for (std::int32_t i = 1; i <= 3; ++i)
    {
        tNode* child = new tNode();
        child->m_name.printf("child%d", i);
        child->fill(i);
        root->m_children.add(child);
    }
    tNode* grandchild = new tNode();
    grandchild->m_name = "grandchild";
    grandchild->fill(4);
    root->m_children[2]->m_children.add(grandchild);
    root->m_children.add(nullptr); // a null owned pointer

    tLeaf* leaf = new tLeaf();
    leaf->m_name = "leaf";
    leaf->m_weight = 42;
    root->m_leaf = leaf;
    tElement* element = new tElement();
    element->m_radius = 2.5f;
    root->m_element = element;
    root->m_child.m_element = element;

    // Forward (to a later sibling), backward (to the root), to a leaf, to a
    // value, and a null reference.
    root->m_ref = grandchild;
    root->m_children[0]->m_ref = root->m_children[2];
    root->m_children[2]->m_ref = root;
    grandchild->m_ref = root->m_children[0];
    root->m_refs.add(leaf);
    root->m_refs.add(nullptr);
    root->m_refs.add(root->m_children[1]);
    root->m_children[1]->m_refs.add(leaf);
    // Points inside child2 rather than at an object of its own. The value there is -100000 * 2 =
    // -200000, and the pointer is valid as long as child2 lives.
    root->m_numberRef = &root->m_children[1]->m_long;
    return root;
}

ktArray<char> save(tNode*& root, kScribe::keScribeMode mode, bool swapBytes)
{
    kScribe scribe(mode, swapBytes);
    scribe.transcribe("Root", root, true);
    scribe.close();
    ktArray<char> bytes;
    // A failed scribe yields an empty array, which is the caller's sign of failure.
    if (!scribe.failed())
        bytes = scribe.getSavedBytes();
    return bytes;
}

tNode* load(const char* data, std::int32_t size, kScribe::keScribeMode mode, bool& failed,
            std::vector<std::string>* messages)
{
    registerClasses();
    tNode* root = nullptr;
    kScribe scribe(size, data, mode);
    scribe.transcribe("Root", root, true);
    scribe.close();
    failed = scribe.failed();
    if (messages)
    {
        messages->clear();
        for (const kString& m : scribe.getErrorMessages())
            messages->push_back(m.c_str());
    }
    // The failed flag does not settle whether root is null, so the caller deletes it in either
    // case.
    return root;
}

tNode* load(const ktArray<char>& bytes, kScribe::keScribeMode mode, bool& failed, std::vector<std::string>* messages)
{
    return load(bytes.begin(), bytes.getCount(), mode, failed, messages);
}

// Uses the range and not a C string, so zero bytes in a binary archive are kept.
std::string toString(const ktArray<char>& bytes) { return std::string(bytes.begin(), bytes.end()); }
} // namespace scribetest
