// Fuzz target: loading an object graph from an arbitrary scribe archive, in
// the binary form or (built with QUORVEL_FUZZ_SCRIBE_TEXT) the text form.
// The graph's classes are the scribe tests' own, which hold a field of every
// archived kind, owned objects and references. A load either fails with a
// message or yields a graph that is safe to walk and to delete.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/ScribeSystem/kScribeSystem_TestGraph.h"

#ifndef QUORVEL_FUZZ_SCRIBE_TEXT
#define QUORVEL_FUZZ_SCRIBE_TEXT 0
#endif

using namespace scribetest;

namespace
{
// Touches everything a loaded node points to; references may point
// anywhere in the graph, so they are read but not followed.
std::size_t walk(const tNode* node, int depth)
{
    if (!node || depth > kScribe::MAX_OBJECT_DEPTH)
        return 0;
    std::size_t sum = static_cast<std::size_t>(node->m_name.length() + node->m_text.length());
    sum += std::strlen(node->m_token.str()) + static_cast<std::size_t>(node->m_path.getCount());
    sum += static_cast<std::size_t>(node->m_numbers.getCount() + node->m_tokens.getCount());
    for (auto it = node->m_table.begin(); it != node->m_table.end(); ++it)
        sum += static_cast<std::size_t>(it->data().length());
    if (node->m_ref)
        sum += static_cast<std::size_t>(node->m_ref->m_name.length());
    for (const tThing* ref : node->m_refs)
        if (ref)
            sum += std::strlen(tessan_typename(ref));
    if (node->m_numberRef)
        sum += static_cast<std::size_t>(*node->m_numberRef != 0);
    if (node->m_child.m_element)
        sum += std::strlen(tessan_typename(node->m_child.m_element));
    if (node->m_leaf)
        sum += static_cast<std::size_t>(node->m_leaf->m_name.length());
    for (const tNode* child : node->m_children)
        sum += walk(child, depth + 1);
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    const kScribe::keScribeMode mode = QUORVEL_FUZZ_SCRIBE_TEXT ? kScribe::TEXT_READ : kScribe::BINARY_READ;
    bool failed = false;
    std::vector<std::string> messages;
    tNode* root =
        load(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size), mode, failed, &messages);
    if (failed && messages.empty())
        std::abort(); // a failed load always says why
    if (!failed)
        (void)walk(root, 0);
    delete root;
    postLoadLog().clear();
    return 0;
}
